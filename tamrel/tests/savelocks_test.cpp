#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mKeyStates.h"
#include "tamrel/tests/TamrelTest.h"
#include "testsupport/lockholder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tamrel;
using platform::ui::Answer;

// Key A and the redirection key of [S], and the FTP file's connections.
const QByteArray kData = "<orvane_tc_editors_data_file><main_category title=\"M\">"
                         "<category title=\"C\">"
                         "<key name=\"A\" file=\"Wincmd.ini\" section=\"S\" default=\"0\"/>"
                         "<key name=\"RedirectSection\" file=\"Wincmd.ini\" section=\"S\"/>"
                         "</category>"
                         "<category title=\"FTP\"><section name=\"[%Connection_Name%]\" file=\"Wcx_ftp.ini\" "
                         "dialog=\"Open File\" version=\"7\"/></category>"
                         "</main_category></orvane_tc_editors_data_file>";
const QByteArray kWincmd = "[S]\r\nA=1\r\n[SearchText]\r\n0=old\r\n";
const QByteArray kWcxftp = "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=a\r\n[OldConnections]\r\n0=ftp://one\r\n";

// Answers from its script and, as each message comes, does what the test
// asks meanwhile.
class ActingResponder : public platform::ui::ScriptedResponder {
public:
    std::function<void()> onMessage;
    Answer message(const platform::ui::MessageRequest& request) override
    {
        if (onMessage)
            onMessage();
        return ScriptedResponder::message(request);
    }
};

class SaveLocksTest : public test::TamrelTest {
protected:
    void TearDown() override
    {
        platform::setLockWaitMilliseconds(-1);
        for (const char* name : {"c/TC/wincmd.ini", "c/TC/wcx_ftp.ini"})
            ::chmod(QFile::encodeName(sandbox.path(QString::fromLatin1(name))).constData(), 0644);
        test::TamrelTest::TearDown();
    }
    void load(const QByteArray& wincmd = kWincmd, const QByteArray& wcxftp = kWcxftp)
    {
        ASSERT_TRUE(platform::profile::clearCache().has_value());
        QFile::remove(sandbox.path(QStringLiteral("c/TC/red.ini")));
        FavoriteSeparator = QStringLiteral("<>");
        WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), wincmd);
        WcxftpIni = put(QStringLiteral("TC\\wcx_ftp.ini"), wcxftp);
        ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\k.vorq"), kData)));
    }
    pugi::xml_node key(const char* name) const
    {
        for (const pugi::xml_node& k : document.KeyElements())
            if (document.GetAttributeValue(k, QStringLiteral("name")) == QString::fromUtf8(name))
                return k;
        return {};
    }
    pugi::xml_node host() const
    {
        return document.Document().select_node("//category[@title='SrvA']").node().first_child();
    }
    QString changed(const pugi::xml_node& k) const { return document.GetAttributeValue(k, QStringLiteral("pchanged")); }
    QByteArray bytes(const char* name) const { return sandbox.readFile(QStringLiteral("c/TC/") + QString::fromLatin1(name)); }
    QString hostPath(const char* name) const { return sandbox.path(QStringLiteral("c/TC/") + QString::fromLatin1(name)); }
    HostFilePair pair() const { return {WincmdIni, WcxftpIni}; }
    // A save of several commits: the redirection key, then a key it sends
    // to red.ini, and a key of the FTP file.
    void editAcrossFiles()
    {
        states.SetValue(key("RedirectSection"), QStringLiteral("red.ini"));
        states.SetValue(key("A"), QStringLiteral("9"));
        states.SetValue(host(), QStringLiteral("b"));
    }

    test::FakeWindow window;
    DataDocument document{window};
    KeyStates states{document, window};
};

// Tamrel's save of several commits (its lock set grows to red.ini once the
// redirection is written) against another program of ours saving a history
// of wincmd.ini and [OldConnections] of wcx_ftp.ini at the same moment, as
// Wendry does: each takes its files together in the one order, so neither
// waits on the other for good, and neither loses what the other wrote.
TEST_F(SaveLocksTest, TwoSavesTakingTheFilesTheOtherWayBothFinish)
{
    // A wait past this is a circle of waits: the question then fails the round.
    platform::setLockWaitMilliseconds(20000);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        load();
        editAcrossFiles();
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(90);
            ::close(go[1]);
            cProfile profile(QStringLiteral("Wendry"));
            const QStringList history = profile.SectionLines(QStringLiteral("SearchText"), WincmdIni);
            const QStringList connections = profile.SectionLines(QStringLiteral("OldConnections"), WcxftpIni);
            char c = 0;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(2);
            cSectionWriter writer(profile, [](const SectionClash&) { return ClashAnswer::Cancel; });
            writer.Add(QStringLiteral("SearchText"), history, {QStringLiteral("0=new"), QStringLiteral("1=old")}, WincmdIni,
                       ListShape::History);
            writer.Add(QStringLiteral("OldConnections"), connections,
                       {QStringLiteral("0=ftp://two"), QStringLiteral("1=ftp://one")}, WcxftpIni, ListShape::History);
            const auto outcome = writer.Commit();
            ::_exit(outcome && *outcome == SectionWriteOutcome::Written ? 0 : 1);
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        const platform::Result<> saved = states.SaveChangedKeys(pair());
        int status = 0;
        pid_t ended = 0;
        for (int waited = 0; (ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited < 6000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the other save never finished";
        }
        EXPECT_TRUE(saved) << saved.error().toStdString();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(states.ChangedKeys().empty());
        EXPECT_EQ(bytes("wincmd.ini"), QByteArray("[S]\r\nA=1\r\nRedirectSection=red.ini\r\n[SearchText]\r\n0=new\r\n1=old\r\n"));
        EXPECT_EQ(bytes("red.ini"), QByteArray("[S]\r\nA=9\r\n"));
        EXPECT_EQ(bytes("wcx_ftp.ini"),
                  QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n[OldConnections]\r\n0=ftp://two\r\n1=ftp://one\r\n"));
    }
}

// A file of the save that another program keeps locked is asked about by
// name, with none of the save's locks held while the question is open (the
// other program may wait for one of them); Cancel saves nothing, Retry
// saves once the other program let go.
TEST_F(SaveLocksTest, AFileKeptLockedIsAskedAboutWithNoLockHeld)
{
    platform::setLockWaitMilliseconds(100);
    load();
    editAcrossFiles();
    orvane::test::LockHolder other(hostPath("wcx_ftp.ini"));
    ASSERT_TRUE(other.holds());
    std::vector<bool> wincmdFree;
    ActingResponder script;
    script.onMessage = [&] { wincmdFree.push_back(orvane::test::LockHolder(hostPath("wincmd.ini")).holds()); };
    script.expectMessage(QStringLiteral("C:\\TC\\wcx_ftp.ini"), Answer::Retry)
        .expectMessage(QStringLiteral("C:\\TC\\wcx_ftp.ini"), Answer::Cancel);
    const platform::Result<> cancelled = states.SaveChangedKeys(pair());
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().isEmpty()) << cancelled.error().toStdString();
    EXPECT_EQ(wincmdFree, (std::vector<bool>{true, true}));
    EXPECT_EQ(bytes("wincmd.ini"), kWincmd);
    EXPECT_EQ(bytes("wcx_ftp.ini"), kWcxftp);
    EXPECT_FALSE(QFile::exists(hostPath("red.ini")));
    EXPECT_EQ(states.ChangedKeys().size(), 3u);

    script.onMessage = [&] { other.letGo(); };
    script.expectMessage(QStringLiteral("C:\\TC\\wcx_ftp.ini"), Answer::Retry);
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(states.ChangedKeys().empty());
    EXPECT_EQ(bytes("red.ini"), QByteArray("[S]\r\nA=9\r\n"));
    EXPECT_EQ(bytes("wcx_ftp.ini"), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n[OldConnections]\r\n0=ftp://one\r\n"));
}

// An export into the open pair is a save of several commits too (the
// redirection key, the keys it sends to red.ini, the FTP file's key): a
// file another program keeps locked, one of the pair or one the
// redirection leads to, is asked about with none of its locks held;
// Cancel exports nothing, Retry exports it all once the file is free.
TEST_F(SaveLocksTest, AnExportIntoTheOpenPairTakesItsFilesTogether)
{
    platform::setLockWaitMilliseconds(100);
    const char* const all[] = {"wincmd.ini", "wcx_ftp.ini", "red.ini"};
    for (const char* held : {"wcx_ftp.ini", "red.ini"}) {
        SCOPED_TRACE(held);
        load();
        editAcrossFiles();
        const auto pid = [&](const char* title) {
            return document.GetAttributeValue(
                document.Document().select_node((QStringLiteral("//category[@title='") + QLatin1String(title) +
                                                 QStringLiteral("']")).toUtf8().constData()).node(),
                QStringLiteral("pid"));
        };
        const std::vector<TransferNode> nodes{{pid("C"), true, -1}, {pid("SrvA"), true, -1}};
        const TransferOptions options{true, false, false};
        orvane::test::LockHolder other(hostPath(held));
        ASSERT_TRUE(other.holds());
        std::vector<QStringList> freeWhileAsked;
        ActingResponder script;
        script.onMessage = [&] {
            QStringList free;
            for (const char* name : all)
                if (std::strcmp(name, held) != 0 && orvane::test::LockHolder(hostPath(name)).holds())
                    free << QString::fromLatin1(name);
            freeWhileAsked.push_back(free);
        };
        const QString asked = QStringLiteral("C:\\TC\\") + QString::fromLatin1(held);
        script.expectMessage(asked, Answer::Cancel);
        const platform::Result<> cancelled = states.Export(nodes, pair(), options);
        ASSERT_FALSE(cancelled);
        EXPECT_TRUE(cancelled.error().isEmpty()) << cancelled.error().toStdString();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bytes("wincmd.ini"), kWincmd);
        EXPECT_EQ(bytes("wcx_ftp.ini"), kWcxftp);
        EXPECT_FALSE(QFile::exists(hostPath("red.ini")));
        EXPECT_EQ(states.ChangedKeys().size(), 3u);

        script.onMessage = [&] { other.letGo(); };
        script.expectMessage(asked, Answer::Retry);
        ASSERT_TRUE(states.Export(nodes, pair(), options));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(freeWhileAsked, (std::vector<QStringList>{{QStringLiteral("wincmd.ini"), QString::fromLatin1(
                                                                 std::strcmp(held, "red.ini") == 0 ? "wcx_ftp.ini" : "red.ini")}}));
        EXPECT_EQ(bytes("wincmd.ini"), QByteArray("[S]\r\nA=1\r\nRedirectSection=red.ini\r\n[SearchText]\r\n0=old\r\n"));
        EXPECT_EQ(bytes("red.ini"), QByteArray("[S]\r\nA=9\r\n"));
        EXPECT_EQ(bytes("wcx_ftp.ini"),
                  QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n[OldConnections]\r\n0=ftp://one\r\n"));
    }
}

// Every question of a save across both files comes before any file is
// written: Cancel at any of them leaves both files byte for byte as the
// other program left them, and the keys changed.
TEST_F(SaveLocksTest, CancelAtAnyFilesQuestionWritesNoFile)
{
    struct Case {
        const char* what;
        QByteArray wincmd, wcxftp;          // as the other program leaves them
        std::vector<ClashAnswer> answers;   // in the order asked; the last one cancels
        QStringList files;                  // the file each question names
        bool redirect = false;              // the save changes the redirection key too
    };
    const QByteArray theirWincmd = "[S]\r\nA=7\r\n[SearchText]\r\n0=old\r\n";
    const QByteArray theirWcxftp = "[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=z\r\n[OldConnections]\r\n0=ftp://one\r\n";
    const Case cases[] = {
        {"a clash in each file: one question", theirWincmd, theirWcxftp, {ClashAnswer::Cancel}, {"C:\\TC\\wincmd.ini"}},
        {"wincmd.ini emptied: Cancel there", "", theirWcxftp, {ClashAnswer::Cancel}, {"C:\\TC\\wincmd.ini"}},
        {"wincmd.ini emptied: OK there, Cancel at the clash of wcx_ftp.ini", "", theirWcxftp,
         {ClashAnswer::Overwrite, ClashAnswer::Cancel}, {"C:\\TC\\wincmd.ini", "C:\\TC\\wcx_ftp.ini"}},
        {"wcx_ftp.ini emptied, a clash in wincmd.ini", theirWincmd, "",
         {ClashAnswer::Overwrite, ClashAnswer::Cancel}, {"C:\\TC\\wcx_ftp.ini", "C:\\TC\\wincmd.ini"}},
        {"the redirection key changed there too", "[S]\r\nA=1\r\nRedirectSection=other.ini\r\n[SearchText]\r\n0=old\r\n",
         theirWcxftp, {ClashAnswer::Cancel}, {"C:\\TC\\wincmd.ini"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        if (c.redirect)
            states.SetValue(key("RedirectSection"), QStringLiteral("red.ini"));
        states.SetValue(key("A"), QStringLiteral("9"));
        states.SetValue(host(), QStringLiteral("b"));
        const std::size_t edited = states.ChangedKeys().size();
        put(QStringLiteral("TC\\wincmd.ini"), c.wincmd);
        put(QStringLiteral("TC\\wcx_ftp.ini"), c.wcxftp);
        QStringList asked;
        states.SetClashQuestion([&](const SectionClash& clash) {
            asked << clash.File;
            return asked.size() <= qsizetype(c.answers.size()) ? c.answers[std::size_t(asked.size() - 1)]
                                                              : ClashAnswer::Cancel;
        });
        const platform::Result<> saved = states.SaveChangedKeys(pair());
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().isEmpty()) << saved.error().toStdString();
        EXPECT_EQ(asked, c.files);
        EXPECT_EQ(bytes("wincmd.ini"), c.wincmd);
        EXPECT_EQ(bytes("wcx_ftp.ini"), c.wcxftp);
        EXPECT_FALSE(QFile::exists(hostPath("red.ini")));
        EXPECT_EQ(states.ChangedKeys().size(), edited);
    }
}

// A file that fails while the save writes (after every question) stops it:
// the failure names the file written and the one not written, and the keys
// follow the files: those of the written file are saved, the others stay
// changed, so the window and the closing question name only what is left.
TEST_F(SaveLocksTest, AFailureWhileWritingNamesWhatWasWrittenAndWhatWasNot)
{
    load();
    states.SetValue(key("A"), QStringLiteral("9"));
    states.SetValue(host(), QStringLiteral("b"));
    // A read-only file is refused before any write; this one fails as it is replaced.
    platform::failNextAtomicWriteOf(hostPath("wincmd.ini"), platform::WriteStep::Rename);
    const platform::Result<> saved = states.SaveChangedKeys(pair());
    ASSERT_FALSE(saved);
    const QString why = saved.error();
    EXPECT_TRUE(why.contains(QStringLiteral("These files were written: C:\\TC\\wcx_ftp.ini."))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("were not written and are as they were: C:\\TC\\wincmd.ini.")))
        << why.toStdString();
    EXPECT_EQ(bytes("wincmd.ini"), kWincmd);
    EXPECT_EQ(bytes("wcx_ftp.ini"), QByteArray("[Connections]\r\n1=SrvA\r\n[SrvA]\r\nhost=b\r\n[OldConnections]\r\n0=ftp://one\r\n"));
    EXPECT_EQ(changed(key("A")), QStringLiteral("1"));
    EXPECT_EQ(changed(host()), QString());
    EXPECT_EQ(states.ChangedKeys().size(), 1u);

    // The next save writes what is left.
    ASSERT_TRUE(states.SaveChangedKeys(pair()));
    EXPECT_EQ(bytes("wincmd.ini"), QByteArray("[S]\r\nA=9\r\n[SearchText]\r\n0=old\r\n"));
    EXPECT_TRUE(states.ChangedKeys().empty());
}

} // namespace
