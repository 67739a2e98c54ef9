/*
 * Tests the search for the FTP settings file. LocateWcxFtpIni goes through the registry values,
 * the path in UserDefinedWcxftp and a question to the user, and ends with a stand-by file in the
 * temporary folder; ResolveWcxFtpIniPath turns one stored value into a full path and tells whether
 * it can be used. A result can show in three places, the returned path, the global WcxftpIni and
 * the stored setting UserDefinedWcxftp, so the tests reset these before a search and compare them
 * after it. The files are real ones in the fixture's sandbox, addressed by Windows paths.
 */
#include "tamrel/shared/mWcxFtpIni.h"

#include "common/mPaths.h"
#include "testsupport/editor/HostFixture.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/registryvalues.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace reg = platform::registry;
using orvane::test::HostFixture;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;
using tamrel::LocateWcxFtpIni;
using tamrel::ResolveWcxFtpIniPath;
using tamrel::UserDefinedWcxftp;
using tamrel::WcxftpIni;

const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER\\Software\\Ghisler\\Total Commander");
const QString kHklm = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Ghisler\\Total Commander");
const QString kQuestion = QStringLiteral("Cannot find Total Commander settings file [Wcx_ftp.ini]");
// The two callers' stand-by names and filters.
const QString kStandby = QStringLiteral("wcx_ftp.ini");
// Filter 1 starts with the pattern for Wincmd.ini and filter 2 with that for Wcx_ftp.ini, as the
// two tests that read the filter show.
constexpr int kSettingsFilter = 1;

class WcxFtpIniTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The scripted message is matched against this text, so the question has to exist under
        // its number before a search asks it.
        program.defaultStrings.insert(3045, kQuestion);
        WcxftpIni.clear();
        // The marker stands for "no file of the user's own" and sends the search on to the
        // question.
        UserDefinedWcxftp = kMarker;
    }
    // Without a value the key stays deleted, which is not the same as a value naming a missing
    // file. A failed ASSERT leaves only this helper, not the calling test.
    void setFtpIniName(const QString& key, const std::optional<QString>& value)
    {
        (void)reg::deleteKey(key); // the previous case's value, if any
        if (value) {
            ASSERT_TRUE(reg::setValue(key, QStringLiteral("FtpIniName"), orvane::test::textValue(*value)));
        }
    }
    // The name is added directly, so the temporary folder has to end with a separator.
    QString standbyPath(const QString& name = kStandby) const { return GetTempFolder() + name; }
    // The same file seen from the sandbox's root, for reading its bytes from disk.
    QString standbyRelative(const QString& name = kStandby) const
    {
        return QStringLiteral("runtime/orvane-tc-editors/") + name;
    }
};

// The sources in their order; the first existing file wins, and only a file
// found through the registry becomes the current FTP settings file here.
TEST_F(WcxFtpIniTest, SourcesInOrder)
{
    // The same content everywhere: only the path tells which source won.
    const QString machine = put(QStringLiteral("Machine\\wcx_ftp.ini"), "[General]\r\n");
    const QString user = put(QStringLiteral("User\\wcx_ftp.ini"), "[General]\r\n");
    const QString picked = put(QStringLiteral("Picked\\ftp.ini"), "[General]\r\n");
    put(QStringLiteral("TC\\wcx_ftp.ini"), "[General]\r\n");
    const QString hostFtp = QStringLiteral("C:\\TC\\wcx_ftp.ini");
    const QString gone = QStringLiteral("C:\\Gone\\wcx_ftp.ini");

    struct Row {
        const char* name;
        std::optional<QString> currentUser, localMachine;
        QString userDefined;                           // as stored; the marker when none
        std::optional<std::optional<QString>> prompt;  // none: no question; inner none: cancelled
        QString expected;
        QString expectedCurrent;                       // WcxftpIni afterwards
        QString expectedStored;                        // [Common] UserDefinedWcxftp afterwards
    };
    // In the first row three sources name existing files, so the order alone decides. In the third
    // the HKEY_LOCAL_MACHINE file exists too, yet the user's file is returned: a value under
    // HKEY_CURRENT_USER hides the other key even when its own file is gone. The last two rows
    // replace the stored path, once by the picked file and once by the stand-by file.
    const std::vector<Row> rows = {
        {"HKEY_CURRENT_USER first", QStringLiteral(".\\wcx_ftp.ini"), machine, user, {}, hostFtp, hostFtp, kMarker},
        {"HKEY_LOCAL_MACHINE only when HKEY_CURRENT_USER is absent", {}, machine, user, {}, machine, machine, kMarker},
        {"a missing file under HKEY_CURRENT_USER skips HKEY_LOCAL_MACHINE", gone, machine, user, {}, user, {}, kMarker},
        {"the user's file as stored", {}, {}, QStringLiteral("%Commander_Path%\\wcx_ftp.ini"), {}, hostFtp, {},
         kMarker},
        {"nothing found: the user picks a file", gone, {}, kMarker, std::optional<QString>(picked), picked, {}, picked},
        {"nothing found, question cancelled: the stand-by file", {}, {}, QStringLiteral("C:\\Gone\\x.ini"),
         std::optional<QString>(), standbyPath(), {}, standbyPath()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setFtpIniName(kHkcu, row.currentUser);
        setFtpIniName(kHklm, row.localMachine);
        UserDefinedWcxftp = row.userDefined;
        WcxftpIni.clear();
        // With the entry deleted, reading the marker back afterwards means that the search stored
        // nothing.
        ASSERT_TRUE(Profile->DeleteValue(QStringLiteral("Common"), QStringLiteral("UserDefinedWcxftp"),
                                         SuiteSettingsFile));

        ScriptedResponder script;
        // The question comes first, then the file dialog; the inner optional is passed on as its
        // answer, a path or a cancel.
        if (row.prompt)
            script.expectMessage(kQuestion, Answer::OK).expectOpen(*row.prompt);
        EXPECT_EQ(LocateWcxFtpIni(kStandby, kSettingsFilter), row.expected);
        EXPECT_EQ(WcxftpIni, row.expectedCurrent);
        EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("UserDefinedWcxftp")), row.expectedStored);
        EXPECT_EQ(script.pending(), 0);
        if (row.prompt) {
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_EQ(script.messages()[0].icon, platform::ui::MessageIcon::Exclamation);
            EXPECT_EQ(script.messages()[0].title, program.title);
            ASSERT_EQ(script.files().size(), 1u);
            const platform::ui::FileRequest& open = script.files()[0];
            EXPECT_EQ(open.initialFolder, QStringLiteral("C:\\TC\\"));
            EXPECT_EQ(open.fileName, QStringLiteral("Wcx_ftp.ini"));
            EXPECT_TRUE(open.filter.startsWith(QStringLiteral("Wincmd.ini (*.ini)|*.ini|"))) << open.filter.toStdString();
            EXPECT_TRUE(open.fileMustExist);
            // The global and the stored setting must agree after a question, so that the running
            // program and its next start use the same file.
            EXPECT_EQ(UserDefinedWcxftp, row.expectedStored);
        }
    }
}

// The two callers differ in the stand-by file's name and the dialog's filter;
// the stand-by file holds only the empty section [General], and the next run
// takes it without asking.
TEST_F(WcxFtpIniTest, CancelledQuestionLeavesTheNamedStandbyFile)
{
    const QString name = QStringLiteral("Orvane TC Editors Wcx_ftp.ini");
    {
        ScriptedResponder script;
        script.expectMessage(kQuestion, Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(LocateWcxFtpIni(name, 2), standbyPath(name));
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_TRUE(script.files()[0].filter.startsWith(QStringLiteral("Wcx_ftp.ini (*.ini)|*.ini|")));
    }
    // Profile changes may still be in memory; they have to be flushed before the file is read from
    // disk.
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    EXPECT_EQ(sandbox.readFile(standbyRelative(name)).trimmed(), QByteArray("[General]"));

    // Plays the next start by loading the global from the stored setting. The second responder
    // expects nothing, and its empty lists show that nobody was asked.
    UserDefinedWcxftp = stored(QStringLiteral("Common"), QStringLiteral("UserDefinedWcxftp"));
    ScriptedResponder silent;
    EXPECT_EQ(LocateWcxFtpIni(name, 2), standbyPath(name));
    EXPECT_TRUE(silent.messages().empty());
    EXPECT_TRUE(silent.files().empty());
}

TEST_F(WcxFtpIniTest, StandbyFileIsNeverWrittenThroughALink)
{
    // These bytes belong to another file and must come through unchanged.
    const QString target = sandbox.writeFile(QStringLiteral("elsewhere.ini"), "[Secret]\r\nkey=1\r\n");
    const QString standby = *platform::toHostPath(standbyPath());
    // Puts a link at the stand-by path, pointing to the other file, before the search wants to
    // create its own file there.
    ASSERT_TRUE(QFile::link(target, standby));
    {
        ScriptedResponder script;
        script.expectMessage({}, Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(LocateWcxFtpIni(kStandby, kSettingsFilter), standbyPath());
    }
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("elsewhere.ini")), QByteArray("[Secret]\r\nkey=1\r\n"));
    // The link has given way to a file of its own, which holds the empty section; checking the
    // target alone would not show that.
    EXPECT_FALSE(QFileInfo(standby).isSymLink());
    EXPECT_EQ(sandbox.readFile(standbyRelative()).trimmed(), QByteArray("[General]"));
}

TEST_F(WcxFtpIniTest, ResolveWcxFtpIniPath)
{
    // The same name in three folders, so that the resulting path shows which rule applied.
    put(QStringLiteral("TC\\wcx_ftp.ini"), "");
    put(QStringLiteral("Win\\wcx_ftp.ini"), "");
    put(QStringLiteral("Ftp\\wcx_ftp.ini"), "");
    struct Row {
        QString value;
        bool expected;
        QString expectedCurrent; // unchanged ("before") when false
    };
    qputenv("windir", "C:\\Win");
    const std::vector<Row> rows = {
        {QStringLiteral(".\\wcx_ftp.ini"), true, QStringLiteral("C:\\TC\\wcx_ftp.ini")},
        {QStringLiteral("wcx_ftp.ini"), true, QStringLiteral("C:\\Win\\wcx_ftp.ini")},
        {QStringLiteral("C:\\Ftp\\wcx_ftp.ini"), true, QStringLiteral("C:\\Ftp\\wcx_ftp.ini")},
        {QStringLiteral("%Commander_Path%\\wcx_ftp.ini"), true, QStringLiteral("C:\\TC\\wcx_ftp.ini")},
        {QStringLiteral("C:\\Gone\\wcx_ftp.ini"), false, {}},
        {QStringLiteral("\\\\server\\share\\wcx_ftp.ini"), false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        // A known text instead of an empty one, so that a failed call which cleared the global
        // would be noticed.
        WcxftpIni = QStringLiteral("before");
        EXPECT_EQ(ResolveWcxFtpIniPath(row.value), row.expected);
        EXPECT_EQ(WcxftpIni, row.expected ? row.expectedCurrent : QStringLiteral("before"));
    }
}

} // namespace
