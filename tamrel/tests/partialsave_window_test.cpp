#include "tamrel/tests/TamrelFixture.h"

#include "common/tests/printers.h"
#include "platform/core/fileio.h"

#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace {

using namespace orvane::test;
using platform::WriteStep;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Tamrel on the example host with advanced keys shown: the user sends
// [Configuration] to a new file by its redirection key and changes a key of
// the section, so one save writes zredir.ini and wincmd.ini.
class TamrelRedirectedSave : public TamrelFixture {
protected:
    void SetUp() override
    {
        TamrelFixture::SetUp();
        putSettings(QByteArray(kSettings).replace("[Common]", "AdvancedKeysMode=1\r\n[Common]"));
        m_example = disk("wincmd.ini");
    }
    void TearDown() override
    {
        ::chmod(QFile::encodeName(sandbox.path(QStringLiteral("c/TC"))).constData(), 0755);
        ::chmod(QFile::encodeName(sandbox.path(QStringLiteral("c/TC/wincmd.ini"))).constData(), 0644);
        TamrelFixture::TearDown();
    }
    QByteArray disk(const char* name) const { return sandbox.readFile(QStringLiteral("c/TC/") + QLatin1String(name)); }
    bool there(const char* name) const { return QFile::exists(sandbox.path(QStringLiteral("c/TC/") + QLatin1String(name))); }
    pugi::xml_node key(const char* name) const
    {
        const auto found = window()->Document().FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Configuration"),
                                                                QString::fromUtf8(name));
        return found.empty() ? pugi::xml_node() : found.front();
    }
    // Tamrel afresh on the example host, no zredir.ini; the two edits made.
    tamrel::frmMain* edited()
    {
        QFile::remove(sandbox.path(QStringLiteral("c/TC/zredir.ini")));
        tamrel::frmMain* w = restartOn(m_example);
        if (!w)
            return nullptr;
        const pugi::xml_node redirect = key("RedirectSection");
        w->SelectKeyElement(redirect);
        w->ListView1_DblClick();
        w->txtInplaceEdit->setText(QStringLiteral("RedirectSection=zredir.ini"));
        QTest::keyClick(w->txtInplaceEdit, Qt::Key_Return);
        EXPECT_EQ(w->Document().GetAttributeValue(redirect, QStringLiteral("pvalue")), QStringLiteral("zredir.ini"));
        w->SelectKeyElement(key("ResolutionSpecific"));
        w->mnuEditSetValue1->trigger();
        EXPECT_TRUE(w->mnuFileSave->isEnabled());
        return w;
    }
    QByteArray m_example;
};

// Each file of the save failing in turn at a step of its write or refused
// as read-only, then the other program's change, then a second save. After
// the failed save the host reads a consistent set (never a redirection to a
// file that is not there; each file as it was or as the save meant it), the
// message names the file that failed and what was and was not written, and
// the window keeps the keys changed. The second save takes a file the failed
// one wrote as its own write and one it failed to create as still its own to
// create: it asks nothing (nothing "deleted by another program"), and the
// files come out as one save without a failure leaves them, with the other
// program's change.
TEST_F(TamrelRedirectedSave, AFailedWriteLeavesAConsistentSetAndTheNextSaveFinishesIt)
{
    // What one save without a failure writes.
    tamrel::frmMain* w = edited();
    ASSERT_NE(w, nullptr);
    {
        ScriptedResponder script;
        w->mnuFileSave->trigger();
        ASSERT_EQ(script.messages().size(), 0u);
    }
    const QByteArray wincmdSaved = disk("wincmd.ini"), zredirSaved = disk("zredir.ini");
    ASSERT_TRUE(wincmdSaved.contains("RedirectSection=zredir.ini")) << wincmdSaved.constData();
    ASSERT_TRUE(zredirSaved.contains("ResolutionSpecific=1")) << zredirSaved.constData();
    const QByteArray eol = m_example.contains("\r\n") ? "\r\n" : "\n";
    const auto theirs = [&](QByteArray wincmd) { return wincmd.replace("ButtonBar=1" + eol, "ButtonBar=11" + eol); };
    ASSERT_NE(theirs(m_example), m_example);

    struct Row {
        const char* fails;
        WriteStep step; // None: read-only (for the new file: its folder)
    };
    const Row rows[] = {
        {"zredir.ini", WriteStep::CreateTemp}, {"zredir.ini", WriteStep::Write},
        {"zredir.ini", WriteStep::Rename},     {"zredir.ini", WriteStep::None},
        {"wincmd.ini", WriteStep::CreateTemp}, {"wincmd.ini", WriteStep::Write},
        {"wincmd.ini", WriteStep::Rename},     {"wincmd.ini", WriteStep::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fails) + " fails at " + std::to_string(int(row.step)));
        w = edited();
        ASSERT_NE(w, nullptr);
        const bool toNew = std::string(row.fails) == "zredir.ini";
        const QString failing = sandbox.path(QStringLiteral("c/TC/") + QLatin1String(row.fails));
        const QString closed = toNew ? sandbox.path(QStringLiteral("c/TC")) : failing;
        if (row.step == WriteStep::None)
            ::chmod(QFile::encodeName(closed).constData(), toNew ? 0555 : 0444);
        else
            platform::failNextAtomicWriteOf(failing, row.step);
        // The new file goes first: only a write failing at wincmd.ini leaves it written.
        const bool zredirWritten = !toNew && row.step != WriteStep::None;
        {
            ScriptedResponder script;
            script.expectMessage(QString::fromLatin1(row.fails), Answer::OK);
            w->mnuFileSave->trigger();
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(script.messages().size(), 1u);
            const QString told = script.messages().front().text;
            // A file refused as its keys are queued is told by its own reason:
            // nothing was written then.
            EXPECT_TRUE(told.contains(QStringLiteral("These files were not written and are as they were: ")) ||
                        (row.step == WriteStep::None && !toNew))
                << told.toStdString();
            EXPECT_EQ(told.contains(QStringLiteral("These files were written: C:\\TC\\zredir.ini")), zredirWritten)
                << told.toStdString();
        }
        ::chmod(QFile::encodeName(closed).constData(), toNew ? 0755 : 0644);
        EXPECT_EQ(disk("wincmd.ini"), m_example);
        EXPECT_EQ(there("zredir.ini"), zredirWritten);
        if (zredirWritten)
            EXPECT_EQ(disk("zredir.ini"), zredirSaved);
        EXPECT_TRUE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(w->Document().GetAttributeValue(key("RedirectSection"), QStringLiteral("pchanged")), QStringLiteral("1"));

        // The other program changes wincmd.ini and, where the failed save
        // wrote it, zredir.ini.
        put(QStringLiteral("TC\\wincmd.ini"), theirs(disk("wincmd.ini")));
        const QByteArray theirLine = "PanelsVertical=1" + eol;
        if (zredirWritten)
            put(QStringLiteral("TC\\zredir.ini"), disk("zredir.ini") + theirLine);
        {
            ScriptedResponder script;
            w->mnuFileSave->trigger();
            EXPECT_EQ(script.messages().size(), 0u);
            for (const auto& message : script.messages())
                ADD_FAILURE() << message.text.toStdString();
        }
        EXPECT_EQ(disk("wincmd.ini"), theirs(wincmdSaved));
        EXPECT_EQ(disk("zredir.ini"), zredirWritten ? zredirSaved + theirLine : zredirSaved);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
    }
}

} // namespace
