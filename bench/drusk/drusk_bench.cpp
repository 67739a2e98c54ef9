// Reading, decorating and writing a main-menu file against a catalogue. The
// work must grow with the size: a menu of 10,000 items over 5,000 commands
// may cost at most 12 times a menu of 1,000 items over 500 commands
// ("ratio" of BM_MenuScaling). Lookups of commands are hashed once per load,
// so neither the read nor the decoration scans the catalogue per item.
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

class Icons : public drusk::IconKeySource {
public:
    QString GetIconKey(const QString&, bool blnTicked) const override
    {
        return blnTicked ? drusk::CheckedIconKey : drusk::UnCheckedIconKey;
    }
};

class QuietWindow : public drusk::MenuWindow {
public:
    void ProgressStart(const QString&, int) override {}
    void ProgressIncrease() override {}
    void ProgressFinish() override {}
    void TreeNodeClick(const platform::ui::Node&) override {}
    void UpdateCommandCountStatus() override {}
    void ShowAllCategory() override {}
    void SetSaveButtonImage() override {}
    void SetStartMenuChecked(bool) override {}
    void SetHelpBreakChecked(bool) override {}
    void NewDocument() override {}
    void FillCategoryList() override {}
    void AddRecentFile(const QString&) override {}
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// A command file of `commands` commands in categories of 50, and a menu of
// `items` items in menus of 20, each item naming a command by name.
struct Files {
    QTemporaryDir dir;
    QString commandFile, menuFile, outFile;

    Files(int items, int commands)
    {
        QByteArray inc;
        for (int c = 0; c < commands; ++c) {
            if (c % 50 == 0)
                inc += "[_____Category " + QByteArray::number(c / 50) + "_____]=0\r\n";
            inc += "cm_Command" + QByteArray::number(c) + "=" + QByteArray::number(1000 + c) + ";Command number "
                 + QByteArray::number(c) + "\r\n";
        }
        inc += "[_____Commands with parameters_____]=0\r\n";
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
        WriteFile(dir.filePath("totalcmd.inc"), inc);
        WriteFile(dir.filePath("wcmd.mnu"), menu);
        commandFile = platform::toWindowsPath(dir.filePath("totalcmd.inc"));
        menuFile = platform::toWindowsPath(dir.filePath("wcmd.mnu"));
        outFile = platform::toWindowsPath(dir.filePath("out.mnu"));
    }
};

// One round: load the catalogue, read the menu, decorate it, write it.
std::chrono::nanoseconds Round(const Files& files)
{
    Icons icons;
    QuietWindow window;
    drusk::cIncFile catalogue(icons);
    platform::ui::TreeView tree;
    drusk::MenuDocument document(tree, catalogue, window);
    const auto start = std::chrono::steady_clock::now();
    catalogue.ReadTotalcmdInc(files.commandFile);
    catalogue.RemoveCommandsWithParameters();
    catalogue.CreateCategoryList();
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
