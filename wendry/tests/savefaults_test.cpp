// A save of both files of the pair that cannot finish: each file failing in
// turn, then another program's change, then the next save.
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/cutoffsave.h"
#include "wendry/tests/WendryWindow.h"

#include <QDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace orvane::test;
using platform::WriteStep;
using platform::ui::Answer;

class WendrySaveFaults : public WendryWindow {
protected:
    // In the order the save writes them.
    const std::vector<std::pair<QString, const char*>> files{
        {QStringLiteral("C:\\TC\\wincmd.ini"), "wincmd.ini"},
        {QStringLiteral("C:\\TC\\wcx_ftp.ini"), "wcx_ftp.ini"},
    };

    // The pair as read, then an edit of each: the first search pattern
    // deleted, a connection added.
    void openAndEdit()
    {
        put(QStringLiteral("TC\\wincmd.ini"), m_read.at("wincmd.ini"));
        put(QStringLiteral("TC\\wcx_ftp.ini"), m_read.at("wcx_ftp.ini"));
        w()->SetSaveButtonState(false);
        w()->OpenIniFiles(false, files[0].first, files[1].first, false);
        editWincmd();
        addEntry(QStringLiteral("OldConnections"));
    }
    // The two edited histories as the window shows them.
    QStringList shown()
    {
        showSection(QStringLiteral("SearchName"));
        QStringList out = shownTexts();
        showSection(QStringLiteral("OldConnections"));
        return out + QStringList{QStringLiteral("|")} + shownTexts();
    }
    std::map<std::string, QByteArray> disk()
    {
        std::map<std::string, QByteArray> out;
        for (const auto& [file, name] : files)
            out[name] = tcFile(name);
        return out;
    }
    // The other program's change of each file: an entry of each history
    // changed (both edited by the user, in the file as read or as written).
    void theirChange()
    {
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        const std::pair<const char*, std::pair<QByteArray, QByteArray>> edits[] = {
            {"wincmd.ini", {"=report*.doc\r\n", "=report*.docx\r\n"}},
            {"wcx_ftp.ini", {"0=ftp://ftp.example.org/pub\r\n", "0=ftp://ftp.example.org/pub2\r\n"}},
        };
        for (const auto& [name, edit] : edits) {
            QByteArray bytes = tcFile(name);
            ASSERT_TRUE(bytes.contains(edit.first)) << name;
            put(QStringLiteral("TC\\") + QLatin1String(name), bytes.replace(edit.first, edit.second));
        }
    }
    // The values of a history of the file, in its order.
    static QStringList values(const char* section, const QString& file)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        QStringList out;
        for (const QString& line : platform::profile::readSectionLines(QLatin1String(section), file))
            out << line.mid(line.indexOf(QLatin1Char('=')) + 1);
        return out;
    }
    // Nothing defined twice: no value twice in one history of the file.
    void expectNoDoubles()
    {
        for (const auto& [file, name] : files)
            for (const char* section : {"SearchName", "OldConnections"}) {
                const QStringList there = values(section, file);
                EXPECT_EQ(there.size(), QSet<QString>(there.begin(), there.end()).size())
                    << name << " [" << section << "]: " << there.join(", ").toStdString();
            }
    }
    std::map<std::string, QByteArray> m_read;
};

// Each file failing in turn, at each step of its write or refused as
// read-only. A file that cannot be written is found before any is written;
// otherwise wincmd.ini goes first. The message names what was written and
// what was not, the window keeps the changes; after the other program's
// change of both files the next save asks nothing (the file the failed save
// wrote is our own write) and leaves what a save without the failure would
// have left, nothing doubled.
TEST_F(WendrySaveFaults, EachFileFailingInTurnAndTheNextSaveFinishes)
{
    start();
    m_read = disk();
    openAndEdit();
    const QStringList edited = shown();
    {
        platform::ui::ScriptedResponder none;
        ASSERT_TRUE(w()->mnuFileSave_Click());
    }
    const std::map<std::string, QByteArray> saved = disk();
    for (const auto& [name, bytes] : saved)
        ASSERT_NE(bytes, m_read.at(name)) << name;
    theirChange();
    const std::map<std::string, QByteArray> expected = disk();

    const WriteStep steps[] = {WriteStep::CreateTemp, WriteStep::Write, WriteStep::Rename, WriteStep::None};
    for (std::size_t failing = 0; failing < files.size(); ++failing)
        for (const WriteStep step : steps) {
            const auto& [file, name] = files[failing];
            SCOPED_TRACE(std::string(name) + " fails at " + std::to_string(int(step)));
            openAndEdit();
            ASSERT_EQ(shown(), edited);
            const QByteArray path = QFile::encodeName(sandbox.path(QStringLiteral("c/TC/") + QLatin1String(name)));
            if (step == WriteStep::None)
                ASSERT_EQ(::chmod(path.constData(), 0444), 0);
            else
                platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/") + QLatin1String(name)), step);
            QString message;
            {
                platform::ui::ScriptedResponder script;
                script.expectMessage(file, Answer::OK);
                EXPECT_FALSE(w()->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
                if (!script.messages().empty())
                    message = script.messages().back().text;
            }
            ::chmod(path.constData(), 0644);
            QStringList written, notWritten;
            for (std::size_t i = 0; i < files.size(); ++i)
                (step != WriteStep::None && i < failing ? written : notWritten) << files[i].first;
            EXPECT_EQ(message.contains(QStringLiteral("These files were written: ") + written.join(", ") + "."),
                      !written.isEmpty())
                << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("These files were not written and are as they were: ")
                                         + notWritten.join(", ") + "."))
                << message.toStdString();
            for (const auto& [f, n] : files)
                EXPECT_EQ(tcFile(n), written.contains(f) ? saved.at(n) : m_read.at(n)) << n;
            expectNoDoubles();
            // The window keeps the changes, and counts only the files not
            // written as changed (what its closing question names).
            EXPECT_TRUE(w()->Changed());
            EXPECT_EQ(shown(), edited);
            EXPECT_EQ(w()->HistoryList1->GetFilesChanged(), notWritten.join(QStringLiteral("\r\n")) + "\r\n");

            theirChange();
            {
                // A question would fail the test.
                platform::ui::ScriptedResponder none;
                EXPECT_TRUE(w()->mnuFileSave_Click());
            }
            EXPECT_EQ(disk(), expected);
            expectNoDoubles();
            EXPECT_FALSE(w()->Changed());
            // The window shows the histories the save wrote as the files
            // hold them; one the failed save wrote already, as it wrote it.
            const QStringList searches = written.contains(files[0].first)
                                             ? edited.mid(0, edited.indexOf(QStringLiteral("|")))
                                             : values("SearchName", files[0].first);
            EXPECT_EQ(shown(), searches + QStringList{QStringLiteral("|")} + values("OldConnections", files[1].first));
        }
}

// A save killed between the files (wincmd.ini written, the FTP file's
// temporary file half written) leaves that temporary file; the next save of
// the window, which still holds the FTP file's change, removes it.
TEST_F(WendrySaveFaults, ASaveKilledBetweenTheFilesLeavesNoTemporaryFileAfterTheNext)
{
    start();
    m_read = disk();
    // The FTP file the larger: the kill comes at a size only it reaches.
    const qsizetype limit = m_read.at("wincmd.ini").size() + 1024;
    m_read["wcx_ftp.ini"].prepend("; " + QByteArray(limit, 'x') + "\r\n");
    openAndEdit();
    const QDir tc(sandbox.path(QStringLiteral("c/TC")));
    const auto temporary = [&] {
        return tc.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp-"), Qt::CaseInsensitive);
    };
    (void)cutOffAt(WriteStep::None, [&] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        // The limit is on every file the child writes: its output goes
        // nowhere, or a log file past the limit would end it first.
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        const rlimit size{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        (void)w()->mnuFileSave_Click();
    });
    ASSERT_EQ(temporary().size(), 1);
    EXPECT_TRUE(temporary().front().startsWith(QStringLiteral(".wcx_ftp.ini.tmp-"))) << temporary().front().toStdString();
    EXPECT_NE(tcFile("wincmd.ini"), m_read.at("wincmd.ini"));
    EXPECT_EQ(tcFile("wcx_ftp.ini"), m_read.at("wcx_ftp.ini"));

    {
        platform::ui::ScriptedResponder none;
        EXPECT_TRUE(w()->mnuFileSave_Click());
    }
    EXPECT_EQ(temporary(), QStringList());
    EXPECT_NE(tcFile("wcx_ftp.ini"), m_read.at("wcx_ftp.ini"));
    expectNoDoubles();
    EXPECT_FALSE(w()->Changed());
}

} // namespace
