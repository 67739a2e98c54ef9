// A main settings file that cannot be read or is not one is refused by name
// and reason, in the batch and in the window, before anything is changed.
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/frmMain.h"
#include "wendry/mBatch.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/WrongSettingsFiles.h"
#include "platform/ui/toolbar.h"
#include "wendry/tests/WendryWindow.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

struct WrongFile {
    const char* name;
    const char* file;                          // under C:\H\ .
    std::function<void(const QString& hostPath)> make;
    QStringList says;                          // parts of the message
};

class WendryWrongFiles : public WendryWindow {
protected:
    std::vector<WrongFile> wrongFiles() const
    {
        const auto write = [](const QByteArray& bytes) {
            return [bytes](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            };
        };
        const QString notSettings = QStringLiteral("is not a settings file of Total Commander");
        static const char kGarbage[] = "\x7F" "ELF\x02\x01\x01\0\0\0=\xFF\xFE[x";
        std::vector<WrongFile> files = {
            {"a button bar", "main.bar", write("[Buttonbar]\r\nButtoncount=1\r\nbutton1=cmd.exe\r\n"),
             {QStringLiteral("C:\\H\\main.bar"), notSettings}},
            {"garbage", "wincmd.ini", write(QByteArray(kGarbage, sizeof kGarbage - 1)),
             {QStringLiteral("C:\\H\\wincmd.ini"), notSettings}},
            {"a named pipe", "pipe.ini",
             [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
             {QStringLiteral("C:\\H\\pipe.ini"), QStringLiteral("not a file")}},
        };
        // The superuser reads any file, whatever its mode.
        if (geteuid() != 0)
            files.push_back({"unreadable", "locked.ini",
                             [write](const QString& path) {
                                 write("[Configuration]\r\nx=1\r\n")(path);
                                 ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
                             },
                             {QStringLiteral("C:\\H\\locked.ini"), QStringLiteral("ermission denied")}});
        return files;
    }
    QString make(const WrongFile& wrong)
    {
        const QString host = sandbox.path(QStringLiteral("c/H/") + QLatin1String(wrong.file));
        QFile::remove(host);
        wrong.make(host);
        return QStringLiteral("C:\\H\\") + QLatin1String(wrong.file);
    }
};

TEST_F(WendryWrongFiles, TheBatchRefusesThemAndChangesNothing)
{
    const QByteArray wcxText = "[OldConnections]\r\n0=ftp://a\r\n";
    for (const WrongFile& wrong : wrongFiles()) {
        SCOPED_TRACE(wrong.name);
        putHost({}, wcxText);
        const QString path = make(wrong);
        ScriptedResponder script;
        script.expectMessage(wrong.says.front(), Answer::OK);
        std::ostringstream errors;
        std::streambuf* const old = std::cerr.rdbuf(errors.rdbuf());
        EXPECT_TRUE(wendry::ProcessCommandLine({QStringLiteral("/i=") + path, QStringLiteral("/f=") + wcxftp,
                                                QStringLiteral("/s=all")},
                                               sections));
        std::cerr.rdbuf(old);
        ASSERT_EQ(script.messages().size(), 1u);
        for (const QString& part : wrong.says) {
            EXPECT_TRUE(script.messages().front().text.contains(part)) << script.messages().front().text.toStdString();
            EXPECT_NE(errors.str().find(part.toStdString()), std::string::npos) << errors.str();
        }
        EXPECT_EQ(wendry::BatchExitStatus(), 1);
        EXPECT_EQ(hostFile("wcx_ftp.ini"), wcxText);
    }
}

TEST_F(WendryWrongFiles, TheWindowRefusesThemAndKeepsItsDocument)
{
    put(QStringLiteral("H\\.keep"), {});
    start();
    for (const WrongFile& wrong : wrongFiles()) {
        SCOPED_TRACE(wrong.name);
        const QString path = make(wrong);
        ScriptedResponder script;
        script.expectMessage(wrong.says.front(), Answer::OK);
        w()->OpenIniFiles(false, path, QString(), false);
        ASSERT_EQ(script.messages().size(), 1u);
        for (const QString& part : wrong.says)
            EXPECT_TRUE(script.messages().front().text.contains(part)) << script.messages().front().text.toStdString();
        EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\TC\\wincmd.ini"));
        EXPECT_EQ(w()->WcxftpFile(), QStringLiteral("C:\\TC\\wcx_ftp.ini"));
    }
    // An empty new settings file is one.
    put(QStringLiteral("H\\new.ini"), {});
    w()->OpenIniFiles(false, QStringLiteral("C:\\H\\new.ini"), QString(), false);
    EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\H\\new.ini"));
}

// The file found at start (here through Commander_INI) is checked as one
// the user names: told, never the document, nothing written into it.
TEST_F(WendryWrongFiles, AWrongFileFoundAtStartIsRefused)
{
    ForEachWrongSettingsFileFoundAtStart(sandbox, [this](const QString& path) {
        {
            ScriptedResponder script;
            script.expectMessage(path + QStringLiteral("\r\n\r\nis not a settings file"), Answer::OK);
            start();
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_TRUE(w()->WincmdFile().isEmpty());
        EXPECT_FALSE(w()->mnuFileSave->isEnabled());
        (void)w()->mnuFileSave_Click();
        stop();
    });
}

// Save and Restart from the Save button's drop-down while no settings file
// is open starts the host with no "/i=" naming nothing.
TEST_F(WendryWrongFiles, SaveAndRestartWithoutASettingsFileNamesNone)
{
    put(QStringLiteral("TC\\mine.bar"), "[Buttonbar]\r\nButtoncount=1\r\n");
    qputenv("Commander_INI", "C:\\TC\\mine.bar");
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("is not a settings file"), Answer::OK);
        start();
        EXPECT_EQ(script.pending(), 0);
    }
    FakeHost host{sandbox};
    ASSERT_TRUE(host.runAsUser());
    const platform::ui::Button save = w()->Toolbar1->button(QStringLiteral("b"));
    ASSERT_TRUE(save);
    host.recordNextStart(QStringLiteral("restart"));
    {
        ScriptedResponder script;
        emit w()->Toolbar1->buttonMenuClick(save, save->menuEntry(1));
        EXPECT_EQ(script.messages().size(), 0u);
    }
    EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{});
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/mine.bar")), QByteArray("[Buttonbar]\r\nButtoncount=1\r\n"));
}

} // namespace
