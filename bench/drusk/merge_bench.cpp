// Saving a menu file that another program changed since it was read: the two
// versions are merged entry by entry and written as a difference against the
// file. The merge must grow with the file: one of 80,000 lines may cost at
// most 12 times one of 8,000 ("ratio"). Both sides rename an item in every
// menu of 20, and the other program also adds a menu at the top.
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/drusk/DruskBench.h"

#include <chrono>

namespace {

using namespace drusk::bench;

QByteArray CommandFileText(int commands)
{
    QByteArray inc = "[_____Commands_____]=0\r\n";
    for (int c = 0; c < commands; ++c)
        inc += "cm_Command" + QByteArray::number(c) + "=" + QByteArray::number(1000 + c) + ";Command number "
             + QByteArray::number(c) + "\r\n";
    return inc;
}

// About `lines` lines: menus of 20 items; the other program's version has
// the second item of every menu renamed and a menu added at the top.
QByteArray MenuText(int lines, bool theirs)
{
    QByteArray menu = theirs ? "POPUP \"&Theirs\"\r\n    MENUITEM \"&New\", cm_Command1\r\nEND_POPUP\r\n" : "";
    const int menus = lines / 22;
    for (int m = 0; m < menus; ++m) {
        menu += "POPUP \"&Menu " + QByteArray::number(m) + "\"\r\n";
        for (int i = 0; i < 20; ++i) {
            const QByteArray caption = "Item " + QByteArray::number(m * 20 + i) + (theirs && i == 1 ? "!" : "");
            menu += "    MENUITEM \"" + caption + "\", cm_Command" + QByteArray::number((m * 20 + i) % 500) + "\r\n";
        }
        menu += "END_POPUP\r\n";
    }
    return menu;
}

struct Files {
    QTemporaryDir dir;
    QString commandFile, menuFile;
    QByteArray ours, theirs;

    explicit Files(int lines) : ours(MenuText(lines, false)), theirs(MenuText(lines, true))
    {
        WriteFile(dir.filePath("totalcmd.inc"), CommandFileText(500));
        commandFile = platform::toWindowsPath(dir.filePath("totalcmd.inc"));
        menuFile = platform::toWindowsPath(dir.filePath("wcmd.mnu"));
    }
};

// Reads the menu, renames the first item of every menu, lets the other
// program write its version and times the save.
std::chrono::nanoseconds Merge(const Files& files)
{
    Icons icons;
    QuietWindow window;
    drusk::cIncFile catalogue(icons);
    platform::ui::TreeView tree;
    drusk::MenuDocument document(tree, catalogue, window);
    catalogue.ReadTotalcmdInc(files.commandFile);
    catalogue.CreateCategoryList();
    WriteFile(files.dir.filePath("wcmd.mnu"), files.ours);
    if (!document.ParseMenuFile(files.menuFile))
        qFatal("the benchmark menu reads wrong");
    for (const platform::ui::Node& menu : document.mtvRootNode->childNodes())
        if (const platform::ui::Node first = menu->child())
            first->setText(first->text() + QLatin1Char('?'));
    WriteFile(files.dir.filePath("wcmd.mnu"), files.theirs);
    const auto start = std::chrono::steady_clock::now();
    if (document.SaveMenuFile(files.menuFile, 1) != drusk::SaveOutcome::Saved)
        qFatal("the benchmark menu cannot be written");
    return std::chrono::steady_clock::now() - start;
}

void BM_MergeScaling(benchmark::State& state)
{
    const Files small(8000);
    const Files large(80000);
    std::chrono::nanoseconds smallTime{}, largeTime{};
    for (auto _ : state) {
        smallTime += Merge(small);
        largeTime += Merge(large);
    }
    const double runs = double(state.iterations());
    state.counters["small_ms"] = std::chrono::duration<double, std::milli>(smallTime).count() / runs;
    state.counters["large_ms"] = std::chrono::duration<double, std::milli>(largeTime).count() / runs;
    // Goal: at most 12.
    state.counters["ratio"] = double(largeTime.count()) / double(smallTime.count());
}
BENCHMARK(BM_MergeScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
