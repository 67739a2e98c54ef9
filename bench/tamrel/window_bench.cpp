// Tamrel's main window over the document-load benchmark's inputs (a generated
// data file of 3,000 described keys with an "[%Entire_File_Sections%]"
// template over a generated wincmd.ini of 500 sections of 100 keys). Each
// benchmark reports `ratio` of the main thread's processor times, to be read
// against its goal:
//   OpenAgainstLoad   ratio = the window's open (document, tree, first
//                     category listed) / the document's load alone        <= 1.25
//   BranchViewScaling ratio = Branch View of the category holding the
//                     generated keys, 50,000 rows / 5,000 rows              <= 12
//   FirstBranchViewScaling  the same, each the first fill right after its
//                     host pair was loaded                                  <= 12
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "platform/ui/responder.h"
#include "tamrel/fuzz/FuzzApplication.h"
#include "tamrel/TamrelProgram.h"
#include "tamrel/frmMain.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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

using tamrel::fuzz::QuietWindow;

// No dialog may stop a benchmark: any question is a fault of the set-up.
class NoDialogs : public platform::ui::Responder {
public:
    platform::ui::Answer message(const platform::ui::MessageRequest& r) override { fail(r.text); }
    platform::ui::InputResult input(const platform::ui::InputRequest&) override { fail(QStringLiteral("input")); }
    platform::ui::FileResult file(const platform::ui::FileRequest&) override { fail(QStringLiteral("file")); }
    platform::ui::ColorResult color(const platform::ui::ColorRequest&) override { fail(QStringLiteral("colour")); }
    platform::ui::FontResult font(const platform::ui::FontRequest&) override { fail(QStringLiteral("font")); }
    platform::ui::FolderResult folder(const platform::ui::FolderRequest&) override { fail(QStringLiteral("folder")); }
    QAction* popup(QMenu*, const QPoint&) override { fail(QStringLiteral("menu")); }

private:
    [[noreturn]] static void fail(const QString& what) { qFatal("unexpected dialog: %s", qPrintable(what)); }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// The document-load benchmark's data file: 3,000 keys with descriptions in
// 300 categories under 30 main categories, plus one template of every section.
QByteArray DataFile()
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<orvane_tc_editors_data_file>\r\n";
    const QByteArray words = QByteArray("This key changes how the program behaves in one respect. ").repeated(6);
    for (int m = 0; m < 30; ++m) {
        text += "\t<main_category title=\"Main " + QByteArray::number(m) + "\">\r\n";
        for (int c = 0; c < 10; ++c) {
            const int category = m * 10 + c;
            text += "\t\t<category title=\"Category " + QByteArray::number(category) + "\">\r\n";
            for (int k = 0; k < 10; ++k) {
                const int key = category * 10 + k;
                text += "\t\t\t<key name=\"SettingKey" + QByteArray::number(key % 100) + "\" title=\"Key " +
                        QByteArray::number(key) + "\" file=\"Wincmd.ini\" section=\"Section" +
                        QByteArray::number(key % 600) + "\" default=\"" + QByteArray::number(key % 3) +
                        "\" version=\"7.0\">\r\n\t\t\t\t<description>" + words + "\\nKey " + QByteArray::number(key) +
                        ".</description>\r\n\t\t\t</key>\r\n";
            }
            text += "\t\t</category>\r\n";
        }
        text += "\t</main_category>\r\n";
    }
    text += "\t<main_category title=\"Everything\">\r\n\t\t<category title=\"All sections\">\r\n"
            "\t\t\t<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"><description>Any."
            "</description></section>\r\n\t\t</category>\r\n\t</main_category>\r\n";
    text += "</orvane_tc_editors_data_file>\r\n";
    return text;
}

// A settings file of `sections` sections of 100 keys each.
QByteArray HostFile(int sections)
{
    QByteArray text = "[Configuration]\r\nResolutionSpecific=0\r\n";
    for (int s = 0; s < sections; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 100; ++k)
            text += "SettingKey" + QByteArray::number(k) + "=C:\\Program Files\\Tools\\value" +
                    QByteArray::number(s * 100 + k) + "\r\n";
    }
    return text;
}

// The window started once, as the program starts it, on the large pair.
struct World {
    QTemporaryDir dir;
    QString dataFile, largeIni, smallIni, ftpIni;
    NoDialogs noDialogs;
    tamrel::TamrelProgram* program = nullptr;
    tamrel::frmMain* window = nullptr;

    World()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(dir.path() + "/registry.reg"));
        qputenv("WINEPREFIX", QFile::encodeName(dir.path() + "/no-prefix"));
        qunsetenv("COMMANDER_PATH");
        WriteFile(dir.filePath("English.vorq"), DataFile());
        WriteFile(dir.filePath("large.ini"), HostFile(500));
        WriteFile(dir.filePath("small.ini"), HostFile(50));
        WriteFile(dir.filePath("wcx_ftp.ini"), "[General]\r\nFirewallType=0\r\n");
        dataFile = platform::toWindowsPath(dir.filePath("English.vorq"));
        largeIni = platform::toWindowsPath(dir.filePath("large.ini"));
        smallIni = platform::toWindowsPath(dir.filePath("small.ini"));
        ftpIni = platform::toWindowsPath(dir.filePath("wcx_ftp.ini"));
        qputenv("COMMANDER_INI", QFile::encodeName(dir.filePath("large.ini")));
        const QString settings = platform::toWindowsPath(dir.filePath("orvane tc editors.ini"));
        WriteFile(dir.filePath("orvane tc editors.ini"),
                  "[Tamrel]\r\nStartUpDataFile=" + dataFile.toUtf8() + "\r\nLastKey=none\r\n[Common]\r\nUserDefinedWcxftp=" +
                      ftpIni.toUtf8() + "\r\n");
        if (!cRegistry().WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), settings, 1))
            qFatal("the registry store cannot be written");
        platform::ui::setResponder(&noDialogs);
        program = new tamrel::TamrelProgram({QStringLiteral("/i=") + largeIni, QStringLiteral("/f=") + ftpIni});
        Main(*program);
        window = program->Main();
        if (!window)
            qFatal("the main window did not open");
        while (window->DataFile().isEmpty())
            QCoreApplication::processEvents();
    }
};

World& TheWorld()
{
    static World* world = new World; // lives to the end: its window closes with the program
    return *world;
}

void UsePair(const QString& wincmd)
{
    World& w = TheWorld();
    if (WincmdIni != wincmd)
        w.window->OpenHostFiles(false, wincmd, w.ftpIni, false);
}

Clock::duration DocumentLoad()
{
    World& w = TheWorld();
    if (!platform::profile::clearCache())
        qFatal("the INI cache cannot be cleared");
    // One document loaded again and again, as the window's is: both reuse
    // what the last load allocated.
    static QuietWindow quiet;
    static tamrel::DataDocument document(quiet);
    const auto start = Clock::now();
    if (!document.LoadDataFile(w.dataFile))
        qFatal("the benchmark data file does not load");
    return Clock::now() - start;
}

Clock::duration WindowOpen()
{
    World& w = TheWorld();
    if (!platform::profile::clearCache())
        qFatal("the INI cache cannot be cleared");
    const auto start = Clock::now();
    if (!w.window->OpenDataFile(false, w.dataFile))
        qFatal("the window did not open the data file");
    QCoreApplication::processEvents();
    const auto took = Clock::now() - start;
    if (w.window->ListView1->count() == 0)
        qFatal("no category was listed");
    return took;
}

void BM_OpenAgainstLoad(benchmark::State& state)
{
    UsePair(TheWorld().largeIni);
    // Not counted: every counted load then replaces a loaded document, as
    // each open of the window does.
    DocumentLoad();
    Clock::duration load{}, open{};
    for (auto _ : state) {
        load += DocumentLoad();
        open += WindowOpen();
    }
    // Goal: at most 1.25.
    state.counters["ratio"] = double(open.count()) / double(load.count());
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(load).count() / double(state.iterations());
}
// Ten rounds: a round takes well under a tenth of a second, and one spike of
// the machine's other work in one of three rounds moved the ratio by 0.1-0.2.
BENCHMARK(BM_OpenAgainstLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Branch View of "All sections": every generated key of the host file (100 a
// section, and the one key of [Configuration]). The list is emptied first,
// outside the time, so each run fills it from the same state.
Clock::duration BranchView(int expectedRows)
{
    World& w = TheWorld();
    platform::ui::Node all;
    for (const platform::ui::Node& node : w.window->TreeView1->nodes())
        if (node->text() == QLatin1String("All sections"))
            all = node;
    if (!all)
        qFatal("no category of the generated keys");
    if (!w.window->mnuViewBranchView->isChecked())
        w.window->ToggleBranchView(false);
    w.window->ListView1->clear();
    const auto start = Clock::now();
    w.window->SelectTreeNode(all);
    const auto took = Clock::now() - start;
    if (w.window->ListView1->count() != expectedRows)
        qFatal("Branch View listed %d rows", int(w.window->ListView1->count()));
    return took;
}

// The median of several fills on one host pair, after one fill that is not
// counted: a 5,000-row fill takes milliseconds, so a single run is at the
// mercy of the machine's other work. The uncounted first fill after a host
// load is the slow one (at 50,000 rows about four times the later ones, most
// of it in the allocator reusing what the load freed); it measures the load's
// leftovers rather than the fill.
Clock::duration MedianBranchView(const QString& wincmd, int expectedRows)
{
    UsePair(wincmd);
    BranchView(expectedRows);
    std::vector<Clock::duration> runs;
    for (int i = 0; i < 9; ++i)
        runs.push_back(BranchView(expectedRows));
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void BM_BranchViewScaling(benchmark::State& state)
{
    Clock::duration small{}, large{};
    for (auto _ : state) {
        small += MedianBranchView(TheWorld().smallIni, 5001);
        large += MedianBranchView(TheWorld().largeIni, 50001);
    }
    TheWorld().window->ToggleBranchView(false);
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
    state.counters["small_ms"] = std::chrono::duration<double, std::milli>(small).count() / double(state.iterations());
    state.counters["large_ms"] = std::chrono::duration<double, std::milli>(large).count() / double(state.iterations());
}
BENCHMARK(BM_BranchViewScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first Branch View right after the host pair was loaded, as a user
// meets it: medians of five, each after a load of the other pair. `reload_ms`
// is the load of the large pair into the open window.
void BM_FirstBranchViewScaling(benchmark::State& state)
{
    std::vector<Clock::duration> small, large, reload;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            UsePair(TheWorld().smallIni);
            small.push_back(BranchView(5001));
            const auto start = Clock::now();
            UsePair(TheWorld().largeIni);
            reload.push_back(Clock::now() - start);
            large.push_back(BranchView(50001));
        }
    }
    TheWorld().window->ToggleBranchView(false);
    const auto median = [](std::vector<Clock::duration>& runs) {
        std::sort(runs.begin(), runs.end());
        return std::chrono::duration<double, std::milli>(runs[runs.size() / 2]).count();
    };
    // Goal: at most 12.
    state.counters["ratio"] = median(large) / median(small);
    state.counters["small_ms"] = median(small);
    state.counters["large_ms"] = median(large);
    state.counters["reload_ms"] = median(reload);
}
BENCHMARK(BM_FirstBranchViewScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The heap Tamrel's own main sets up, so loads run as they do in the program.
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
