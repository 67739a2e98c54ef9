/*
 * Tests how a program starts and ends. InitializeGlobals makes the marker for a missing setting,
 * LocateSettingsFile turns a registry value into the path of the settings file, and Main links a
 * program, makes its strings and brings up its main window by way of a hidden loader. Results are
 * read from global variables, so a test often presets one with a value the call must replace. Fake
 * programs record which of their methods were called and in what state, and a scripted responder
 * answers the message boxes.
 */
#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cRegistry.h"
#include "common/frmProgress.h"
#include "common/frmXpStyleLoader.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/ProgramRun.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "testsupport/editor/TestProgram.h"
#include "testsupport/sandbox.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <memory>

namespace {

using orvane::test::SandboxTest;
namespace reg = platform::registry;

const QString kValueName = QStringLiteral("IniFileName");

class StartupTest : public SandboxTest {};

TEST_F(StartupTest, MarkerHasItsFormAndIsFreshAtEachStart)
{
    // Anchored at both ends, so the marker is exactly 18 characters. It holds capitals and small
    // letters, so toLower and toUpper both change it, which the next test relies on.
    const QRegularExpression form(QStringLiteral("^[A-Z]{6}[0-9]{6}[a-z]{6}$"));
    InitializeGlobals();
    const QString first = DataNotFoundString;
    InitializeGlobals();
    const QString second = DataNotFoundString;
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(Quote, QStringLiteral("\""));
    EXPECT_EQ(DoubleQuote, QStringLiteral("\"\""));
}

// The one test of the marker every reader of a setting uses: the whole text,
// in any case, and only the marker of this start.
TEST_F(StartupTest, IsDataNotFoundTakesTheWholeMarkerInAnyCase)
{
    InitializeGlobals();
    const QString marker = DataNotFoundString;
    const struct {
        QString text;
        bool found;
    } rows[] = {
        {marker, true},
        {marker.toLower(), true},
        {marker.toUpper(), true},
        {marker.left(6) + marker.mid(6).toUpper(), true},
        {marker + QStringLiteral(" "), false}, // a read value is trimmed before the test, not by it
        {QStringLiteral(" ") + marker, false},
        {marker.chopped(1), false},
        {marker + marker, false},
        {QString(), false},
        {QStringLiteral("0"), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsDataNotFound(row.text), row.found) << row.text.toStdString();

    // A new start makes a new marker: the old one is an ordinary text then.
    InitializeGlobals();
    EXPECT_FALSE(IsDataNotFound(marker));
    EXPECT_TRUE(IsDataNotFound(DataNotFoundString));
}

TEST_F(StartupTest, TwipsPerPixelComeFromTheLogicalDpi)
{
    // The offscreen screen has 96 dots per inch.
    InitializeGlobals();
    // An inch has 1440 twips, so 1440 / 96 = 15 twips to a pixel.
    EXPECT_EQ(TwipsPerPixelX, 15);
    EXPECT_EQ(TwipsPerPixelY, 15);
}

// A guard that sets an environment variable for one test.
class EnvVar {
public:
    // The old state is read in the initialisers, before the body sets the new value. The name is
    // kept as a pointer and not copied, so it must outlive the guard, as a string literal does.
    EnvVar(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Keeps a variable that was not set apart from one set to an empty text: the first is removed
    // again at the end, the second is set back.
    bool m_had;
    QByteArray m_old;
};

TEST_F(StartupTest, SettingsFileComesFromTheIniFileNameValue)
{
    EnvVar env("ORVANE_TEST_APPDATA", "C:\\Users\\me\\AppData");
    InitializeGlobals();
    const QString folder = platform::programFolder();
    ASSERT_TRUE(folder.endsWith(QLatin1Char('\\')));
    EXPECT_EQ(ProgramFolder, folder);

    struct Row {
        const char* what;
        std::optional<QString> stored; // nothing: the value is missing
        QString expectedFile;
        // Differs from the stored text only where there was none: a missing or empty value is
        // filled with the default path, while other texts stay as they were, even with blanks or
        // variables in them.
        QString expectedValue; // the value afterwards
    };
    // Missing, the file lives in the user's config folder, never in the program's.
    const QString defaultValue =
        platform::toWindowsPath(sandbox.path(QStringLiteral("config/orvane-tc-editors/orvane tc editors.ini")));
    // Writing a file inside it makes "a folder.ini" a folder, which the row with "A Folder.ini"
    // finds on drive C in another case. A folder cannot serve as the settings file, so the default
    // path is used.
    sandbox.writeFile(QStringLiteral("c/Suite/a folder.ini/inside"), "x");
    sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    const std::vector<Row> rows = {
        {"missing", std::nullopt, defaultValue, defaultValue},
        {"empty", QString(), defaultValue, defaultValue},
        {"stored in the program folder as before", QStringLiteral(".\\orvane tc editors.ini"),
         folder + "orvane tc editors.ini", ".\\orvane tc editors.ini"},
        {"a folder counts as missing; the stored value is left", QStringLiteral("C:\\Suite\\A Folder.ini"),
         defaultValue, "C:\\Suite\\A Folder.ini"},
        {".\\ with blanks", QStringLiteral(".\\  my suite.ini  "), folder + "my suite.ini", ".\\  my suite.ini  "},
        {"program prefix in capitals", QStringLiteral("KELVARO:\\conf\\suite.ini"), folder + "conf\\suite.ini",
         "KELVARO:\\conf\\suite.ini"},
        {"environment variable", QStringLiteral("%orvane_test_appdata%\\Orvane\\suite.ini"),
         "C:\\Users\\me\\AppData\\Orvane\\suite.ini", "%orvane_test_appdata%\\Orvane\\suite.ini"},
        {"plain path, also one that does not exist", QStringLiteral("D:\\nowhere\\suite.ini"), "D:\\nowhere\\suite.ini",
         "D:\\nowhere\\suite.ini"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        (void)reg::deleteKey(SuiteRegistryKey); // the previous row's key, if any
        if (row.stored) {
            ASSERT_TRUE(reg::setValue(SuiteRegistryKey, kValueName, {reg::ValueType::String, *row.stored, 0, {}}));
        }
        // Emptied so that a path left by the row before cannot pass for this row's result.
        SuiteSettingsFile.clear();
        LocateSettingsFile();
        EXPECT_EQ(SuiteSettingsFile, row.expectedFile);
        const auto value = reg::queryValue(SuiteRegistryKey, kValueName);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, reg::ValueType::String);
        EXPECT_EQ(value->text, row.expectedValue);
    }
    EXPECT_TRUE(platform::folderExists(defaultValue.left(defaultValue.lastIndexOf(QLatin1Char('\\')))));
}

TEST_F(StartupTest, ScrollBarWidthIsTheStoredWidthOr240)
{
    InitializeGlobals();
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics");
    // The sign is dropped, leading blanks and trailing text are ignored and a fraction is rounded:
    // " -240.6 twips" becomes 240.6 and then 241. Text without a number, an empty value and a
    // missing one give 240.
    const std::vector<std::pair<std::optional<QString>, int>> rows = {
        {QStringLiteral("-255"), 255}, {QStringLiteral("300"), 300}, {QStringLiteral(" -240.6 twips"), 241},
        {QStringLiteral("abc"), 240},  {QString(), 240},            {std::nullopt, 240},
    };
    for (const auto& [stored, expected] : rows) {
        SCOPED_TRACE(stored.value_or(QStringLiteral("(missing)")).toStdString());
        (void)reg::deleteKey(key); // the previous row's key, if any
        if (stored) {
            ASSERT_TRUE(reg::setValue(key, QStringLiteral("ScrollWidth"), {reg::ValueType::String, *stored, 0, {}}));
        }
        // No row expects -1, so the check fails if LocateSettingsFile, which also reads this
        // width, leaves the variable alone.
        ScrollBarWidth = -1;
        LocateSettingsFile();
        EXPECT_EQ(ScrollBarWidth, expected);
    }
}

// A program whose main window records how start-up and exit reach it.
class FakeProgram : public orvane::test::TestProgram {
public:
    void CreateDefaultStrings() override { calls << QStringLiteral("CreateDefaultStrings"); }
    // Notes whether the loader is still there. On unloading, the options dialog goes while it is
    // loaded and the strings are released after it is gone; the suffix makes that order visible in
    // calls.
    void ReleaseDefaultStrings() override
    {
        calls << QStringLiteral("ReleaseDefaultStrings") + (frmXpStyleLoader::Loaded() ? " (loader loaded)" : "");
    }
    // The loader's position is taken before the main window shows. With no loader the point is (0,
    // 0), which cannot match the far-off position the test expects.
    void ShowMainWindow() override
    {
        const frmXpStyleLoader* loader = frmXpStyleLoader::Loaded();
        calls << QStringLiteral("ShowMainWindow");
        loaderPosAtShow = loader ? loader->pos() : QPoint();
        mainWindow.show();
    }
    void UnloadOptionsDialog() override
    {
        calls << QStringLiteral("UnloadOptionsDialog") + (frmXpStyleLoader::Loaded() ? " (loader loaded)" : "");
    }

    QStringList calls;
    QPoint loaderPosAtShow;
    QWidget mainWindow;
};

TEST_F(StartupTest, MainShowsTheMainWindowThroughTheHiddenLoader)
{
    FakeProgram program;
    // Declared after program and so destroyed before it: the loader and the link are gone while
    // the program still exists. It also runs when an ASSERT leaves the test early. At a normal end
    // the loader is already unloaded, and Unload is called with nothing loaded.
    struct Cleanup {
        ~Cleanup()
        {
            frmXpStyleLoader::Unload();
            LinkedProgram = nullptr;
        }
    } cleanup;
    // Set to the opposite, so that the check below shows Main itself setting it.
    WindowsNT = false;
    Main(program);

    EXPECT_TRUE(WindowsNT);
    EXPECT_EQ(program.calls, QStringList({"CreateDefaultStrings", "ShowMainWindow"}));
    EXPECT_TRUE(program.mainWindow.isVisible());
    // -2000000 twips at 15 twips a pixel; integer division cuts towards zero and gives -133333,
    // far outside the screen.
    EXPECT_EQ(program.loaderPosAtShow, QPoint(-2000000 / 15, -2000000 / 15));

    frmXpStyleLoader* loader = frmXpStyleLoader::Loaded();
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->isVisible());
    EXPECT_TRUE(loader->windowFlags().testFlag(Qt::Tool)); // no taskbar button
    EXPECT_NE(loader->findChild<QProgressBar*>("ProgressBar1"), nullptr);
    EXPECT_NE(loader->findChild<QTreeWidget*>("TreeView1"), nullptr);
    EXPECT_NE(loader->findChild<QListWidget*>("ListView1"), nullptr);

    // Loading again while loaded does not show the main window again.
    frmXpStyleLoader::Show(program);
    EXPECT_EQ(program.calls.size(), 2);

    // The shared windows and objects in use go with it.
    QPointer<frmProgress> progress = &ProgressWindow();
    ProgramCommonDialog().FontName = QStringLiteral("Marked");
    CreateProfile(QStringLiteral("Drusk"));

    UnloadCommonObjects();
    EXPECT_EQ(frmXpStyleLoader::Loaded(), nullptr);
    // A QPointer turns null when its object is deleted, so it can be asked here, where a plain
    // pointer would dangle.
    EXPECT_TRUE(progress.isNull());
    EXPECT_EQ(Profile, nullptr);
    EXPECT_NE(ProgramCommonDialog().FontName, QStringLiteral("Marked"));
    // The check above asked for the dialog again and so took one into use; it is released so that
    // it does not stay for later tests.
    ReleaseCommonDialog();
    EXPECT_EQ(program.calls,
              QStringList({"CreateDefaultStrings", "ShowMainWindow", "UnloadOptionsDialog (loader loaded)",
                           "ReleaseDefaultStrings"}));
}

TEST_F(StartupTest, MainTellsOfARegistryStoreProblemOnceBeforeTheWindow)
{
    using platform::ui::Answer;
    struct Row {
        const char* what;
        bool folder;
        QByteArray bytes;
        const char* reason;
        const char* consequence;
    };
    const Row rows[] = {
        {"damaged", false, "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=nonsense\r\n",
         "line 3", "registry.reg.damaged-"},
        {"a folder", true, {}, "it is not a file", "not written over"},
        {"clean", false, "Windows Registry Editor Version 5.00\r\n", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's name is part of the path, so no row meets the store of another. In the folder
        // row registry.reg itself is made a directory.
        const QString store = sandbox.path(QStringLiteral("stores/%1/registry.reg").arg(QLatin1String(row.what)));
        if (row.folder)
            QDir().mkpath(store);
        else
            sandbox.writeFile(QStringLiteral("stores/%1/registry.reg").arg(QLatin1String(row.what)), row.bytes);
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(store));

        FakeProgram program;
        // Inside the loop, so that the loader is gone before the next row. A loader still loaded
        // does not show the main window again, and the next list of calls would lack
        // ShowMainWindow.
        struct Cleanup {
            ~Cleanup()
            {
                frmXpStyleLoader::Unload();
                LinkedProgram = nullptr;
            }
        } cleanup;
        platform::ui::ScriptedResponder script;
        // The expectation has to be in the script before Main runs, because the box appears and is
        // answered inside that call.
        if (row.reason)
            script.expectMessage(QLatin1String(row.reason), Answer::OK);
        Main(program);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(program.calls, QStringList({"CreateDefaultStrings", "ShowMainWindow"}));
        if (!row.reason) {
            EXPECT_TRUE(script.messages().empty());
            continue;
        }
        ASSERT_EQ(script.messages().size(), 1u);
        const platform::ui::MessageRequest& m = script.messages()[0];
        EXPECT_TRUE(m.text.contains(store)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QLatin1String(row.consequence))) << m.text.toStdString();
        EXPECT_EQ(m.icon, platform::ui::MessageIcon::Exclamation);
        EXPECT_EQ(m.title, program.ProgramTitle());
    }
}

TEST_F(StartupTest, MainTellsWhatOfTheHostsWinePrefixCouldNotBeRead)
{
    using platform::ui::Answer;
    // A header and no keys, so this file gives nothing to report, while user.reg lacks the header.
    // The single message checked below is therefore about user.reg.
    sandbox.writeFile(QStringLiteral("wine/system.reg"), "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\Machine\n");
    sandbox.writeFile(QStringLiteral("wine/user.reg"), "not a registry file\n");
    qputenv("WINEPREFIX", QFile::encodeName(sandbox.path(QStringLiteral("wine"))));

    FakeProgram program;
    struct Cleanup {
        ~Cleanup()
        {
            frmXpStyleLoader::Unload();
            LinkedProgram = nullptr;
        }
    } cleanup;
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("user.reg"), Answer::OK);
    Main(program);
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].text.contains(QLatin1String("never written"))) << script.messages()[0].text.toStdString();
    EXPECT_EQ(script.messages()[0].title, program.ProgramTitle());
}

// The editors' harness starts a program as its main() does: the window's
// load reads the sandbox's settings file, and its close unloads the shared
// objects as a real main window's does.
class ProgramRunTest : public orvane::test::SuiteSettingsTest {};

class ClosingWindow : public QWidget {
protected:
    // The base class handles the event first, then the shared objects go. The window is hidden and
    // not deleted, so the test can still ask it whether it is visible.
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        UnloadCommonObjects();
    }
};

// Makes its window when it is shown and not with the program, so the settings path recorded just
// before is the one in force when a main window loads.
class WindowProgram : public orvane::test::TestProgram {
public:
    void ShowMainWindow() override
    {
        settingsAtLoad = SuiteSettingsFile;
        window = std::make_unique<ClosingWindow>();
        mainWindow = window.get();
        window->show();
    }
    std::unique_ptr<ClosingWindow> window;
    QString settingsAtLoad;
};

TEST_F(ProgramRunTest, StartsThroughMainOnTheSandboxSettingsAndClosesLikeTheUser)
{
    const QString settings = SuiteSettingsFile;
    WindowProgram started;
    LinkedProgram = &program; // a test program links itself; Main links the one it starts
    {
        // Lives in a block of its own: the run starts the program, and after the end of the block
        // LinkedProgram has to point to the fixture's program again, as the last check asks.
        orvane::test::ProgramRun run(started);
        ASSERT_EQ(run.mainWindow(), started.window.get());
        EXPECT_TRUE(run.mainWindow()->isVisible());
        EXPECT_EQ(started.settingsAtLoad, settings);
        EXPECT_EQ(LinkedProgram, &started);
        EXPECT_NE(frmXpStyleLoader::Loaded(), nullptr);
        EXPECT_TRUE(run.close());
        EXPECT_FALSE(started.window->isVisible());
        EXPECT_EQ(frmXpStyleLoader::Loaded(), nullptr); // the close unloaded it
        ASSERT_NE(Profile, nullptr);                    // made again for reading what was stored
    }
    EXPECT_EQ(LinkedProgram, &program);
}

} // namespace
