// The README's direct-start forms, run as written: every backticked form of
// its table "The programs" (and every switch the table gives on its own,
// after its program's plain form) goes to a shell in a folder whose build/bin
// is the build's program folder, on a copy of the example host set up the way
// the run command sets it up, with an X server of the test's own. The main
// window of each must show, naming the file the form opens, with no message
// box beside it. The Wendry batch example below the table runs as written too.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/x11windows.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/sandbox.h"
#include "testsupport/xserver.h"

namespace {

using platform::host::x11::Display;
using platform::host::x11::TopLevel;

// Real programs starting up on a busy machine; waits end as soon as they hold.
constexpr int kWaitMs = 90000;

QString sourceTree()
{
    const QByteArray env = qgetenv("ORVANE_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(env);
}

QString readme()
{
    QFile file(sourceTree() + QStringLiteral("/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The command lines of the table: its build/bin forms as they stand, and each
// switch given alone ("/d", "/i=<wincmd.ini>") after the plain form of its row.
QStringList tableForms(const QString& text)
{
    const qsizetype start = text.indexOf(QStringLiteral("\n## The programs"));
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    const QStringList lines = text.mid(start, end - start).split(u'\n');
    static const QRegularExpression backticked(QStringLiteral("`([^`]+)`"));
    QStringList forms;
    for (const QString& line : lines) {
        if (!line.startsWith(u'|'))
            continue;
        const QStringList cells = line.split(u'|');
        if (cells.size() < 6)
            continue;
        QString plain;
        auto it = backticked.globalMatch(cells[4]);
        while (it.hasNext()) {
            const QString item = it.next().captured(1);
            if (item.startsWith(QLatin1String("build/bin/"))) {
                forms << item;
                if (plain.isEmpty())
                    plain = item.section(u' ', 0, 0);
            } else if (item.startsWith(u'/') && !plain.isEmpty()) {
                forms << plain + u' ' + item;
            }
        }
    }
    return forms;
}

// The example lines set in from the text below the table.
QStringList exampleLines(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QLatin1String("    build/bin/")))
            out << line.trimmed();
    return out;
}

QString windowsForm(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(u'/', u'\\');
}

QString shellQuoted(const QString& s)
{
    return u'\'' + QString(s).replace(u'\'', QLatin1String("'\\''")) + u'\'';
}

class ReadmeForms : public orvane::test::SandboxTest {
protected:
    void SetUp() override
    {
        if (!orvane::test::XServer::installed())
            GTEST_SKIP() << orvane::test::XServer::notInstalled;
        ASSERT_TRUE(m_x.start()) << m_x.error().toStdString();
        QString error;
        m_display = Display::open(m_x.display(), &error);
        ASSERT_TRUE(m_display) << error.toStdString();

        // As the run command leaves a machine without a host: the example's
        // copy in the data folder, named by COMMANDER_PATH and COMMANDER_INI,
        // and its FTP settings file chosen in the suite settings.
        m_host = QStringLiteral("data/orvane-tc-editors/example-host");
        orvane::test::copyExampleHost(sandbox, m_host);
        // The example names a main-menu file it does not carry.
        sandbox.writeFile(m_host + QStringLiteral("/Language/WCMD_ENG.MNU"),
                          "POPUP \"&Files\"\r\n    MENUITEM \"&Pack\", cm_PackFiles\r\nEND_POPUP\r\n");
        sandbox.writeFile(m_host + QStringLiteral("/menu file.mnu"),
                          "POPUP \"&Mine\"\r\n    MENUITEM \"&Edit\", cm_Edit\r\nEND_POPUP\r\n");
        sandbox.writeFile(m_host + QStringLiteral("/file.quib"),
                          "Script Main\r\nSet Wincmd.ini\\Configuration\\FromScript=1\r\n");
        // The full path in the title, so the title shows which file opened.
        sandbox.writeFile(QStringLiteral("config/orvane-tc-editors/orvane tc editors.ini"),
                          "[Common]\r\nUserDefinedWcxftp=" + windowsForm(hostFile(QStringLiteral("wcx_ftp.ini"))).toUtf8()
                              + "\r\nFullPathInTitleBar=1\r\n");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("COMMANDER_PATH"), windowsForm(sandbox.path(m_host)));
        m_env.insert(QStringLiteral("COMMANDER_INI"), windowsForm(hostFile(QStringLiteral("wincmd.ini"))));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("DISPLAY"), m_x.display());
        m_env.remove(QStringLiteral("ORVANE_DRIVE_MAP"));
        // The X keyboard library the xcb platform loads reads atom names past
        // their end; the sanitizers' strict string checks would stop every
        // program there. The last setting of a name counts.
        if (m_env.contains(QStringLiteral("ASAN_OPTIONS")))
            m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                         m_env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));

        // build/bin of the README, in a folder of the test's own.
        ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("suite/build"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_PROGRAM_FOLDER), sandbox.path(QStringLiteral("suite/build/bin"))));
    }
    void TearDown() override
    {
        for (auto& process : m_started) {
            process->kill();
            process->waitForFinished(kWaitMs);
        }
    }

    // What each form's window names: its program's title and the file it
    // opens (its full path, with FullPathInTitleBar).
    std::map<QString, QStringList> expectedTitles() const
    {
        const QString wincmd = windowsForm(hostFile(QStringLiteral("wincmd.ini")));
        const QString wcxftp = windowsForm(hostFile(QStringLiteral("wcx_ftp.ini")));
        // Neither the hidden mode box (/so) nor the data file (/df=) shows
        // from outside: those forms are held to their window and title.
        return {
            {QStringLiteral("build/bin/orvane-tc-editors"), {QStringLiteral("Orvane TC Editors")}},
            {QStringLiteral("build/bin/Drusk"),
             {QStringLiteral("Orvane TC Drusk"), windowsForm(hostFile(QStringLiteral("Language/WCMD_ENG.MNU")))}},
            {QStringLiteral("build/bin/Drusk \"menu file.mnu\""),
             {QStringLiteral("Orvane TC Drusk"), windowsForm(hostFile(QStringLiteral("menu file.mnu")))}},
            {QStringLiteral("build/bin/Qorrin /s"), {QStringLiteral("Orvane TC Qorrin"), wincmd}},
            {QStringLiteral("build/bin/Qorrin /d"), {QStringLiteral("Orvane TC Pashko"), wincmd}},
            // The user commands' title names the settings file too, not usercmd.ini.
            {QStringLiteral("build/bin/Qorrin /e"), {QStringLiteral("Orvane TC Lumbrel"), wincmd}},
            {QStringLiteral("build/bin/Qorrin /so"), {QStringLiteral("Orvane TC Qorrin"), wincmd}},
            {QStringLiteral("build/bin/Qorrin /i=<wincmd.ini>"), {QStringLiteral("Orvane TC Qorrin"), wincmd}},
            {QStringLiteral("build/bin/Velmot"),
             {QStringLiteral("Orvane TC Velmot"), windowsForm(hostFile(QStringLiteral("default.bar")))}},
            {QStringLiteral("build/bin/Velmot \"some.bar\""),
             {QStringLiteral("Orvane TC Velmot"), windowsForm(hostFile(QStringLiteral("tools.bar")))}},
            {QStringLiteral("build/bin/Fennox"), {QStringLiteral("Fennox"), wincmd}},
            {QStringLiteral("build/bin/Tamrel"), {QStringLiteral("Tamrel"), wincmd, wcxftp}},
            {QStringLiteral("build/bin/Tamrel /i=<wincmd.ini>"), {QStringLiteral("Tamrel"), wincmd, wcxftp}},
            {QStringLiteral("build/bin/Tamrel /f=<wcx_ftp.ini>"), {QStringLiteral("Tamrel"), wincmd, wcxftp}},
            {QStringLiteral("build/bin/Tamrel /df=<data file>"), {QStringLiteral("Tamrel"), wincmd, wcxftp}},
            {QStringLiteral("build/bin/Wendry"), {QStringLiteral("Orvane TC Wendry"), wincmd, wcxftp}},
        };
    }

    QString hostFile(const QString& name) const { return sandbox.path(m_host + u'/' + name); }

    // The form with its placeholders and example file names made real files.
    QString commandLine(QString form) const
    {
        const std::pair<QString, QString> files[] = {
            {QStringLiteral("<wincmd.ini>"), shellQuoted(hostFile(QStringLiteral("wincmd.ini")))},
            {QStringLiteral("<wcx_ftp.ini>"), shellQuoted(hostFile(QStringLiteral("wcx_ftp.ini")))},
            {QStringLiteral("<data file>"),
             shellQuoted(QStringLiteral(ORVANE_PROGRAM_FOLDER) + QStringLiteral("/data files/English.vorq"))},
            {QStringLiteral("\"menu file.mnu\""), shellQuoted(hostFile(QStringLiteral("menu file.mnu")))},
            {QStringLiteral("\"some.bar\""), shellQuoted(hostFile(QStringLiteral("tools.bar")))},
            {QStringLiteral("\"file.quib\""), shellQuoted(hostFile(QStringLiteral("file.quib")))},
        };
        for (const auto& [placeholder, file] : files)
            form.replace(placeholder, file);
        return form;
    }

    QProcess* start(const QString& form)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(sandbox.path(QStringLiteral("suite")));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("exec ") + commandLine(form)});
        EXPECT_TRUE(process->waitForStarted(kWaitMs)) << process->errorString().toStdString();
        m_started.push_back(std::move(process));
        return m_started.back().get();
    }

    QList<TopLevel> windowsOf(qint64 pid)
    {
        QList<TopLevel> out;
        for (const TopLevel& w : m_display->topLevels())
            if (w.pid == pid && w.viewable)
                out << w;
        return out;
    }
    static QString describe(const QList<TopLevel>& windows)
    {
        QStringList titles;
        for (const TopLevel& w : windows)
            titles << u'"' + w.title + u'"' + (w.transient ? QStringLiteral(" (transient)") : QString());
        return titles.isEmpty() ? QStringLiteral("no window") : titles.join(QStringLiteral(", "));
    }

    // Waits for the process's main window whose title holds every text given.
    ::testing::AssertionResult mainWindowShows(QProcess* process, const QStringList& title)
    {
        const qint64 pid = process->processId();
        const auto matches = [&](const TopLevel& w) {
            for (const QString& part : title)
                if (!w.title.contains(part))
                    return false;
            return !w.transient;
        };
        QList<TopLevel> seen;
        const bool shown = QTest::qWaitFor(
            [&] {
                seen = windowsOf(pid);
                return process->state() != QProcess::Running
                       || std::any_of(seen.begin(), seen.end(), matches);
            },
            kWaitMs);
        if (!shown || process->state() != QProcess::Running)
            return ::testing::AssertionFailure()
                   << "wanted a window titled with \"" << title.join(QStringLiteral("\", \"")).toStdString()
                   << "\"; the program " << (process->state() == QProcess::Running ? "shows " : "ended and showed ")
                   << describe(seen).toStdString();
        // A box raised once the window is up comes at once; give it a moment.
        QTest::qWait(500);
        seen = windowsOf(pid);
        if (seen.size() != 1)
            return ::testing::AssertionFailure() << "a second window beside the main one: " << describe(seen).toStdString();
        return ::testing::AssertionSuccess();
    }

    orvane::test::XServer m_x;
    std::unique_ptr<Display> m_display;
    QString m_host;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

// A script named alone asks before it runs (the file association's way).
const QString kScriptForm = QStringLiteral("build/bin/Tamrel \"file.quib\"");

QString programOf(const QString& form)
{
    return form.section(u' ', 0, 0).mid(QStringLiteral("build/bin/").size());
}

// The table gives exactly the forms this test knows what to expect of.
TEST_F(ReadmeForms, TheTableGivesTheFormsThisTestRuns)
{
    const QString text = readme();
    ASSERT_FALSE(text.isEmpty()) << "README.md not found in " << sourceTree().toStdString();
    const QStringList forms = tableForms(text);
    const std::map<QString, QStringList> expected = expectedTitles();
    for (const QString& form : forms)
        EXPECT_TRUE(expected.count(form) || form == kScriptForm)
            << "a start form this test does not know: give it what its window shows: " << form.toStdString();
    for (const auto& [form, title] : expected)
        EXPECT_TRUE(forms.contains(form)) << "the README no longer gives " << form.toStdString();
    EXPECT_TRUE(forms.contains(kScriptForm)) << "the README no longer gives " << kScriptForm.toStdString();
}

class ReadmeProgramForms : public ReadmeForms, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadmeProgramForms, EachFormOpensItsDocumentedFile)
{
    const std::map<QString, QStringList> expected = expectedTitles();
    int run = 0;
    for (const QString& form : tableForms(readme())) {
        const auto it = expected.find(form);
        if (programOf(form) != QLatin1String(GetParam()) || it == expected.end())
            continue;
        SCOPED_TRACE(form.toStdString());
        QProcess* process = start(form);
        EXPECT_TRUE(mainWindowShows(process, it->second));
        process->kill();
        process->waitForFinished(kWaitMs);
        ++run;
    }
    EXPECT_GT(run, 0) << "the README gives no form of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Programs, ReadmeProgramForms,
                         ::testing::Values("orvane-tc-editors", "Drusk", "Qorrin", "Velmot", "Fennox", "Tamrel", "Wendry"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The script form: the question shows alone, no main window; declined through
// its close button, the program ends and the script changed nothing.
TEST_F(ReadmeForms, TheScriptFormAsksBeforeTheScriptRuns)
{
    ASSERT_TRUE(tableForms(readme()).contains(kScriptForm));
    const QByteArray before = sandbox.readFile(m_host + QStringLiteral("/wincmd.ini"));
    QProcess* process = start(kScriptForm);
    QList<TopLevel> seen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(seen = windowsOf(process->processId())).isEmpty(); }, kWaitMs))
        << "no question about the script";
    QTest::qWait(500);
    seen = windowsOf(process->processId());
    ASSERT_EQ(seen.size(), 1) << describe(seen).toStdString();
    EXPECT_FALSE(seen[0].title.contains(windowsForm(hostFile(QStringLiteral("wincmd.ini"))))) << describe(seen).toStdString();
    m_display->askToClose(seen[0].id);
    m_display->sync();
    EXPECT_TRUE(process->waitForFinished(kWaitMs)) << describe(windowsOf(process->processId())).toStdString();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(sandbox.readFile(m_host + QStringLiteral("/wincmd.ini")), before);
}

TEST_F(ReadmeForms, TheWendryBatchExampleBacksUpAndClearsTheTwoSections)
{
    const QStringList examples = exampleLines(readme());
    ASSERT_EQ(examples.size(), 1) << examples.join(u'\n').toStdString();
    ASSERT_TRUE(examples[0].startsWith(QLatin1String("build/bin/Wendry "))) << examples[0].toStdString();
    const QByteArray before = sandbox.readFile(m_host + QStringLiteral("/wincmd.ini"));
    const auto section = [&](const QByteArray& name) {
        const qsizetype at = before.indexOf("[" + name + "]\r\n");
        const qsizetype next = before.indexOf("\r\n[", at + 1);
        return before.mid(at, next + 2 - at);
    };
    const QByteArray commandLine = section("Command line history");
    const QByteArray leftHistory = section("LeftHistory");
    ASSERT_TRUE(commandLine.contains("0=") && leftHistory.contains("0=")) << before.toStdString();

    // As written: the shell makes $HOME the sandbox's.
    QProcess* process = start(examples[0]);
    const QString backup = sandbox.path(QStringLiteral("home/history.txt"));
    const auto cleared = [&] {
        const QByteArray now = sandbox.readFile(m_host + QStringLiteral("/wincmd.ini"));
        return !now.contains("[Command line history]") && !now.contains("[LeftHistory]");
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(backup) && cleared(); }, kWaitMs))
        << sandbox.readFile(m_host + QStringLiteral("/wincmd.ini")).toStdString();

    // The block: its heading, both sections as they stood, in the order named.
    const QByteArray block = sandbox.readFile(QStringLiteral("home/history.txt"));
    EXPECT_TRUE(block.startsWith("; ===\r\n; === Total Commander history [")) << block.toStdString();
    const qsizetype first = block.indexOf(commandLine);
    EXPECT_GE(first, 0) << block.toStdString();
    EXPECT_GT(block.indexOf(leftHistory), first) << block.toStdString();
    // The other sections stay, and no window showed.
    const QByteArray after = sandbox.readFile(m_host + QStringLiteral("/wincmd.ini"));
    EXPECT_TRUE(after.contains(section("RightHistory")));
    EXPECT_TRUE(windowsOf(process->processId()).isEmpty()) << describe(windowsOf(process->processId())).toStdString();
}

} // namespace
