// Create Full Menu and the customised command file's categorized build must
// grow with the size: a full menu from a 5,000-command catalogue may cost at
// most 12 times one from 500 commands, and the categorized lines of a
// 10,000-item menu over 5,000 commands at most 12 times those of a
// 1,000-item menu over 500 ("ratio").
#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/frmMain.h"
#include "drusk/mCustomisedFile.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/drusk/DruskBench.h"

#include <chrono>

namespace {

using namespace drusk::bench;

using Clock = std::chrono::steady_clock;

// `commands` commands in categories of 50, then the closing category.
QByteArray CommandFileText(int commands)
{
    QByteArray inc;
    for (int c = 0; c < commands; ++c) {
        // The category number is c / 50, so 500 commands give categories 0 to 9 and 5,000 give 0
        // to 99, before the closing one.
        if (c % 50 == 0)
            inc += "[_____Category " + QByteArray::number(c / 50) + "_____]=0\r\n";
        inc += "cm_Command" + QByteArray::number(c) + "=" + QByteArray::number(1000 + c) + ";Command number "
             + QByteArray::number(c) + "\r\n";
    }
    inc += "[_____Commands with parameters_____]=0\r\ncd \\=-1;Root\r\n";
    return inc;
}

// `items` items in top-level menus of 40, each with a submenu of 10.
QByteArray MenuText(int items, int commands)
{
    QByteArray menu;
    for (int i = 0; i < items; ++i) {
        // Each new menu first closes the one before it, except at item 0: item 40 writes END_POPUP
        // and then opens Menu 1. The doubled backslash puts a literal \t into the caption.
        if (i % 40 == 0)
            menu += (i ? "END_POPUP\r\n" : "") + QByteArray("POPUP \"&Menu ") + QByteArray::number(i / 40) + "\\tF1\"\r\n";
        // The submenu opens before item 20 of a menu and closes after item 29. A total whose
        // remainder by 40 is 21 to 29 would leave it open; 10, 1,000 and 10,000 leave 10, 0 and 0.
        if (i % 40 == 20)
            menu += "    POPUP \"&Sub\"\r\n";
        // 7919 shares no factor with 500 or 5,000, so the items jump about the catalogue yet reach
        // every command: item 1 takes command 419 of 500, and 1,000 items use each command twice.
        // The product stays within int, at most 79,182,081 here.
        menu += "    MENUITEM \"&Item " + QByteArray::number(i) + "\", cm_Command"
              + QByteArray::number((i * 7919) % commands) + "\r\n";
        if (i % 40 == 29)
            menu += "    END_POPUP\r\n";
    }
    // Closes the last menu, which is open whenever there was at least one item; `items` must
    // therefore not be 0.
    menu += "END_POPUP\r\n";
    return menu;
}

// The categorized lines with every row and option on, after the menu was
// read and the command list filled.
Clock::duration CategorizedBuild(const QTemporaryDir& dir, int items, int commands)
{
    // The item count in the name keeps the two sizes in separate files within the shared folder.
    const QString inc = dir.filePath(QStringLiteral("build%1.inc").arg(items));
    const QString mnu = dir.filePath(QStringLiteral("build%1.mnu").arg(items));
    WriteFile(inc, CommandFileText(commands));
    WriteFile(mnu, MenuText(items, commands));
    MenuBench bench;
    drusk::cIncFile& catalogue = bench.catalogue;
    drusk::MenuDocument& document = bench.document;
    platform::ui::ListView list;
    // The catalogue is loaded before the menu is parsed, because the menu's items refer to its
    // commands. All of this preparation is left out of the time.
    bench.load(platform::toWindowsPath(inc));
    if (!document.ParseMenuFile(platform::toWindowsPath(mnu)))
        qFatal("the benchmark menu reads wrong");
    document.DecorateMenuTree();
    catalogue.ShowCommands(0, true, list);

    drusk::CustomisedFileSettings settings;
    for (bool& row : settings.Rows)
        row = true;
    settings.AddSubmenuSep = settings.UseMenuCaption = settings.AddCodeToDescription = true;
    settings.Styles = {QStringLiteral("[__]"), QStringLiteral("[__"), QStringLiteral("__]"),
                       QStringLiteral("[__]"), QStringLiteral("[__"), QStringLiteral("_End__]")};
    drusk::cCustomisedLines lines(catalogue, list, document.mtvRootNode);
    // Building the lines and encoding them to bytes are timed together, so slow growth in either
    // one shows in the ratio.
    const auto start = Clock::now();
    lines.Build(settings, {});
    const QByteArray bytes = lines.Encode();
    const auto elapsed = Clock::now() - start;
    // A build that gave up early would look fast, so the result must hold at least one line per
    // command, 5,000 for the large size.
    if (lines.FileLines.size() < commands || bytes.isEmpty())
        qFatal("the benchmark build is short");
    return elapsed;
}

void BM_CategorizedBuildScaling(benchmark::State& state)
{
    const QTemporaryDir dir;
    Clock::duration small{}, large{};
    for (auto _ : state) {
        // Items and commands both grow tenfold. Linear work gives a ratio near 10, but a search
        // through all commands for each item would give about 100.
        small += CategorizedBuild(dir, 1000, 500);
        large += CategorizedBuild(dir, 10000, 5000);
    }
    // These are sums over the iterations, equal to the time of one run only because the count is
    // fixed at 1; the ratio holds for any count.
    state.counters["small_ms"] = std::chrono::duration<double, std::milli>(small).count();
    state.counters["large_ms"] = std::chrono::duration<double, std::milli>(large).count();
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_CategorizedBuildScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

// A host as C:\TC\ in a private folder with its own home, settings and
// registry store, and the suite settings file C:\suite.ini naming it.
struct WindowHost {
    QTemporaryDir dir;
    QString smallInc, largeInc;

    WindowHost()
    {
        const QString root = dir.path();
        // The settings are process-wide and must be in place before the program starts, or it
        // would use the user's own home and registry store.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(root + QStringLiteral("/registry.reg")));
        qputenv("ORVANE_DRIVE_MAP", QFile::encodeName(QStringLiteral("C:=") + root + QStringLiteral("/c")));
        qputenv("WINEPREFIX", QFile::encodeName(root + QStringLiteral("/no wine")));
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/c/TC/Language"));
        WriteFile(root + QStringLiteral("/c/TC/wincmd.ini"), "[Configuration]\r\nMainMenu=C:\\TC\\start.mnu\r\n");
        WriteFile(root + QStringLiteral("/c/TC/TOTALCMD.INC"), CommandFileText(500));
        WriteFile(root + QStringLiteral("/c/TC/start.mnu"), MenuText(10, 500));
        WriteFile(root + QStringLiteral("/c/small.inc"), CommandFileText(500));
        WriteFile(root + QStringLiteral("/c/large.inc"), CommandFileText(5000));
        WriteFile(root + QStringLiteral("/c/suite.ini"),
                  "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
                  "[Drusk]\r\nMainWindowMaxmized=0\r\n");
        WriteFile(root + QStringLiteral("/registry.reg"),
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common]\r\n\"IniFileName\"=\"C:\\\\suite.ini\"\r\n");
        // These are the paths as the program sees them, through the drive map; the files
        // themselves were written under <root>/c.
        smallInc = QStringLiteral("C:\\small.inc");
        largeInc = QStringLiteral("C:\\large.inc");
    }
};

// Create Full Menu in the offscreen main window over a catalogue read from
// the file; the document starts unchanged, so nothing is asked.
Clock::duration FullMenu(drusk::frmMain& frm, const QString& inc)
{
    // The catalogue is refilled for each run in the same window, and the category list is made
    // last, from the commands that remain. The host has no none.ini, so no extended commands come
    // from there.
    frm.Catalogue.ReadTotalcmdInc(inc);
    frm.Catalogue.RemoveCommandsWithParameters();
    frm.Catalogue.ReadExtendedCommand(QStringLiteral("C:\\none.ini"));
    frm.Catalogue.CreateCategoryList();
    frm.Document->mblnDocumentChanged = false;
    const auto start = Clock::now();
    frm.mnuFileCreateFullMemu_Click();
    const auto elapsed = Clock::now() - start;
    // The menu must count exactly as many commands as the catalogue, since a menu cut short would
    // pass as a quick one.
    if (frm.Document->mlngCommandsInMenu != frm.Catalogue.CommandCount())
        qFatal("the full menu misses commands");
    return elapsed;
}

void BM_CreateFullMenuScaling(benchmark::State& state)
{
    // Declared before the program so that its folder and files outlive it.
    const WindowHost host;
    drusk::Program program;
    drusk::frmMain* frm = StartDrusk(program, state);
    if (!frm)
        return;
    Clock::duration small{}, large{};
    for (auto _ : state) {
        small += FullMenu(*frm, host.smallInc);
        large += FullMenu(*frm, host.largeInc);
    }
    state.counters["small_ms"] = std::chrono::duration<double, std::milli>(small).count();
    state.counters["large_ms"] = std::chrono::duration<double, std::milli>(large).count();
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
    // The menu just created is unsaved, and no responder is installed here to answer a question on
    // closing, so the flag is cleared first.
    frm->Document->mblnDocumentChanged = false;
    frm->close();
}
BENCHMARK(BM_CreateFullMenuScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QApplication and Initialize have taken their own arguments out by now; whatever is left is
    // unknown and ends the run with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
