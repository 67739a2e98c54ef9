// Fennox over a generated host: opening its settings file with every command
// shown against a bare window start plus the catalogue's load alone, the
// growth of Find Next and of a sort by code with ten times the rows, and of
// the two exports with ten times the menu lines or the list rows. Big files:
// 500 and 5,000 shortcuts, a start menu of 300 and 3,000 items and 2,000 and
// 20,000 user commands, opened and every category shown ("BM_BigFiles",
// each ratio at most 12).
#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "fennox/FennoxProgram.h"
#include "fennox/Module1.h"
#include "fennox/frmExportToClipboard.h"
#include "fennox/frmMain.h"
#include "platform/core/paths.h"
#include "platform/ui/listview.h"
#include "platform/ui/modellistview.h"
#include "platform/ui/responder.h"
#include "testsupport/sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <time.h>

namespace {

// The main thread's processor time: the machine's other work changes it far
// less than wall time, which matters for ratios of two runs.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(qint64(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A host folder: 5,000 commands in 50 categories, 2,000 shortcuts (a tenth
// in [ShortcutsWin], a tenth aliases), all of it times `scale`.
struct GeneratedHost {
    QString folder, wincmd, commands;

    GeneratedHost(const orvane::test::Sandbox& sandbox, const QString& name, int scale)
    {
        const int commandCount = 5000 * scale;
        const int categories = 50 * scale;
        QByteArray inc = "; generated\r\n";
        for (int c = 0; c < categories; ++c) {
            inc += "[_____Category " + QByteArray::number(c) + "_____]=0\r\n";
            for (int i = c; i < commandCount; i += categories) {
                const QByteArray n = QByteArray::number(i + 100);
                inc += "cm_Command" + n + "=" + n + ";Command number " + n + "\r\n";
            }
        }
        inc += "[_____Commands with parameters_____]=0\r\ncd ..=-2;up\r\n";
        QByteArray shortcuts = "[Shortcuts]\r\n", win = "[ShortcutsWin]\r\n", alias = "[Alias]\r\n";
        for (int i = 0; i < 2000 * scale; ++i) {
            const QByteArray reference = "cm_Command" + QByteArray::number((i * 7) % commandCount + 100);
            const QByteArray key = "CAS+K" + QByteArray::number(i);
            if (i % 10 == 8)
                win += key + "=" + reference + "\r\n";
            else if (i % 10 == 9)
                alias += "alias" + QByteArray::number(i) + "=" + reference + "\r\n";
            else
                shortcuts += key + "=" + reference + "\r\n";
        }
        commands = platform::toWindowsPath(sandbox.writeFile(name + QStringLiteral("/TOTALCMD.INC"), inc));
        wincmd = platform::toWindowsPath(sandbox.writeFile(name + QStringLiteral("/wincmd.ini"),
                                                           "[Configuration]\r\nx=1\r\n" + shortcuts + win + alias));
        folder = platform::toWindowsPath(sandbox.path(name));
    }
};

// Fennox as its main starts it on the host; returns when the first
// activation has filled the lists.
std::unique_ptr<fennox::FennoxProgram> StartFennox(const GeneratedHost& host)
{
    qputenv("Commander_Path", host.folder.toLocal8Bit());
    qputenv("Commander_INI", host.wincmd.toLocal8Bit());
    auto program = std::make_unique<fennox::FennoxProgram>();
    Main(*program);
    while (!program->Main()->LoadComplete())
        QCoreApplication::processEvents();
    return program;
}

void StopFennox(std::unique_ptr<fennox::FennoxProgram>& program)
{
    program->Main()->close();
    QCoreApplication::processEvents();
    program.reset();
    LinkedProgram = nullptr;
}

// The catalogue's part of the opening alone, into a plain list.
int CatalogueLoad(const GeneratedHost& host, platform::ui::ModelListView& list)
{
    orvane::test::TestOwner owner;
    WincmdIni = host.wincmd;
    cIncFile file(owner);
    file.ReadTotalcmdInc(host.commands);
    file.RemoveCommandsWithParameters();
    file.CreateCategoryList();
    file.ReadCurrentShortcuts();
    file.MarkUsedDefaultHotkey();
    file.ShowCommands(0, true, &list);
    ProgressWindow().Finish();
    return list.count();
}

void BM_OpenAgainstItsParts(benchmark::State& state)
{
    orvane::test::Sandbox sandbox;
    const GeneratedHost host(sandbox, QStringLiteral("host"), 1);
    for (auto _ : state) {
        // A bare window with two lists, shown.
        const auto t0 = Clock::now();
        {
            QMainWindow bare;
            auto* lists = new QWidget(&bare);
            bare.setCentralWidget(lists);
            new platform::ui::ListView(lists);
            auto* commands = new platform::ui::ModelListView(lists);
            for (int c = 0; c < 7; ++c)
                commands->addColumn(QString());
            bare.show();
            QCoreApplication::processEvents();
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(CatalogueLoad(host, *commands));
            const auto t2 = Clock::now();
            state.counters["bare_window_ms"] = Ms(t1 - t0);
            state.counters["catalogue_ms"] = Ms(t2 - t1);
        }
        Profile.reset();
        const auto t3 = Clock::now();
        auto fennoxProgram = StartFennox(host);
        const auto t4 = Clock::now();
        state.counters["fennox_ms"] = Ms(t4 - t3);
        StopFennox(fennoxProgram);
    }
    // Goal: at most 1.5.
    state.counters["ratio"] =
        state.counters["fennox_ms"] / (state.counters["bare_window_ms"] + state.counters["catalogue_ms"]);
}
BENCHMARK(BM_OpenAgainstItsParts)->Unit(benchmark::kMillisecond)->Iterations(1);

// Find Next over every row (a text no row holds) and a sort by code, each
// a few times so that one pass's noise counts less; the time of one.
std::pair<double, double> FindAndSort(const GeneratedHost& host)
{
    constexpr int kPasses = 5;
    auto program = StartFennox(host);
    fennox::frmMain* window = program->Main();
    const auto t0 = Clock::now();
    for (int i = 0; i < kPasses; ++i)
        benchmark::DoNotOptimize(window->FindString(QStringLiteral("no such text"), 0, 0, 0));
    const auto t1 = Clock::now();
    fennox::SortedList = 1;
    fennox::SortedColumn = 4;
    window->ListView1->setSorted(true);
    const auto t2 = Clock::now();
    // By code, first from the Default Hotkey order, then each click flips the
    // order; the list's layout of its rows, which Qt may put off until the
    // next paint, counts (asking for a row's place forces it).
    for (int i = 0; i < 2 * kPasses; ++i) {
        window->ListView1_ColumnClick(3);
        benchmark::DoNotOptimize(window->ListView1->visualItemRect(window->ListView1->item(1)));
    }
    const auto t3 = Clock::now();
    fennox::SortedList = 0;
    StopFennox(program);
    return {Ms(t1 - t0) / kPasses, Ms(t3 - t2) / (2 * kPasses)};
}

// A step's times at both sizes and their ratio.
void Scaling(benchmark::State& state, const std::string& step, double small, double large)
{
    state.counters[step + "_small_ms"] = small;
    state.counters[step + "_large_ms"] = large;
    state.counters[step + "_ratio"] = large / small;
}

void BM_FindAndSortScaling(benchmark::State& state)
{
    orvane::test::Sandbox sandbox;
    const GeneratedHost small(sandbox, QStringLiteral("small"), 1);
    const GeneratedHost large(sandbox, QStringLiteral("large"), 10);
    for (auto _ : state) {
        const auto [smallFind, smallSort] = FindAndSort(small);
        const auto [largeFind, largeSort] = FindAndSort(large);
        // Goals: at most 12 each.
        Scaling(state, "find", smallFind, largeFind);
        Scaling(state, "sort", smallSort, largeSort);
    }
}
BENCHMARK(BM_FindAndSortScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

// A main-menu file of `lines` lines: popups of twenty items, each item a
// command of the generated host with an old hotkey text to replace.
QString WriteMenu(orvane::test::Sandbox& sandbox, const QString& name, int lines)
{
    QByteArray menu;
    int written = 0;
    for (int popup = 0; written < lines; ++popup) {
        menu += "POPUP \"Menu " + QByteArray::number(popup) + "\"\r\n";
        ++written;
        for (int i = 0; i < 20 && written < lines - 1; ++i, ++written) {
            const QByteArray n = QByteArray::number((popup * 20 + i) % 5000 + 100);
            menu += "    MENUITEM \"Item " + n + "\\tCtrl+X\", cm_Command" + n + "\r\n";
        }
        menu += "END_POPUP\r\n";
        ++written;
    }
    return platform::toWindowsPath(sandbox.writeFile(name, menu));
}

// The export ends by saying how many captions it changed: read and closed at once.
class ReportRead : public platform::ui::DialogResponder {
public:
    ReportRead() : m_previous(platform::ui::setResponder(this)) {}
    ~ReportRead() override { platform::ui::setResponder(m_previous); }
    ReportRead(const ReportRead&) = delete;
    ReportRead& operator=(const ReportRead&) = delete;
    platform::ui::Answer message(const platform::ui::MessageRequest& request) override
    {
        if (request.icon == platform::ui::MessageIcon::Information)
            return platform::ui::Answer::OK;
        return DialogResponder::message(request);
    }

private:
    platform::ui::Responder* m_previous;
};

double ExportOnce(fennox::frmMain* window, orvane::test::Sandbox& sandbox, const QString& name, int lines)
{
    const ReportRead report;
    constexpr int kPasses = 3;
    double total = 0;
    for (int i = 0; i < kPasses; ++i) {
        // Each pass exports into the untouched menu.
        const QString menu = WriteMenu(sandbox, name, lines);
        const auto t0 = Clock::now();
        window->ExportToMainMenuFile(menu);
        total += Ms(Clock::now() - t0);
    }
    return total / kPasses;
}

void BM_MainMenuExportScaling(benchmark::State& state)
{
    orvane::test::Sandbox sandbox;
    const GeneratedHost host(sandbox, QStringLiteral("host"), 1);
    auto program = StartFennox(host);
    fennox::frmMain* window = program->Main();
    fennox::ExportToMainMenuOptions = QStringLiteral("1,1,1,1,1,0, = ,0,0,1,1");
    for (auto _ : state) {
        const double small = ExportOnce(window, sandbox, QStringLiteral("menus/small.mnu"), 1000);
        const double large = ExportOnce(window, sandbox, QStringLiteral("menus/large.mnu"), 10000);
        state.counters["export_1000_ms"] = small;
        state.counters["export_10000_ms"] = large;
        // Goal: at most 12.
        state.counters["ratio"] = large / small;
    }
    StopFennox(program);
}
BENCHMARK(BM_MainMenuExportScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HtmlListScaling(benchmark::State& state)
{
    orvane::test::Sandbox sandbox;
    const GeneratedHost host(sandbox, QStringLiteral("host"), 1);
    auto program = StartFennox(host);
    fennox::frmMain* window = program->Main();
    window->mnuFileExportToClipboard->trigger();
    fennox::frmExportToClipboard* dialog = window->ExportListWindow();
    // Description, command, code, both hotkeys, alias, as HTML.
    for (int box : {0, 1, 2, 3, 4, 7, 8})
        dialog->chkColumn[size_t(box)]->setChecked(true);
    const auto render = [dialog](int rows) {
        constexpr int kPasses = 3;
        const auto t0 = Clock::now();
        for (int i = 0; i < kPasses; ++i) {
            dialog->RenderList(rows);
            benchmark::DoNotOptimize(dialog->mstrList.size());
        }
        return Ms(Clock::now() - t0) / kPasses;
    };
    for (auto _ : state) {
        const double small = render(500);
        const double large = render(5000);
        state.counters["html_500_ms"] = small;
        state.counters["html_5000_ms"] = large;
        // Goal: at most 12.
        state.counters["ratio"] = large / small;
    }
    StopFennox(program);
}
BENCHMARK(BM_HtmlListScaling)->Unit(benchmark::kMillisecond)->Iterations(1);


// A host of big files: the generated host's commands, `shortcuts` bindings,
// a start menu of `items` items (a hotkey on the first 24) and a
// Usercmd.ini of `commands` user commands.
struct BigHost {
    GeneratedHost host;
    BigHost(orvane::test::Sandbox& sandbox, const QString& name, int shortcuts, int items, int commands)
        : host(sandbox, name, 1)
    {
        QByteArray bindings = "[Shortcuts]\r\n";
        for (int i = 0; i < shortcuts; ++i)
            bindings += "CAS+K" + QByteArray::number(i) + "=" + (i % 3 ? "cm_Command" + QByteArray::number(i % 5000 + 100) : "em_cmd" + QByteArray::number(i % commands)) + "\r\n";
        QByteArray menu = "[user]\r\n";
        int n = 0;
        for (int c = 0; c < items;) {
            ++n;
            menu += "menu" + QByteArray::number(n) + "=-Group " + QByteArray::number(n) + "\r\n";
            for (int i = 0; i < 10 && c < items; ++i, ++c) {
                ++n;
                menu += "menu" + QByteArray::number(n) + "=Item " + QByteArray::number(c) + "\r\ncmd" + QByteArray::number(n) + "=tool.exe\r\n";
                if (c < 24)
                    menu += "key" + QByteArray::number(n) + "=" + QByteArray::number(c + 1) + "\r\n";
            }
            menu += "menu" + QByteArray::number(++n) + "=--\r\n";
        }
        QByteArray usercmd;
        for (int i = 0; i < commands; ++i)
            usercmd += "[em_cmd" + QByteArray::number(i) + "]\r\ncmd=tool" + QByteArray::number(i) + ".exe\r\nmenu=Tool " + QByteArray::number(i) + "\r\n";
        sandbox.writeFile(name + QStringLiteral("/wincmd.ini"), "[Configuration]\r\nx=1\r\n" + menu + bindings);
        sandbox.writeFile(name + QStringLiteral("/usercmd.ini"), usercmd);
    }
};

// Opening and every category's list shown once, at one and ten times the
// big host.
std::pair<double, double> BigRound(const BigHost& big)
{
    const auto t0 = Clock::now();
    auto program = StartFennox(big.host);
    const auto t1 = Clock::now();
    fennox::frmMain* window = program->Main();
    int rows = 0;
    for (int i = 1; i <= window->ListView2->count(); ++i) {
        window->ListView2_ItemClick(window->ListView2->item(i));
        rows += window->ListView1->count();
    }
    const auto t2 = Clock::now();
    if (rows == 0)
        qFatal("the benchmark's lists showed nothing");
    StopFennox(program);
    return {Ms(t1 - t0), Ms(t2 - t1)};
}

void BM_BigFiles(benchmark::State& state)
{
    orvane::test::Sandbox sandbox;
    const BigHost small(sandbox, QStringLiteral("bigsmall"), 500, 300, 2000);
    const BigHost large(sandbox, QStringLiteral("biglarge"), 5000, 3000, 20000);
    BigRound(small); // Qt's first-time costs
    for (auto _ : state) {
        const auto [smallOpen, smallLists] = BigRound(small);
        const auto [largeOpen, largeLists] = BigRound(large);
        // Goals: at most 12 each.
        Scaling(state, "open", smallOpen, largeOpen);
        Scaling(state, "lists", smallLists, largeLists);
    }
}
BENCHMARK(BM_BigFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every file and the registry store in a folder of their own, never the user's.
    orvane::test::Sandbox processSandbox;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
