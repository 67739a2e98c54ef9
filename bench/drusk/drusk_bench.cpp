// Reading, decorating and writing a main-menu file against a catalogue. The
// work must grow with the size: a menu of 10,000 items over 5,000 commands
// may cost at most 12 times a menu of 1,000 items over 500 commands
// ("ratio" of BM_MenuScaling). Lookups of commands are hashed once per load,
// so neither the read nor the decoration scans the catalogue per item. The
// same goal holds for File > Open in the main window (BM_WindowOpenScaling),
// for commands dropped on a menu and for the find window's search through
// the command list.
#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "drusk/IconKeySource.h"
#include "drusk/frmMain.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "drusk/mMenuLines.h"
#include "platform/core/fileio.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/drusk/DruskBench.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <malloc.h>

namespace {

using namespace drusk::bench;

// A command file of `commands` commands in categories of 50.
QByteArray CommandFileText(int commands)
{
    QByteArray inc;
    for (int c = 0; c < commands; ++c) {
        if (c % 50 == 0)
            inc += "[_____Category " + QByteArray::number(c / 50) + "_____]=0\r\n";
        inc += "cm_Command" + QByteArray::number(c) + "=" + QByteArray::number(1000 + c) + ";Command number "
             + QByteArray::number(c) + "\r\n";
    }
    inc += "[_____Commands with parameters_____]=0\r\n";
    return inc;
}

// A menu of `items` items in menus of 20, each item naming one of
// `commands` commands by name.
QByteArray MenuText(int items, int commands)
{
    QByteArray menu;
    for (int i = 0; i < items; ++i) {
        if (i % 20 == 0)
            menu += (i ? "END_POPUP\r\n" : "") + QByteArray("POPUP \"&Menu ") + QByteArray::number(i / 20) + "\"\r\n";
        if (i % 7 == 6)
            menu += "    MENUITEM SEPARATOR\r\n";
        else
            menu += "    MENUITEM \"&Item " + QByteArray::number(i) + "\\tCtrl+X\", cm_Command"
                  + QByteArray::number((i * 7919) % commands) + "\r\n";
    }
    menu += "END_POPUP\r\n";
    return menu;
}

struct Files {
    QTemporaryDir dir;
    QString commandFile, menuFile, outFile;

    Files(int items, int commands)
    {
        WriteFile(dir.filePath("totalcmd.inc"), CommandFileText(commands));
        WriteFile(dir.filePath("wcmd.mnu"), MenuText(items, commands));
        commandFile = platform::toWindowsPath(dir.filePath("totalcmd.inc"));
        menuFile = platform::toWindowsPath(dir.filePath("wcmd.mnu"));
        outFile = platform::toWindowsPath(dir.filePath("out.mnu"));
    }
};

// One round: load the catalogue, read the menu, decorate it, write it.
std::chrono::nanoseconds Round(const Files& files)
{
    MenuBench bench;
    drusk::MenuDocument& document = bench.document;
    const auto start = std::chrono::steady_clock::now();
    bench.load(files.commandFile);
    if (!document.ParseMenuFile(files.menuFile))
        qFatal("the benchmark menu reads wrong");
    document.DecorateMenuTree();
    if (document.SaveMenuFile(files.outFile, 1) != drusk::SaveOutcome::Saved)
        qFatal("the benchmark menu cannot be written");
    return std::chrono::steady_clock::now() - start;
}

void BM_MenuRound(benchmark::State& state)
{
    const Files files(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Round(files));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MenuRound)->Args({1000, 500})->Args({10000, 5000})->Unit(benchmark::kMillisecond);

void BM_MenuScaling(benchmark::State& state)
{
    const Files small(1000, 500);
    const Files large(10000, 5000);
    std::chrono::nanoseconds smallTime{}, largeTime{};
    for (auto _ : state) {
        smallTime += Round(small);
        largeTime += Round(large);
    }
    // Goal: at most 12.
    state.counters["ratio"] = double(largeTime.count()) / double(smallTime.count());
}
BENCHMARK(BM_MenuScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading and decorating a menu, as File > Open does, from the start of the
// read to the end of the decoration.
std::chrono::nanoseconds Open(const QString& commandFile, const QString& menuFile)
{
    MenuBench bench;
    drusk::MenuDocument& document = bench.document;
    bench.load(commandFile);
    const auto start = std::chrono::steady_clock::now();
    if (!document.ParseMenuFile(menuFile))
        qFatal("the benchmark menu reads wrong");
    document.DecorateMenuTree();
    return std::chrono::steady_clock::now() - start;
}

// A host of 5,000 commands (or as many as asked) as C:\TC\ in a private
// folder, with its own home, settings and registry store, the suite
// settings file C:\suite.ini naming it, and two menus to open: 1,000 and
// 10,000 items.
struct WindowHost {
    QTemporaryDir dir;
    QString smallMenu, largeMenu;

    explicit WindowHost(int commands = 5000)
    {
        const QString root = dir.path();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(root + QStringLiteral("/registry.reg")));
        qputenv("ORVANE_DRIVE_MAP", QFile::encodeName(QStringLiteral("C:=") + root + QStringLiteral("/c")));
        qputenv("WINEPREFIX", QFile::encodeName(root + QStringLiteral("/no wine")));
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/c/TC/Language"));
        WriteFile(root + QStringLiteral("/c/TC/wincmd.ini"), "[Configuration]\r\nMainMenu=C:\\TC\\start.mnu\r\n");
        WriteFile(root + QStringLiteral("/c/TC/TOTALCMD.INC"), CommandFileText(commands));
        WriteFile(root + QStringLiteral("/c/TC/start.mnu"), MenuText(10, commands));
        WriteFile(root + QStringLiteral("/c/small.mnu"), MenuText(1000, commands));
        WriteFile(root + QStringLiteral("/c/large.mnu"), MenuText(10000, commands));
        WriteFile(root + QStringLiteral("/c/suite.ini"),
                  "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
                  "[Drusk]\r\nMainWindowMaxmized=0\r\n");
        WriteFile(root + QStringLiteral("/registry.reg"),
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common]\r\n\"IniFileName\"=\"C:\\\\suite.ini\"\r\n");
        smallMenu = QStringLiteral("C:\\small.mnu");
        largeMenu = QStringLiteral("C:\\large.mnu");
    }
};

// File > Open (the file chosen) of a generated menu in the offscreen main
// window, read, decorated and shown with its catalogue. Goal: the 10,000-item
// menu at most 12 times the 1,000-item one ("ratio").
void BM_WindowOpenScaling(benchmark::State& state)
{
    const WindowHost host;
    drusk::Program program;
    drusk::frmMain* frm =
        StartDrusk(program, state, [](const drusk::frmMain& f) { return f.Catalogue.CommandCount() == 5000; });
    if (!frm)
        return;
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frm->OpenMenuFile(false, host.smallMenu, true, true, false);
        const auto t1 = Clock::now();
        frm->OpenMenuFile(false, host.largeMenu, true, true, false);
        const auto t2 = Clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    if (frm->Document->mlngCommandsInMenu < 8000)
        state.SkipWithError("the large menu did not open");
    const double runs = double(state.iterations());
    const double smallMs = std::chrono::duration<double, std::milli>(smallTime).count() / runs;
    const double largeMs = std::chrono::duration<double, std::milli>(largeTime).count() / runs;
    state.counters["small_ms"] = smallMs;
    state.counters["large_ms"] = largeMs;
    // Goal: at most 12.
    state.counters["ratio"] = largeMs / smallMs;
    frm->close();
}
BENCHMARK(BM_WindowOpenScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Saving a menu file that another program changed since it was read: the two
// versions are merged entry by entry and written as a difference against the
// file. A file of 80,000 lines may cost at most 12 times one of 8,000
// ("ratio" of BM_MergeScaling: the median of the rounds' ratios, each round
// timing both back to back). Both sides rename an item in every menu of 20,
// and the other program also adds a menu at the top. The same goal holds
// where both sides also move an item in every menu (BM_MergeMovesScaling):
// the other program its last item to the top, the user its eleventh to the
// end; and where the user moves the eleventh item of every menu into the
// next menu while the other program renames it (BM_MergeCrossMovesScaling):
// each is paired across the menus and written renamed where the user put it.
enum class MergeMoves { None, InMenu, IntoNextMenu };

QByteArray MergeMenuText(int lines, bool theirs, MergeMoves moves = MergeMoves::None)
{
    QByteArray menu = theirs ? "POPUP \"&Theirs\"\r\n    MENUITEM \"&New\", cm_Command1\r\nEND_POPUP\r\n" : "";
    const auto item = [theirs, moves](int m, int i) {
        const bool renamed = theirs && (i == 1 || (i == 10 && moves == MergeMoves::IntoNextMenu));
        return "    MENUITEM \"Item " + QByteArray::number(m * 20 + i) + (renamed ? "!" : "")
             + "\", cm_Command" + QByteArray::number((m * 20 + i) % 500) + "\r\n";
    };
    for (int m = 0; m < lines / 22; ++m) {
        menu += "POPUP \"&Menu " + QByteArray::number(m) + "\"\r\n";
        const bool lastFirst = theirs && moves == MergeMoves::InMenu;
        if (lastFirst)
            menu += item(m, 19);
        for (int i = 0; i < (lastFirst ? 19 : 20); ++i)
            menu += item(m, i);
        menu += "END_POPUP\r\n";
    }
    return menu;
}

// Reads the menu, renames the first item of every menu (and moves its
// eleventh as `moves` says), lets the other program write its version and
// times the save.
std::chrono::nanoseconds Merge(const Files& files, const QByteArray& ours, const QByteArray& theirs,
                               MergeMoves moves = MergeMoves::None)
{
    MenuBench bench;
    bench.load(files.commandFile);
    const QString menuFile = files.dir.filePath("wcmd.mnu");
    WriteFile(menuFile, ours);
    if (!bench.document.ParseMenuFile(files.menuFile))
        qFatal("the benchmark menu reads wrong");
    const std::vector<platform::ui::Node> menus = bench.document.mtvRootNode->childNodes();
    for (size_t m = 0; m < menus.size(); ++m) {
        const platform::ui::Node& menu = menus[m];
        if (const platform::ui::Node first = menu->child())
            first->setText(first->text() + QLatin1Char('?'));
        const std::vector<platform::ui::Node> items = menu->childNodes();
        if (items.size() <= 11 || moves == MergeMoves::None)
            continue;
        const bool moved = moves == MergeMoves::InMenu
                             ? bench.tree.move(items[10], items.back(), platform::ui::Relation::Next)
                             : bench.tree.move(items[10], menus[(m + 1) % menus.size()], platform::ui::Relation::Child);
        if (!moved)
            qFatal("the benchmark menu cannot be edited");
    }
    WriteFile(menuFile, theirs);
    const auto start = std::chrono::steady_clock::now();
    if (bench.document.SaveMenuFile(files.menuFile, 1) != drusk::SaveOutcome::Saved)
        qFatal("the benchmark menu cannot be written");
    const auto took = std::chrono::steady_clock::now() - start;
    // Every item once, with both sides' renames (the other program's new
    // menu holds one more).
    QFile written(menuFile);
    if (!written.open(QIODevice::ReadOnly))
        qFatal("the benchmark menu cannot be read back");
    const QByteArray merged = written.readAll();
    const qsizetype count = qsizetype(menus.size());
    const qsizetype renamed = moves == MergeMoves::IntoNextMenu ? 2 * count : count;
    if (merged.count("MENUITEM") != 20 * count + 1 || merged.count("?\"") != count
        || merged.count("!\"") != renamed)
        qFatal("the benchmark menu merged wrong");
    return took;
}

void MergeScaling(benchmark::State& state, MergeMoves moves)
{
    const Files small(0, 500);
    const Files large(0, 500);
    const QByteArray smallOurs = MergeMenuText(8000, false), smallTheirs = MergeMenuText(8000, true, moves);
    const QByteArray largeOurs = MergeMenuText(80000, false), largeTheirs = MergeMenuText(80000, true, moves);
    std::vector<double> smallMs, largeMs, ratios;
    for (auto _ : state) {
        smallMs.push_back(Milliseconds(Merge(small, smallOurs, smallTheirs, moves)));
        largeMs.push_back(Milliseconds(Merge(large, largeOurs, largeTheirs, moves)));
        ratios.push_back(largeMs.back() / smallMs.back());
    }
    state.counters["small_ms"] = Median(smallMs);
    state.counters["large_ms"] = Median(largeMs);
    // Goal: at most 12.
    state.counters["ratio"] = Median(ratios);
}

void BM_MergeScaling(benchmark::State& state)
{
    MergeScaling(state, MergeMoves::None);
}
BENCHMARK(BM_MergeScaling)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_MergeMovesScaling(benchmark::State& state)
{
    MergeScaling(state, MergeMoves::InMenu);
}
BENCHMARK(BM_MergeMovesScaling)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_MergeCrossMovesScaling(benchmark::State& state)
{
    MergeScaling(state, MergeMoves::IntoNextMenu);
}
BENCHMARK(BM_MergeCrossMovesScaling)->Unit(benchmark::kMillisecond)->Iterations(7);

// Opening a menu whose items share few commands: each command stands in
// many items, and the work per item must not grow with that number. Goal:
// File > Open in the main window of a menu of 200,000 items over 100
// commands at most 10 times that of one of 20,000 ("ratio"). Each open
// starts from the same small menu, so that neither pays for closing the
// other, and each round times both back to back: the ratio is the median
// of the rounds' ratios, as this machine's speed drifts between rounds.
// The read and decoration alone have no fixed part, so their ratio is ten
// times how much more an item of the large menu costs than one of the
// small: "item_cost_growth" shows that factor (1: none; what it is above 1
// comes from a working set the caches no longer hold).
void BM_SharedCommandsScaling(benchmark::State& state)
{
    const WindowHost host(100);
    const QString root = host.dir.path();
    WriteFile(root + QStringLiteral("/c/shared20k.mnu"), MenuText(20000, 100));
    WriteFile(root + QStringLiteral("/c/shared200k.mnu"), MenuText(200000, 100));
    const QString small = QStringLiteral("C:\\shared20k.mnu");
    const QString large = QStringLiteral("C:\\shared200k.mnu");
    const QString start = QStringLiteral("C:\\TC\\start.mnu");
    const QString commands = QStringLiteral("C:\\TC\\TOTALCMD.INC");
    drusk::Program program;
    drusk::frmMain* frm =
        StartDrusk(program, state, [](const drusk::frmMain& f) { return f.Catalogue.CommandCount() == 100; });
    if (!frm)
        return;
    using Clock = std::chrono::steady_clock;
    const auto timedOpen = [&](const QString& menu) {
        frm->OpenMenuFile(false, start, true, true, false);
        const auto t0 = Clock::now();
        frm->OpenMenuFile(false, menu, true, true, false);
        return Clock::now() - t0;
    };
    // One untimed round first: the first load of the large menu maps and
    // clears fresh memory that later loads find ready.
    timedOpen(small);
    timedOpen(large);
    Open(commands, small);
    Open(commands, large);
    std::vector<double> smallMs, largeMs, ratios, growth;
    for (auto _ : state) {
        smallMs.push_back(Milliseconds(timedOpen(small)));
        largeMs.push_back(Milliseconds(timedOpen(large)));
        ratios.push_back(largeMs.back() / smallMs.back());
        const auto smallRead = Open(commands, small);
        const auto largeRead = Open(commands, large);
        growth.push_back(double(largeRead.count()) / double(smallRead.count()) / 10);
    }
    if (frm->Document->mlngCommandsInMenu < 150000)
        state.SkipWithError("the large menu did not open");
    state.counters["small_ms"] = Median(smallMs);
    state.counters["large_ms"] = Median(largeMs);
    // Goal: at most 10.
    state.counters["ratio"] = Median(ratios);
    state.counters["item_cost_growth"] = Median(growth);
    frm->close();
}
BENCHMARK(BM_SharedCommandsScaling)->Unit(benchmark::kMillisecond)->Iterations(7);

// Commands dropped on a menu from the command list: the selected rows put in
// one by one as the drop does. Goal: 1,000 commands at most 12 times 100.
void BM_DropCommandsScaling(benchmark::State& state)
{
    const WindowHost host;
    drusk::Program program;
    drusk::frmMain* frm =
        StartDrusk(program, state, [](const drusk::frmMain& f) { return f.ListView1->count() >= 1000; });
    if (!frm)
        return;
    using Clock = std::chrono::steady_clock;
    const auto drop = [frm](int rows) {
        frm->OpenMenuFile(false, QStringLiteral("C:\\TC\\start.mnu"), false, true, false);
        frm->ShowAllCategory();
        int selected = 0;
        for (int i = 1; i <= frm->ListView1->count() && selected < rows; ++i) {
            const platform::ui::Item row = frm->ListView1->item(i);
            bool numeric = false;
            row->tag().toString().toInt(&numeric);
            if (numeric && !frm->Catalogue.GetCommandExistInMenu(row->tag().toInt())) {
                row->setSelected(true);
                ++selected;
            }
        }
        const platform::ui::Node menu = frm->Document->mtvRootNode->child();
        const auto start = Clock::now();
        frm->mblnCommandListActive = true;
        frm->Document->mtvSelectedNode = menu;
        frm->mlngInsertRelation = 4;
        frm->AddOrRemoveSelectedCommands(true);
        const auto took = Clock::now() - start;
        if (menu->children() < rows)
            qFatal("the benchmark drop put too few commands in");
        frm->Document->mblnDocumentChanged = false;
        return took;
    };
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        smallTime += drop(100);
        largeTime += drop(1000);
    }
    state.counters["ratio"] = double(largeTime.count()) / double(smallTime.count());
    frm->close();
}
BENCHMARK(BM_DropCommandsScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

// The find window's search through the command list: the one hit is the
// last command, so each search looks at every row from its start on.
// Goal: the whole list at most 12 times its last tenth.
void BM_FindStringScaling(benchmark::State& state)
{
    const WindowHost host;
    drusk::Program program;
    drusk::frmMain* frm =
        StartDrusk(program, state, [](const drusk::frmMain& f) { return f.Catalogue.CommandCount() == 5000; });
    if (!frm)
        return;
    using Clock = std::chrono::steady_clock;
    frm->ShowAllCategory();
    int last = frm->Catalogue.LinesCount();
    while (last > 0 && frm->Catalogue.GetCommandType(last) > 1)
        --last;
    const QString sought = frm->Catalogue.GetCommandMenuDescription(last);
    const auto search = [frm, last, &sought](int from) {
        const auto start = Clock::now();
        for (int round = 0; round < 50; ++round)
            if (frm->FindString(sought, from, 0, 1) != last + 1)
                qFatal("the benchmark search misses its hit");
        return Clock::now() - start;
    };
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        smallTime += search(last - last / 10);
        largeTime += search(0);
    }
    state.counters["ratio"] = double(largeTime.count()) / double(smallTime.count());
    frm->close();
}
BENCHMARK(BM_FindStringScaling)->Unit(benchmark::kMillisecond)->Iterations(1);


// The heap in use, large blocks mapped on their own included.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A menu whose one item has a caption of 20 MB on one line, opened by File >
// Open in the offscreen main window: the open costs at most five times
// reading the file's lines as text ("long_open_ratio"), a step of the
// interface (an item chosen, the tree and the command list repainted) at
// most 50 ms ("long_step_ms"; about half a minute while the views laid the
// whole caption out), and the open document at most ten times the file's
// size in memory ("long_memory_ratio").
void BM_LongLine(benchmark::State& state)
{
    // A host of about as many commands as a real one has.
    const WindowHost host(700);
    drusk::Program program;
    drusk::frmMain* frm = StartDrusk(program, state);
    if (!frm)
        return;
    frm->show();
    const QByteArray caption(20 * 1024 * 1024, 'x');
    const QByteArray file = "POPUP \"&Menu\"\r\n    MENUITEM \"" + caption + "\", cm_Command1\r\n"
                          + "    MENUITEM \"&Short\", cm_Command2\r\nEND_POPUP\r\n";
    WriteFile(host.dir.filePath(QStringLiteral("c/long.mnu")), file);
    const QString path = QStringLiteral("C:\\long.mnu");
    using Clock = std::chrono::steady_clock;
    Clock::duration read{}, open{}, steps{};
    double memory = 0;
    for (auto _ : state) {
        frm->OpenMenuFile(false, host.smallMenu, true, true, false);
        // Both the read and the open start with the heap handed back to the
        // system, as in a program that has just started: each pays for the
        // memory it takes fresh.
        malloc_trim(0);
        auto start = Clock::now();
        const platform::Result<QByteArray> bytes = platform::readFile(path);
        const drusk::MenuFileLines lines = drusk::SplitMenuFile(*bytes, false);
        qsizetype characters = 0;
        for (const drusk::RawLine& line : lines.Lines)
            characters += drusk::DecodeMenuText(line.Bytes, lines.Encoding).size();
        read += Clock::now() - start;
        if (characters < caption.size())
            qFatal("the long menu does not read");

        malloc_trim(0);
        const size_t before = HeapInUse();
        start = Clock::now();
        frm->OpenMenuFile(false, path, true, true, false);
        QCoreApplication::processEvents();
        open += Clock::now() - start;
        memory += double(HeapInUse() - before) / double(file.size());
        const platform::ui::Node menu = frm->Document->mtvRootNode->child();
        if (!menu || menu->children() != 2 || menu->child()->text().size() != caption.size())
            qFatal("the long caption was not read whole");

        start = Clock::now();
        for (const platform::ui::Node& node : {menu, menu->child(), menu->child()->next(), menu->child()}) {
            frm->TreeView1->setSelectedItem(node);
            frm->TreeNodeClick(node);
            frm->TreeView1->viewport()->repaint();
            frm->ListView1->viewport()->repaint();
        }
        steps += Clock::now() - start;
    }
    const double rounds = double(state.iterations());
    const auto ms = [rounds](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / rounds; };
    state.counters["long_open_ms"] = ms(open);
    state.counters["long_step_ms"] = ms(steps) / 4;
    // Goals: at most 5, 50 ms and 10.
    state.counters["long_open_ratio"] = double(open.count()) / double(read.count());
    state.counters["long_memory_ratio"] = memory / rounds;
    frm->close();
}
BENCHMARK(BM_LongLine)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // The heap Drusk's own main sets up, so loads run as they do in the program.
    platform::prepareHeapForLargeDocuments();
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
