// A save of the main bar, its sub-bars (one of them new) and the appearance
// keys of the host settings file that cannot finish: each file failing in
// turn, then another program's change, then the next save; and a save killed
// between the files.
#include "velmot/tests/VelmotFixture.h"

#include "drusk/shared/frmMoveTo.h"
#include "platform/core/fileio.h"
#include "testsupport/cutoffsave.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <string>

namespace {

using platform::WriteStep;
using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;

// A bar file of buttons given as icon, command and caption.
QByteArray Bar(const std::vector<std::array<const char*, 3>>& buttons)
{
    QByteArray out = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(qsizetype(buttons.size())) + "\r\n";
    int n = 0;
    for (const auto& [icon, cmd, menu] : buttons) {
        const QByteArray k = QByteArray::number(++n);
        out += "button" + k + "=" + icon + "\r\ncmd" + k + "=" + cmd + "\r\nmenu" + k + "=" + menu + "\r\n";
    }
    return out;
}

class VelmotSaveFaults : public velmot::test::VelmotWindowTest {
protected:
    // The files of the save in Windows form, and where they are in the sandbox.
    const std::vector<std::pair<QString, QString>> files{
        {QStringLiteral("C:\\Bars\\new.bar"), QStringLiteral("c/Bars/new.bar")},
        {QStringLiteral("C:\\Bars\\main.bar"), QStringLiteral("c/Bars/main.bar")},
        {QStringLiteral("C:\\Bars\\sub.bar"), QStringLiteral("c/Bars/sub.bar")},
        {QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("c/TC/wincmd.ini")},
    };

    // The bars as read, then the user's edits of every file: X moved into
    // the sub-bar, a sub-bar added on a new file, an appearance key switched.
    frmMain& openAndEdit()
    {
        QFile::remove(sandbox.path(QStringLiteral("c/Bars/new.bar")));
        put("Bars\\main.bar",
            Bar({{"a.ico", "cm_A", "A"}, {"x.ico", "cm_X", "X"}, {"s.ico", "C:\\Bars\\sub.bar", "Sub"}, {"b.ico", "cm_B", "B"}}));
        put("Bars\\sub.bar", Bar({{"y.ico", "cm_Y", "Y"}, {"z.ico", "cm_Z", "Z"}}));
        put("TC\\wincmd.ini", m_settings);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        frmMain& w = start(QStringLiteral("C:\\Bars\\main.bar"));
        const Node sub = named(w.mtvRootNode, QStringLiteral("Sub"));
        sub->setExpanded(true);
        w.TreeView1_Expand(sub);
        select(named(w.mtvRootNode, QStringLiteral("X")));
        script.expectDialog(QStringLiteral("frmMoveTo"), [](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == QLatin1String("Sub"))
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        w.mnuEditMoveTo_Click();
        select(named(w.mtvRootNode, QStringLiteral("B")));
        script.expectOpen(QStringLiteral("C:\\Bars\\new.bar"), "Open");
        w.mnuEditAddSubBar_Click();
        w.chkXP->setCheckState(w.chkXP->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        EXPECT_EQ(script.pending(), 0);
        return w;
    }
    // The tree as the user left it: every bar's items.
    QStringList tree() const
    {
        const Node root = window().mtvRootNode;
        return texts(root) + texts(named(root, QStringLiteral("Sub"))) + texts(named(root, QStringLiteral("new.bar")));
    }
    std::map<QString, QByteArray> disk() const
    {
        std::map<QString, QByteArray> out;
        for (const auto& [file, path] : files)
            out[file] = QFile::exists(sandbox.path(path)) ? bytesOf(file) : QByteArray("<none>");
        return out;
    }
    // What the host reads is one set: no bar button leads to a bar file that
    // is not there, and no button stands in two bars.
    void expectConsistent() const
    {
        const std::map<QString, QByteArray> now = disk();
        for (const auto& [file, bytes] : now) {
            if (!file.endsWith(QLatin1String(".bar")) || bytes == "<none>")
                continue;
            for (const auto& [target, there] : now)
                if (target.endsWith(QLatin1String(".bar")) && bytes.contains("=" + target.toLatin1() + "\r\n"))
                    EXPECT_NE(there, "<none>") << file.toStdString() << " leads to the missing " << target.toStdString();
        }
        EXPECT_LE(now.at(files[1].first).count("=cm_X\r\n") + now.at(files[2].first).count("=cm_X\r\n"), 1);
    }
    // The other program's change of each file that is there (the new bar
    // only once a save made it).
    void theirChange()
    {
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        for (const auto& [from, to] : theirEdits) {
            const QString path = sandbox.path(from.first);
            QFile f(path);
            if (!f.exists())
                continue;
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            f.close();
            ASSERT_TRUE(bytes.contains(from.second)) << path.toStdString();
            bytes.replace(from.second, to);
            sandbox.writeFile(from.first, bytes);
        }
    }
    const std::vector<std::pair<std::pair<QString, QByteArray>, QByteArray>> theirEdits{
        {{QStringLiteral("c/Bars/new.bar"), "menu1=Back to the main button bar"}, "menu1=Back home"},
        {{QStringLiteral("c/Bars/main.bar"), "b.ico"}, "b2.ico"},
        {{QStringLiteral("c/Bars/sub.bar"), "z.ico"}, "z2.ico"},
        {{QStringLiteral("c/TC/wincmd.ini"), "PanelsVertical=0"}, "PanelsVertical=1"},
    };
    void close()
    {
        window().SetDocumentChanged(false);
        stop();
    }
    QByteArray m_settings;
    void SetUp() override
    {
        VelmotWindowTest::SetUp();
        QDir().mkpath(sandbox.path(QStringLiteral("c/Bars")));
        m_settings = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    }
};

// Each file failing in turn, at each step of its write or refused as
// read-only (the new file: its folder). A file that cannot be written is
// found before any is written; otherwise the files go one after another, the
// new bar first. After the failure the host reads a consistent set, the
// message names what was written and what was not, the window keeps the
// changes not written; after the other program's change the next save
// finishes the job, asking nothing, and every file holds what a save without
// the failure would have left.
TEST_F(VelmotSaveFaults, EachFileFailingInTurnLeavesAConsistentSetAndTheNextSaveFinishes)
{
    // What a save without a failure leaves, with the other program's change after it.
    frmMain& clean = openAndEdit();
    const QStringList edited = tree();
    ASSERT_TRUE(clean.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    const std::map<QString, QByteArray> saved = disk();
    // The main bar leads to the new one (what expectConsistent looks for).
    ASSERT_TRUE(saved.at(files[1].first).contains("=C:\\Bars\\new.bar\r\n")) << saved.at(files[1].first).constData();
    theirChange();
    const std::map<QString, QByteArray> expected = disk();
    for (const auto& [file, bytes] : expected)
        ASSERT_NE(bytes, "<none>") << file.toStdString();
    close();

    const WriteStep steps[] = {WriteStep::CreateTemp, WriteStep::Write, WriteStep::Rename, WriteStep::None};
    for (std::size_t failing = 0; failing < files.size(); ++failing)
        for (const WriteStep step : steps) {
            const auto& [file, path] = files[failing];
            SCOPED_TRACE(file.toStdString() + " fails at " + std::to_string(int(step)));
            frmMain& w = openAndEdit();
            ASSERT_EQ(tree(), edited);
            const std::map<QString, QByteArray> before = disk();
            // Read-only: the file, or for the new one its folder.
            const QByteArray readOnly =
                QFile::encodeName(sandbox.path(failing == 0 ? QStringLiteral("c/Bars") : path));
            if (step == WriteStep::None)
                ASSERT_EQ(::chmod(readOnly.constData(), failing == 0 ? 0555 : 0444), 0);
            else
                platform::failNextAtomicWriteOf(sandbox.path(path), step);
            script.expectMessage(file, Answer::OK);
            EXPECT_FALSE(w.mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            ::chmod(readOnly.constData(), failing == 0 ? 0755 : 0644);
            ASSERT_FALSE(script.messages().empty());
            const QString message = script.messages().back().text;

            // The files before the failing one are written, in this order;
            // a refusal writes none.
            QStringList written, notWritten;
            for (std::size_t i = 0; i < files.size(); ++i)
                (step != WriteStep::None && i < failing ? written : notWritten) << files[i].first;
            EXPECT_EQ(message.contains(QStringLiteral("These files were written: ") + written.join(", ") + "."),
                      !written.isEmpty())
                << message.toStdString();
            // A refusal names them as the tree holds the bars, a failed
            // write in the order they were to be written.
            const QStringList left = step == WriteStep::None ? QStringList{files[1].first, files[2].first, files[0].first,
                                                                           files[3].first}
                                                             : notWritten;
            EXPECT_TRUE(message.contains(QStringLiteral("These files were not written and are as they were: ")
                                         + left.join(", ") + "."))
                << message.toStdString();
            const std::map<QString, QByteArray> after = disk();
            for (const auto& [f, bytes] : after)
                EXPECT_EQ(bytes, written.contains(f) ? saved.at(f) : before.at(f)) << f.toStdString();
            expectConsistent();
            // The window keeps the changes not written, and only them.
            EXPECT_TRUE(w.mblnChanged);
            EXPECT_EQ(tree(), edited);
            QStringList changed = w.ChangedFilesList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            changed.sort(Qt::CaseInsensitive);
            notWritten.sort(Qt::CaseInsensitive);
            EXPECT_EQ(changed, notWritten);

            // The other program's change; the next save asks nothing (a
            // question would fail the test) and finishes the job, nothing doubled.
            theirChange();
            expectConsistent();
            EXPECT_TRUE(w.mnuFileSave_Click());
            // The new bar holds the other program's change where the failed
            // save had made it, else ours.
            std::map<QString, QByteArray> finished = expected;
            if (!written.contains(files[0].first))
                finished[files[0].first] = saved.at(files[0].first);
            EXPECT_EQ(disk(), finished);
            expectConsistent();
            EXPECT_FALSE(w.mblnChanged);
            // The bars the second save merged (one was not written before)
            // show their files, the other program's caption too; bars it
            // left alone show them as read.
            QStringList shown = edited;
            if (written.contains(files[0].first) && !written.contains(files[2].first))
                shown.last() = QStringLiteral("Back home");
            EXPECT_EQ(tree(), shown);
            // And the one after it writes nothing.
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(disk(), finished);
            close();
        }
}

// A save killed between the files (the settings file's temporary file half
// written, the bars before it written) leaves that temporary file; the next
// save of the window, which still holds every change, removes it.
TEST_F(VelmotSaveFaults, ASaveKilledBetweenTheFilesLeavesNoTemporaryFileAfterTheNext)
{
    frmMain& w = openAndEdit();
    const QDir tc(sandbox.path(QStringLiteral("c/TC")));
    const auto temporary = [&] {
        return tc.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".wincmd.ini.tmp-"), Qt::CaseInsensitive);
    };
    const std::map<QString, QByteArray> before = disk();
    ASSERT_GT(before.at(files[3].first).size(), 1024);
    // Killed as it writes past the size the bars need: in the settings file.
    (void)orvane::test::cutOffAt(WriteStep::None, [&] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // The limit is on every file the child writes: its output goes
        // nowhere, or a log file past the limit would end it first.
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        const rlimit size{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &size);
        (void)w.mnuFileSave_Click();
    });
    ASSERT_EQ(temporary().size(), 1);
    const std::map<QString, QByteArray> killed = disk();
    EXPECT_NE(killed.at(files[1].first), before.at(files[1].first));
    EXPECT_EQ(killed.at(files[3].first), before.at(files[3].first));
    expectConsistent();

    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(temporary(), QStringList());
    EXPECT_NE(disk().at(files[3].first), before.at(files[3].first));
    expectConsistent();
    EXPECT_FALSE(w.mblnChanged);
    close();
}

} // namespace
