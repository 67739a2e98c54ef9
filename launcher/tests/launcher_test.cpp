#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

#include <unistd.h>

#include "common/cRegistry.h"
#include "launcher/Module1.h"
#include "launcher/frmMain.h"
#include "platform/core/paths.h"
#include "platform/icons/iconfile.h"
#include "platform/instance/instance.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/result.h"
#include "testsupport/sandbox.h"

using launcher::frmMain;
using platform::ui::Answer;

namespace {

// Ends in a backslash because the tests append file names to it directly.
const QString kFolder = QStringLiteral("C:\\Tools\\Suite\\");
// Waits end as soon as the editor has answered; the bound only has to hold on
// a slow, busy machine.
constexpr int kWaitMs = 30000;
// SetUp() stores IniFileName under this key; the test of the registry lookup deletes and rewrites
// it for each of its cases.
const QString kRegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common");

// One line of the fake editors' log.
struct Record {
    QString kind; // "start" or "activate"
    // Stays 0 when the log line has no readable number, which TearDown() and started() treat as no
    // process.
    qint64 pid = 0;
    // Empty for an "activate" line, which carries just the kind and the process id.
    QString program;
    QStringList args;
};

} // namespace

// The launcher in a sandbox: its folder is C:\Tools\Suite\ (a sandbox folder),
// holding fake editors under the editors' names.
class Launcher : public orvane::test::SandboxTest {
protected:
    // The order counts: the folder has to exist before links are put into it, and drive C has to
    // be mapped before a C: path can lead into the sandbox.
    void SetUp() override
    {
        // Creating Other also creates c/Tools/Suite above it, which QFile::link() would not do by
        // itself.
        QDir().mkpath(host(QStringLiteral("Other")));
        sandbox.mapDrive('C', sandbox.path(QStringLiteral("c")));
        // This is process-wide state rather than part of the fixture, so TearDown() sets it back
        // to empty.
        launcher::SetProgramFolder(kFolder);
        // The suite settings file beside the launcher, as a stored value keeps it.
        ASSERT_TRUE(cRegistry().WriteValue(kRegistryKey, QStringLiteral("IniFileName"),
                                           QStringLiteral(".\\orvane tc editors.ini"), 1));
        // The editors read this variable in their own process, so it must be in the environment
        // before the first one is started.
        qputenv("ORVANE_FAKE_EDITOR_LOG", sandbox.path(QStringLiteral("editors.log")).toLocal8Bit());
        // The six names are links to one binary. It logs the file name it was called by, which is
        // how a test can tell Drusk from Qorrin.
        for (const char* name : {"Drusk", "Qorrin", "Velmot", "Wendry", "Tamrel", "Fennox"})
            ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_FAKE_EDITOR), host(QLatin1String(name))));
    }

    // Kills whatever the log says was started, since several tests close the window and leave
    // their editors running. The test for a positive id matters: kill() with 0 would signal the
    // test's own process group.
    void TearDown() override
    {
        for (const Record& r : records())
            if (r.kind == QLatin1String("start") && r.pid > 0)
                ::kill(pid_t(r.pid), SIGKILL);
        qunsetenv("ORVANE_FAKE_EDITOR_LOG");
        launcher::SetProgramFolder({});
    }

    // Host path of a file in the launcher's folder.
    QString host(const QString& name) const { return sandbox.path(QStringLiteral("c/Tools/Suite/") + name); }

    // May also be called while a window is open: AStartThatFailsClearsTheTaskId relies on the next
    // press seeing the new path.
    void writeSettings(const QByteArray& text)
    {
        sandbox.writeFile(QStringLiteral("c/Tools/Suite/orvane tc editors.ini"), text);
    }
    QString settings() const
    {
        return QString::fromUtf8(sandbox.readFile(QStringLiteral("c/Tools/Suite/orvane tc editors.ini")));
    }

    // Runs Form_Load() before the window is shown. Settings that a test wants read at load must be
    // written before this call. The caller owns the window and closes it itself, unlike one made
    // by launcher::Main(), which deletes itself on closing.
    std::unique_ptr<frmMain> load()
    {
        auto form = std::make_unique<frmMain>();
        EXPECT_TRUE(form->Form_Load());
        form->show();
        return form;
    }

    // Reads the log anew on each call, so a wait loop built on it sees lines that other processes
    // have added meanwhile.
    QList<Record> records() const
    {
        QList<Record> out;
        const QString text = QString::fromUtf8(sandbox.readFile(QStringLiteral("editors.log")));
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // value() and mid() tolerate short lines. "start, 412, Qorrin, /s" gives the args
            // {"/s"}; "activate, 412" gives an empty program and no args.
            const QStringList f = line.split(QLatin1Char('\t'));
            out.append({f.value(0), f.value(1).toLongLong(), f.value(2), f.mid(3)});
        }
        return out;
    }
    // Counts the lines of one kind; a pid of 0 means those of any process.
    int count(const QString& kind, qint64 pid = 0) const
    {
        int n = 0;
        for (const Record& r : records())
            n += r.kind == kind && (pid == 0 || r.pid == pid);
        return n;
    }
    // The start record of that process, once it has started.
    std::optional<Record> started(qint64 pid)
    {
        // Stays empty if the wait runs out, so the caller's ASSERT_TRUE on the result reports an
        // editor that never came up.
        std::optional<Record> found;
        (void)QTest::qWaitFor([&] {
            for (const Record& r : records())
                if (pid > 0 && r.kind == QLatin1String("start") && r.pid == pid)
                    found = r;
            // An id of 0 ends the wait at once, so a press that started nothing fails its test
            // without sitting out the full 30 seconds.
            return pid <= 0 || found.has_value();
        }, kWaitMs);
        return found;
    }
    // Waits for at least that many requests. A test that must rule out extra ones checks count()
    // as well.
    bool activated(qint64 pid, int times)
    {
        return QTest::qWaitFor([&] { return count(QStringLiteral("activate"), pid) >= times; }, kWaitMs);
    }
    // Ends an editor and waits until it is gone (a zombie counts as gone).
    static void end(qint64 pid)
    {
        // Cases in which nothing was started pass 0 here, and kill() must not be called with that.
        if (pid <= 0)
            return;
        ::kill(pid_t(pid), SIGKILL);
        (void)QTest::qWaitFor([&] {
            // Reads the process state from Linux's /proc. A killed child stays there as a zombie
            // until its parent collects it, so waiting for the entry to vanish could take the
            // whole time limit.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray s = stat.readAll();
            // The program name stands in parentheses and may itself contain spaces or a ")", so
            // the last ")" is the one to count from. In "412 (Qorrin) Z 1" the state letter is two
            // characters after it.
            const qsizetype close = s.lastIndexOf(')');
            return close >= 0 && s.mid(close + 2, 1) == "Z";
        }, kWaitMs);
    }

    // Any dialog a test does not expect fails it instead of waiting.
    platform::ui::ScriptedResponder script;
};

// Gives each case a new window, so no task id is carried over from the case before, and finds the
// editor's log record through the id kept for the matching button.
TEST_F(Launcher, EachKeyStartsItsEditorWithItsSwitch)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* button;
        const char* program;
        QStringList args;
        bool toControl = false; // sent to a toolbar button instead of the window
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;
    // Shift alone turns /s, /d and /e into /so, /do and /eo. Shift together with Ctrl on S, or
    // with Alt on D, gives the plain switch again. The editors without a switch start the same way
    // with Shift.
    const QList<Case> cases = {
        {Qt::Key_M, none, "main", "Drusk", {}},
        {Qt::Key_M, shift, "main", "Drusk", {}},
        {Qt::Key_S, none, "start", "Qorrin", {"/s"}},
        {Qt::Key_S, shift, "start", "Qorrin", {"/so"}},
        {Qt::Key_S, ctrl, "start", "Qorrin", {"/s"}},
        {Qt::Key_S, shift | ctrl, "start", "Qorrin", {"/s"}},
        {Qt::Key_D, none, "directory", "Qorrin", {"/d"}},
        {Qt::Key_D, shift, "directory", "Qorrin", {"/do"}},
        {Qt::Key_D, alt, "directory", "Qorrin", {"/d"}},
        {Qt::Key_D, shift | alt, "directory", "Qorrin", {"/d"}},
        {Qt::Key_E, none, "extended", "Qorrin", {"/e"}},
        {Qt::Key_E, shift, "extended", "Qorrin", {"/eo"}},
        {Qt::Key_B, none, "velmot", "Velmot", {}},
        {Qt::Key_B, none, "velmot", "Velmot", {}, true},
        {Qt::Key_H, none, "history", "Wendry", {}},
        {Qt::Key_H, shift, "history", "Wendry", {}},
        {Qt::Key_C, none, "configuration", "Tamrel", {}},
        {Qt::Key_K, none, "hotkeys", "Fennox", {}},
        {Qt::Key_K, shift, "hotkeys", "Fennox", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QChar(c.key)).arg(int(c.modifiers)).arg(c.toControl).toStdString());
        // The log grows from case to case, so the check below is for one more start than before,
        // not for a fixed number.
        const int before = count(QStringLiteral("start"));
        auto form = load();
        // With toControl the key goes to the Drusk button's own widget and must still start
        // Velmot: a focused button may not swallow the window's keys.
        QWidget* target = c.toControl ? form->Toolbar1->button(QStringLiteral("main"))->widget() : form.get();
        QTest::keyClick(target, c.key, c.modifiers);
        const qint64 pid = form->TaskId(QLatin1String(c.button));
        const auto record = started(pid);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->program, QLatin1String(c.program));
        EXPECT_EQ(record->args, c.args);
        EXPECT_EQ(count(QStringLiteral("start")), before + 1);
        form->close();
        // Ended here so that the editors of nineteen cases do not pile up until TearDown().
        end(pid);
    }
}

// Uses one window for the whole list, so the eight editors run side by side and their process ids
// can be compared at the end.
TEST_F(Launcher, EachButtonStartsItsEditorAndNeverAddsTheShiftForm)
{
    struct Case {
        const char* button;
        const char* program;
        QStringList args;
    };
    const QList<Case> cases = {
        {"main", "Drusk", {}},        {"start", "Qorrin", {"/s"}},  {"directory", "Qorrin", {"/d"}},
        {"extended", "Qorrin", {"/e"}}, {"velmot", "Velmot", {}},   {"history", "Wendry", {}},
        {"configuration", "Tamrel", {}}, {"hotkeys", "Fennox", {}},
    };
    auto form = load();
    QSet<qint64> pids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Shift is held during the click, yet the args expected are the plain ones: /so, /do and
        // /eo belong to the keys.
        QTest::mouseClick(form->Toolbar1->button(QLatin1String(c.button))->widget(), Qt::LeftButton, Qt::ShiftModifier);
        const qint64 pid = form->TaskId(QLatin1String(c.button));
        const auto record = started(pid);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->program, QLatin1String(c.program));
        EXPECT_EQ(record->args, c.args);
        pids.insert(pid);
    }
    // Qorrin's three modes run as three processes.
    EXPECT_EQ(pids.size(), cases.size());
    form->close();
}

// Follows one button through start, bring forward, close and start again, with a second Qorrin
// mode in between to show that the modes do not share a process.
TEST_F(Launcher, ASecondPressBringsTheRunningEditorForwardAndAClosedOneIsStartedAgain)
{
    auto form = load();
    QTest::keyClick(form.get(), Qt::Key_S);
    const qint64 first = form->TaskId(QStringLiteral("start"));
    // Waiting here makes the next press meet an editor that is already up. The test after this one
    // covers the press that comes too early.
    ASSERT_TRUE(started(first));

    QTest::keyClick(form.get(), Qt::Key_S);
    EXPECT_EQ(form->TaskId(QStringLiteral("start")), first);
    EXPECT_TRUE(activated(first, 1));
    // Another mode is another process.
    QTest::keyClick(form.get(), Qt::Key_D);
    const qint64 directory = form->TaskId(QStringLiteral("directory"));
    ASSERT_TRUE(started(directory));
    EXPECT_NE(directory, first);
    // Two starts after three presses: the second S press led to an activation instead.
    EXPECT_EQ(count(QStringLiteral("start")), 2);

    // The user closes the first one; the next press starts a new copy.
    end(first);
    // The window still holds the id of the ended process at this point, so the press has to notice
    // that the process is gone before it can start another.
    QTest::keyClick(form.get(), Qt::Key_S);
    const qint64 again = form->TaskId(QStringLiteral("start"));
    EXPECT_NE(again, first);
    const auto record = started(again);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, QStringList{QStringLiteral("/s")});
    // Still 1, so the press after the editor ended was not counted as a request to the old
    // process.
    EXPECT_EQ(count(QStringLiteral("activate"), first), 1);
    form->close();
}

TEST_F(Launcher, PressedAgainWhileItStartsUpTheEditorIsBroughtForwardNotStartedTwice)
{
    auto form = load();
    QTest::keyClick(form.get(), Qt::Key_E);
    // Follows without a wait, so the editor will usually not be listening yet. The request must
    // not be lost, and must not lead to a second start.
    QTest::keyClick(form.get(), Qt::Key_E);
    const qint64 pid = form->TaskId(QStringLiteral("extended"));
    ASSERT_TRUE(started(pid));
    EXPECT_TRUE(activated(pid, 1));
    EXPECT_EQ(form->TaskId(QStringLiteral("extended")), pid);
    EXPECT_EQ(count(QStringLiteral("start")), 1);
    form->close();
}

// Checks the question for a missing program from end to end: what the dialog is given, what is
// stored for each UnExpandPaths value, and that the stored path is then used without asking again.
TEST_F(Launcher, AMissingProgramIsAskedForAndTheChoiceRemembered)
{
    struct Case {
        const char* unExpandPaths;
        QString chosen;
        QString stored;
    };
    // Written in capitals on purpose. The launcher's folder is recognised whatever its case, and
    // the rest is kept as typed: C:\TOOLS\SUITE\Other\Drusk2 becomes kelvaro:\Other\Drusk2.
    const QString chosen = QStringLiteral("C:\\TOOLS\\SUITE\\Other\\Drusk2");
    const QList<Case> cases = {
        {"3", chosen, QStringLiteral("kelvaro:\\Other\\Drusk2")},
        {"2", chosen, chosen},
        // A dialog that answers with the file system's own path.
        {"3", sandbox.path(QStringLiteral("c/Tools/Suite/Other/Drusk2")), QStringLiteral("kelvaro:\\Other\\Drusk2")},
    };
    // With the link gone there is no Drusk beside the launcher, so the press has to ask.
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("Drusk"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_FAKE_EDITOR), host(QStringLiteral("Other/Drusk2"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unExpandPaths);
        // Starting from a new settings file also drops the DruskPath stored by the case before,
        // which would otherwise answer the question.
        writeSettings("[Common]\r\nUnExpandPaths=" + QByteArray(c.unExpandPaths) + "\r\n");
        auto form = load();
        // Queued first because the dialog is opened and answered inside the keyClick() below.
        script.expectOpen(c.chosen, QStringLiteral("Open"));
        QTest::keyClick(form.get(), Qt::Key_M);
        ASSERT_EQ(script.pending(), 0);
        // The responder keeps the requests of earlier cases too, so the last one belongs to this
        // press.
        const platform::ui::FileRequest& asked = script.files().back();
        // The folder is handed to the dialog without the trailing backslash that kFolder has.
        EXPECT_EQ(asked.initialFolder, QStringLiteral("C:\\Tools\\Suite"));
        EXPECT_EQ(asked.filter, QStringLiteral("All Files (*.*)|*.*|Programs (*.EXE;*.COM;*.BAT;*.PIF)|*.EXE;*.COM;*.BAT;*.PIF"));
        EXPECT_TRUE(asked.fileMustExist);
        EXPECT_TRUE(asked.fileName.isEmpty());
        // Stored on disk at once, and the chosen program runs.
        EXPECT_TRUE(settings().contains(QStringLiteral("\r\nDruskPath=") + c.stored + QStringLiteral("\r\n")))
            << settings().toStdString();
        const qint64 pid = form->TaskId(QStringLiteral("main"));
        const auto record = started(pid);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->program, QStringLiteral("Drusk2"));
        // The stored path finds it the next time.
        QTest::keyClick(form.get(), Qt::Key_M);
        // A second question would fail the test as an unexpected dialog, so reaching the running
        // editor shows that the stored path was resolved.
        EXPECT_TRUE(activated(pid, 1));
        form->close();
        end(pid);
    }
}

// Covers cancelling in two situations: with no editor running, where the task id stays 0, and with
// one running, where its id has to survive.
TEST_F(Launcher, CancellingTheQuestionStartsNothing)
{
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("Wendry"))));
    auto form = load();
    // nullopt stands for a dialog closed without a choice.
    script.expectOpen(std::nullopt);
    QTest::keyClick(form.get(), Qt::Key_H);
    EXPECT_EQ(form->TaskId(QStringLiteral("history")), 0);

    // A running editor whose program has gone since keeps its task id.
    QTest::keyClick(form.get(), Qt::Key_K);
    const qint64 pid = form->TaskId(QStringLiteral("hotkeys"));
    ASSERT_TRUE(started(pid));
    // Removing the link does not disturb the process already running from it.
    ASSERT_TRUE(QFile::remove(host(QStringLiteral("Fennox"))));
    script.expectOpen(std::nullopt);
    QTest::keyClick(form.get(), Qt::Key_K);
    EXPECT_EQ(form->TaskId(QStringLiteral("hotkeys")), pid);

    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("start")), 1);
    // No activation even though Fennox is running: the program file is looked for first, and
    // cancelling ends the press there.
    EXPECT_EQ(count(QStringLiteral("activate")), 0);
    form->close();
    // A cancelled question must not leave an empty or partial path entry behind, which the next
    // press would read.
    EXPECT_FALSE(settings().contains(QStringLiteral("Path=")));
}

// Replaces the stored program of an ended editor by a text file. The file exists, so no question
// is asked, and the failure comes from the start itself.
TEST_F(Launcher, AStartThatFailsClearsTheTaskId)
{
    // A file that is there but cannot be started.
    sandbox.writeFile(QStringLiteral("c/Tools/Suite/notes.txt"), "not a program\n");
    auto form = load();
    QTest::keyClick(form.get(), Qt::Key_K);
    const qint64 pid = form->TaskId(QStringLiteral("hotkeys"));
    ASSERT_TRUE(started(pid));

    // The editor is closed and its stored program is no program any more.
    end(pid);
    // Written while the window is open; the press below already uses it, so the stored path is
    // read at each press and not just at load.
    writeSettings("[OrvaneTCEditors]\r\nFennoxPath=kelvaro:\\notes.txt\r\n");
    QTest::keyClick(form.get(), Qt::Key_K);
    // The id of the ended editor must not remain after the failed start, or a later press could
    // take it for a running one.
    EXPECT_EQ(form->TaskId(QStringLiteral("hotkeys")), 0);
    // Once more, now starting from an id of 0, to show that the failure repeats cleanly and leaves
    // 0 again.
    QTest::keyClick(form.get(), Qt::Key_K);
    EXPECT_EQ(form->TaskId(QStringLiteral("hotkeys")), 0);
    EXPECT_EQ(count(QStringLiteral("start")), 1);
    form->close();
}

// Tamrel lies in the launcher's folder in each case, so the question in the two failing ones also
// shows that a stored path leading nowhere is not quietly replaced by the program of the usual
// name.
TEST_F(Launcher, OnlyALowerCaseProgramPrefixNamesTheLaunchersFolder)
{
    struct Case {
        const char* stored;
        bool starts;
    };
    const QList<Case> cases = {
        {"kelvaro:\\Tamrel", true},
        {"KELVARO:\\Tamrel", false},
        {"Kelvaro:\\Tamrel", false},
        {"%TEST_SUITE_DIR%\\Tamrel", true},
    };
    qputenv("TEST_SUITE_DIR", "C:\\Tools\\Suite");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeSettings("[OrvaneTCEditors]\r\nTamrelPath=" + QByteArray(c.stored) + "\r\n");
        auto form = load();
        // KELVARO: and Kelvaro: are not replaced, so no file is found and the launcher asks;
        // cancelling leaves the id at 0.
        if (!c.starts)
            script.expectOpen(std::nullopt);
        QTest::keyClick(form.get(), Qt::Key_C);
        const qint64 pid = form->TaskId(QStringLiteral("configuration"));
        EXPECT_EQ(pid != 0, c.starts);
        if (c.starts) {
            EXPECT_TRUE(started(pid));
        }
        EXPECT_EQ(script.pending(), 0);
        form->close();
        end(pid);
    }
    // Environment variables belong to the process, so this one would still be set for the tests
    // that follow.
    qunsetenv("TEST_SUITE_DIR");
}

// Calls the path functions directly, without starting anything, first from stored to full form and
// then back.
TEST_F(Launcher, StoredPathsAreExpandedAndUnexpanded)
{
    // No drive D is mapped in the sandbox: expanding works on the text and does not need the
    // target to exist.
    qputenv("TEST_SUITE_DIR", "D:\\Elsewhere");
    auto form = load();
    struct Expand {
        QString stored, expanded;
    };
    // Variable names match in any case, the kelvaro: prefix does not, and an unknown variable is
    // left standing as it was written.
    const QList<Expand> expands = {
        {QString(), QString()},
        {QStringLiteral("kelvaro:\\Drusk"), QStringLiteral("C:\\Tools\\Suite\\Drusk")},
        {QStringLiteral("KELVARO:\\Drusk"), QStringLiteral("KELVARO:\\Drusk")},
        {QStringLiteral("%test_suite_dir%\\Drusk"), QStringLiteral("D:\\Elsewhere\\Drusk")},
        // The launcher knows no host-folder prefix of its own.
        {QStringLiteral("%Commander_Path%\\Drusk"), QStringLiteral("%Commander_Path%\\Drusk")},
    };
    for (const Expand& e : expands)
        EXPECT_EQ(form->ExpandPath(e.stored), e.expanded) << e.stored.toStdString();
    form->close();
    qunsetenv("TEST_SUITE_DIR");

    struct Flags {
        const char* setting; // nullptr: not set
        int flags;
        QString unexpanded;
    };
    const QString path = QStringLiteral("c:\\TOOLS\\suite\\Sub\\Drusk");
    // The folder is replaced with 1 and 3 but not with 2, so the lowest bit decides it. Without a
    // setting the value is 3, 7 is reported as 3, and text that is no number counts as 0.
    const QList<Flags> cases = {
        {nullptr, 3, QStringLiteral("kelvaro:\\Sub\\Drusk")},
        {"3", 3, QStringLiteral("kelvaro:\\Sub\\Drusk")},
        {"1", 1, QStringLiteral("kelvaro:\\Sub\\Drusk")},
        {"2", 2, path},
        {"7", 3, QStringLiteral("kelvaro:\\Sub\\Drusk")},
        {"no number", 0, path},
    };
    for (const Flags& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        writeSettings(c.setting ? "[Common]\r\nUnExpandPaths=" + QByteArray(c.setting) + "\r\n" : QByteArray());
        auto f = load();
        EXPECT_EQ(f->UnExpandPaths(), c.flags);
        EXPECT_EQ(f->UnExpandPath(path), c.unexpanded);
        // Differs from the launcher's folder in the drive letter alone, which is enough to keep it
        // unchanged.
        EXPECT_EQ(f->UnExpandPath(QStringLiteral("D:\\Tools\\Suite\\Drusk")), QStringLiteral("D:\\Tools\\Suite\\Drusk"));
        // The marker for a value that was not found must pass through unaltered, or comparing
        // against it later would fail.
        EXPECT_EQ(f->UnExpandPath(f->DataNotFoundString), f->DataNotFoundString);
        f->close();
    }
}

// Uses a window without Form_Load(), since finding the settings file needs no more than the marker
// string created first.
TEST_F(Launcher, TheSettingsFileIsFoundThroughTheRegistry)
{
    struct Case {
        // nullopt means that the value is absent, an empty string that it is there but empty. Both
        // lead to the config folder, but an empty value is left as it is in the registry.
        std::optional<QString> value;
        QString file;
    };
    qputenv("TEST_SUITE_DIR", "D:\\Settings");
    // Missing, the file lives in the user's config folder, never in the program's.
    const QString configFile =
        platform::toWindowsPath(sandbox.path(QStringLiteral("config/orvane-tc-editors/orvane tc editors.ini")));
    // Makes "a folder.ini" a folder, so the third case names something that exists but cannot be a
    // settings file and falls back to the config folder.
    sandbox.writeFile(QStringLiteral("c/Suite/a folder.ini/inside"), "x");
    // A blank after ".\" is dropped, whereas one before it stops the value from being taken as
    // relative, and it is then used as written.
    const QList<Case> cases = {
        {std::nullopt, configFile},
        {QStringLiteral(".\\orvane tc editors.ini"), kFolder + QStringLiteral("orvane tc editors.ini")},
        {QStringLiteral("C:\\Suite\\A Folder.ini"), configFile},
        {QStringLiteral(".\\ suite.ini"), kFolder + QStringLiteral("suite.ini")},
        {QStringLiteral(" .\\suite.ini"), QStringLiteral(" .\\suite.ini")},
        {QStringLiteral("%TEST_SUITE_DIR%\\suite.ini"), QStringLiteral("D:\\Settings\\suite.ini")},
        {QString(), configFile},
    };
    const cRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(absent)")).toStdString());
        (void)registry.Deletekey(kRegistryKey); // the previous case's key, if any
        if (c.value) {
            ASSERT_TRUE(registry.WriteValue(kRegistryKey, QStringLiteral("IniFileName"), *c.value, 1));
        }
        frmMain form;
        const QDateTime before = QDateTime::currentDateTime();
        form.CreateDataNotFoundString();
        EXPECT_EQ(form.SettingsFile(), c.file);
        EXPECT_EQ(form.ProgramFolder(), kFolder);
        // Six capitals, the date and time, six small letters.
        const auto m = QRegularExpression(QStringLiteral("^[A-Z]{6}(\\d{14})[a-z]{6}$")).match(form.DataNotFoundString);
        ASSERT_TRUE(m.hasMatch()) << form.DataNotFoundString.toStdString();
        const QDateTime made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
        // The marker holds whole seconds, so it can lie slightly before the time taken above; two
        // seconds also allow for a slow step between.
        EXPECT_LE(std::abs(made.secsTo(before)), 2);
        // Absent, the value is written for the next time.
        EXPECT_EQ(registry.ReadValue(kRegistryKey, QStringLiteral("IniFileName")).toString(),
                  c.value.value_or(configFile));
    }
    qunsetenv("TEST_SUITE_DIR");
}

TEST_F(Launcher, TooltipsComeFromTheLanguageFileOrTheBuiltInTexts)
{
    // In button order, then the always-on-top button.
    QStringList expected = {
        QStringLiteral("Run Drusk (M)"),     QStringLiteral("Run Qorrin (S)"),   QStringLiteral("Run Pashko (D)"),
        QStringLiteral("Run Lumbrel (E)"),   QStringLiteral("Run Velmot (B)"),   QStringLiteral("Run Wendry (H)"),
        QStringLiteral("Run Tamrel (C)"),    QStringLiteral("Run Fennox (K)"),   QStringLiteral("Always on top (A)"),
    };
    // Buttons count from 1, and separators are skipped because they have no entry in the expected
    // list. The always-on-top button sits on the second toolbar and is added last.
    auto tooltips = [](frmMain& f) {
        QStringList out;
        for (int i = 1; i <= f.Toolbar1->count(); ++i)
            if (f.Toolbar1->button(i)->style() != platform::ui::ButtonStyle::Separator)
                out << f.Toolbar1->button(i)->toolTipText();
        out << f.Toolbar2->button(QStringLiteral("top"))->toolTipText();
        return out;
    };
    // No language file set, and a set one that is missing.
    for (const QByteArray& setting : {QByteArray(), QByteArray("[Common]\r\nLanguageFile=kelvaro:\\none.lng\r\n")}) {
        writeSettings(setting);
        auto form = load();
        EXPECT_EQ(tooltips(*form), expected);
        form->close();
    }

    // 3301 is empty and 3302 is /e; both keep the built-in text, as do the ids not listed. The
    // doubled backslashes put a plain backslash and a letter into the file, not a line end or a
    // tab.
    sandbox.writeFile(QStringLiteral("c/Tools/Suite/Language/test.lng"),
                      "[UserLanguage]\r\n3301=\r\n3302=/e\r\n3303=Pashko starten\\njetzt\r\n3308=Oben\\tbleiben\r\n");
    writeSettings("[Common]\r\nLanguageFile=kelvaro:\\Language\\test.lng\r\n");
    auto form = load();
    EXPECT_EQ(form->LanguageFile(), kFolder + QStringLiteral("Language\\test.lng"));
    // The file supplies the words alone; the launcher adds the key in parentheses.
    expected[2] = QStringLiteral("Pashko starten\\njetzt (D)"); // no line-end conversion
    expected[8] = QStringLiteral("Oben\\tbleiben (A)");
    EXPECT_EQ(tooltips(*form), expected);
    form->close();
}

TEST_F(Launcher, AlwaysOnTopFollowsTheSettingTheKeyAndTheButtonAndIsStored)
{
    struct Case {
        const char* setting; // nullptr: not set
        bool onTop;
    };
    // Without a setting the window is on top. Once the setting is there, "1" alone turns it on; an
    // empty value and "2" count as off.
    const QList<Case> cases = {{nullptr, true}, {"1", true}, {"0", false}, {"", false}, {"2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        writeSettings(c.setting ? "[OrvaneTCEditors]\r\nAlwaysOnTop=" + QByteArray(c.setting) + "\r\n" : QByteArray());
        auto form = load();
        const platform::ui::Button top = form->Toolbar2->button(QStringLiteral("top"));
        // The state shows in several places that have to change together: the button, the stored
        // number (-1 on, -2 off), the window flag and the picture (2 on, 1 off).
        auto expectState = [&](bool on) {
            EXPECT_EQ(top->value(), on);
            EXPECT_EQ(form->TopMostState(), on ? -1 : -2);
            EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
            EXPECT_EQ(top->image().toInt(), on ? 2 : 1);
            // Qt hides a window when its flags are changed, so it has to be shown again after each
            // switch.
            EXPECT_TRUE(form->isVisible());
        };
        expectState(c.onTop);
        QTest::keyClick(form.get(), Qt::Key_A);
        expectState(!c.onTop);
        QTest::mouseClick(top->widget(), Qt::LeftButton);
        expectState(c.onTop);
        // Three switches in total (key, button, Shift with the key), so the window ends in the
        // opposite state: started on, it goes off, on, off and stores 0.
        QTest::keyClick(form.get(), Qt::Key_A, Qt::ShiftModifier);
        expectState(!c.onTop);
        form->close();
        EXPECT_TRUE(settings().contains(c.onTop ? QStringLiteral("AlwaysOnTop=0\r\n") : QStringLiteral("AlwaysOnTop=1\r\n")))
            << settings().toStdString();
    }
    // A, with or without Shift, must not start an editor.
    EXPECT_EQ(count(QStringLiteral("start")), 0);
}

// The launcher writes its section into the suite settings file: a save of
// that file cut off (written in place, the file having a second name) is
// told of before the launcher reads it, and put back on request.
TEST_F(Launcher, ACutOffSaveOfTheSettingsFileIsToldOfBeforeItIsRead)
{
    // The complete text has AlwaysOnTop=0 and the interrupted save has 1, so the state of the
    // window later tells which of the two was read.
    const QByteArray whole = "[Common]\r\nUnExpandPaths=3\r\n[OrvaneTCEditors]\r\nAlwaysOnTop=0\r\n";
    writeSettings(whole);
    const QString file = host(QStringLiteral("orvane tc editors.ini"));
    // A hard link gives the file its second name; link() returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(host(QStringLiteral("second.ini"))).constData()), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(platform::WriteStep::Rename, file, "[OrvaneTCEditors]\r\nAlwaysOnTop=1\r\n"));
    // Yes asks for the earlier content to be put back.
    script.expectMessage(QStringLiteral("The last save of \"C:\\Tools\\Suite\\orvane tc editors.ini\" was cut off"),
                         Answer::Yes);
    auto form = load();
    EXPECT_EQ(script.pending(), 0);
    // -2 is the off state from the complete text, so the file was put back before the settings
    // were read.
    EXPECT_EQ(form->TopMostState(), -2);
    form->close();
    EXPECT_TRUE(settings().contains(QStringLiteral("AlwaysOnTop=0\r\n"))) << settings().toStdString();
    // Hidden files are listed too, so a backup left under a dotted name would also be found.
    EXPECT_EQ(QDir(host({})).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".bak-")), QStringList());
}

// Loads positions from the settings file first, then moves a window and follows its position
// through a save and a new load.
TEST_F(Launcher, TheWindowPositionDropsItsAppendedDigit)
{
    struct Case {
        const char* setting; // nullptr: not set
        double top, left;
    };
    // The value is top, then left, and each loses its last digit: "41508,40003" gives 4150 and
    // 4000. A missing left gives 0. In the last case -21474836490 becomes -2147483649, one below
    // the smallest 32-bit number, and then the valid top is given up as well.
    const QList<Case> cases = {
        {nullptr, 4150, 4000},
        {"41508,40003", 4150, 4000},
        {"41500", 4150, 0},
        {"", 0, 0},
        {"-1505,3007", -150, 300},
        // Twips beyond 32 bits would wrap: the default place.
        {"99999999999999999990,3007", 4150, 4000},
        {"1505,-21474836490", 4150, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        writeSettings(c.setting ? "[OrvaneTCEditors]\r\nMainWindowPosition=" + QByteArray(c.setting) + "\r\n" : QByteArray());
        auto form = load();
        EXPECT_EQ(form->WindowTop(), c.top);
        EXPECT_EQ(form->WindowLeft(), c.left);
        const platform::ui::TwipsRect g = platform::ui::geometryTwips(form.get());
        // The window can stand on whole pixels only, so a position in twips may be off by up to
        // one pixel.
        EXPECT_NEAR(g.top, c.top, platform::ui::twipsPerPixelY());
        EXPECT_NEAR(g.left, c.left, platform::ui::twipsPerPixelX());
        // The frame is not known before the window is first shown.
        const int frame = form->frameGeometry().width() - form->width();
        EXPECT_NEAR(g.width, 5900 + platform::ui::pixelsToTwipsX(frame), platform::ui::twipsPerPixelX());
        EXPECT_EQ(form->height(), 40 + platform::ui::twipsToPixelsY(120));
        form->close();
    }

    // Stored at unload: whole twips, each with a digit 0 to 8 appended.
    writeSettings({});
    auto form = load();
    // Moved after loading and measured before close(), because closing is what writes the
    // position.
    form->move(100, 200);
    const platform::ui::TwipsRect g = platform::ui::geometryTwips(form.get());
    form->close();
    // The groups take as many digits as they can and leave the last one to [0-8], so 41508 is read
    // back as 4150.
    const auto m = QRegularExpression(QStringLiteral("MainWindowPosition=(-?\\d+)[0-8],(-?\\d+)[0-8]\r\n")).match(settings());
    ASSERT_TRUE(m.hasMatch()) << settings().toStdString();
    EXPECT_EQ(m.captured(1).toDouble(), g.top);
    EXPECT_EQ(m.captured(2).toDouble(), g.left);
    // A new window must come up at the same twips, which shows that the added digit does not shift
    // the position from one run to the next.
    auto again = load();
    EXPECT_EQ(again->WindowTop(), g.top);
    EXPECT_EQ(again->WindowLeft(), g.left);
    again->close();
}

// Calls launcher::Main() twice within one process. The first window holds the launcher's name
// until it is closed, so the second call has to report it and return null.
TEST_F(Launcher, ASecondLauncherFindsTheFirstAndEnds)
{
    frmMain* first = launcher::Main();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), launcher::AppTitle + QLatin1Char(' ') + launcher::GetAppVersion());
    // Becomes null by itself when the window is deleted, which a plain pointer could not show.
    QPointer<frmMain> watch = first;

    script.expectMessage(QStringLiteral("Already running!"), Answer::OK);
    EXPECT_EQ(launcher::Main(), nullptr);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].text, QStringLiteral("Already running!"));
    EXPECT_EQ(script.messages()[0].title, QStringLiteral("Orvane TC Editors"));
    EXPECT_EQ(script.messages()[0].buttons, platform::ui::Buttons::OK);
    // No second window.
    int launchers = 0;
    // Looks through the application's top-level windows, so a second launcher that was created but
    // never returned would be noticed too.
    for (QWidget* w : QApplication::topLevelWidgets())
        launchers += qobject_cast<frmMain*>(w) != nullptr;
    EXPECT_EQ(launchers, 1);

    // The first one is deleted on closing and frees its name.
    first->close();
    // No event loop is running here, so the deletion requested by closing has to be carried out by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Would be null, with an unexpected message, if the first window had not given up the name.
    frmMain* next = launcher::Main();
    ASSERT_NE(next, nullptr);
    next->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Launcher, ADamagedRegistryStoreIsToldOnceAtStart)
{
    const QString store = sandbox.writeFile(QStringLiteral("damaged/registry.reg"),
                                            "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=nonsense\r\n");
    // Set before launcher::Main(), so the damaged store is the one met during its start.
    qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(store));
    script.expectMessage(store, Answer::OK);
    frmMain* form = launcher::Main();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(script.pending(), 0);
    // One message for the whole start, however often the registry is read during it.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].text.contains(QStringLiteral("line 3"))) << script.messages()[0].text.toStdString();
    EXPECT_TRUE(script.messages()[0].text.contains(QStringLiteral("registry.reg.damaged-")));
    EXPECT_EQ(script.messages()[0].title, QStringLiteral("Orvane TC Editors"));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Launcher, TheWindowRendersOffscreen)
{
    auto form = load();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    // Toolbar2 sits beside Toolbar1 at the same height, at the right end, and
    // neither clips a button.
    EXPECT_EQ(form->Toolbar2->parentWidget(), form.get());
    EXPECT_EQ(form->Toolbar2->y(), form->Toolbar1->y());
    EXPECT_EQ(form->Toolbar2->height(), form->Toolbar1->height());
    // right() is the last column inside Toolbar1, so a greater x means that the two toolbars do
    // not overlap.
    EXPECT_GT(form->Toolbar2->x(), form->Toolbar1->geometry().right());
    EXPECT_LE(form->Toolbar2->geometry().right(), form->width());
    EXPECT_TRUE(form->Toolbar1->rect().contains(form->Toolbar1->button(QStringLiteral("hotkeys"))->rect()));
    EXPECT_TRUE(form->Toolbar2->rect().contains(form->Toolbar2->button(QStringLiteral("top"))->rect()));

    const QImage shot = form->grab().toImage();
    const QString file = sandbox.path(QStringLiteral("launcher.png"));
    // Saved and read back, so the colours counted below are those of a real picture file.
    ASSERT_TRUE(shot.save(file));
    const QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            colours.insert(saved.pixel(x, y));
    // A window that painted just its background would have very few colours; eight or more show
    // that the buttons were drawn.
    EXPECT_GE(colours.size(), 8);
    form->close();
}

TEST_F(Launcher, ToolbarPicturesComeFromTheSuitesIconLibraryWhenItIsThere)
{
    // Taken before the library is copied in, so this is the launcher's own picture, kept for the
    // comparison at the end.
    auto drawn = load();
    const QImage own = drawn->ImageList1->picture(1).toImage();
    drawn->close();

    const QString library = QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY);
    if (!QFile::exists(library))
        GTEST_SKIP() << "the icon library was not built";
    ASSERT_TRUE(QFile::copy(library, host(QStringLiteral("Orvane TC Editors.icl"))));
    platform::IconFile file;
    ASSERT_TRUE(file.open(kFolder + QStringLiteral("Orvane TC Editors.icl")));
    QIcon icon;
    ASSERT_TRUE(takeValue(file.icon(23), &icon));
    // Sends the expected icon through an ImageList as well, so both pictures are produced the same
    // way and can be compared pixel by pixel.
    platform::ui::ImageList reference(nullptr, 24);
    reference.add(QStringLiteral("main"), icon);

    auto form = load();
    EXPECT_EQ(form->ImageList1->count(), 8);
    EXPECT_EQ(form->ImageList2->count(), 2);
    EXPECT_EQ(form->ImageList1->picture(1).toImage(), reference.picture(1).toImage());
    // Without this check the test could pass with a library picture that looks just like the
    // built-in one.
    EXPECT_NE(form->ImageList1->picture(1).toImage(), own);
    form->close();
}
