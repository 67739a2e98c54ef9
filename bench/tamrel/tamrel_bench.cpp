// Loading Tamrel's document: a generated data file (3,000 described keys in
// 300 categories, about 1.5 MB) with an "[%Entire_File_Sections%]" template
// over a generated wincmd.ini. One load reads the data file, gives ids, reads
// both host files into caches, expands the template and stamps every key
// with its state. Each benchmark reports `ratio`, to be read against its goal:
//   LoadAgainstParse  ratio = load / (pugixml load + one INI parse), 2 MB file  <= 15
//   LoadScaling       ratio = load over the 2 MB file / over a 0.2 MB one        <= 12
//   SaveScaling       ratio = Save of 5,000 changed keys / Save of 500             <= 12
//   ImportScaling     ratio = import of 2,500 keys (250 categories) / of 250 (25)   <= 12
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/ini/document.h"
#include "platform/ini/profile.h"
#include "tamrel/fuzz/FuzzApplication.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mKeyStates.h"
#include "tamrel/mProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <chrono>

#include <time.h>

namespace {

// The main thread's processor time (page faults included): the machine's
// other work changes it far less than wall time, which matters for ratios.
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

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// A data file of 3,000 keys with descriptions in 300 categories under 30
// main categories, plus one template of every section of wincmd.ini.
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

// A settings file of `sections` sections of 100 keys each (about 4 KB a section).
QByteArray HostFile(int sections)
{
    QByteArray text = "; generated settings file\r\n";
    for (int s = 0; s < sections; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 100; ++k)
            text += "SettingKey" + QByteArray::number(k) + "=C:\\Program Files\\Tools\\value" +
                    QByteArray::number(s * 100 + k) + "\r\n";
    }
    return text;
}

struct World {
    QTemporaryDir dir;
    QByteArray data = DataFile();
    QByteArray large = HostFile(500);
    QByteArray small = HostFile(50);
    QString dataFile, largeIni, smallIni, ftpIni;

    World()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(dir.path() + "/registry.reg"));
        qputenv("WINEPREFIX", QFile::encodeName(dir.path() + "/no-prefix"));
        WriteFile(dir.filePath("English.vorq"), data);
        WriteFile(dir.filePath("large.ini"), large);
        WriteFile(dir.filePath("small.ini"), small);
        WriteFile(dir.filePath("wcx_ftp.ini"), "[General]\r\nFirewallType=0\r\n");
        dataFile = platform::toWindowsPath(dir.filePath("English.vorq"));
        largeIni = platform::toWindowsPath(dir.filePath("large.ini"));
        smallIni = platform::toWindowsPath(dir.filePath("small.ini"));
        ftpIni = platform::toWindowsPath(dir.filePath("wcx_ftp.ini"));
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        SuiteSettingsFile = platform::toWindowsPath(dir.filePath("orvane tc editors.ini"));
        CreateProfile(QStringLiteral("Tamrel"));
        tamrel::CommentString = QStringLiteral(",");
        tamrel::CommentStringLength = 1;
        tamrel::ResolutionSectionName = QStringLiteral("AllResolutions");
        tamrel::WcxftpIni = ftpIni;
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// One load from cold caches; the keys stamped are counted so nothing is skipped.
Clock::duration Load(const QString& wincmd)
{
    World& w = TheWorld();
    if (!platform::profile::clearCache())
        qFatal("the INI cache cannot be cleared");
    WincmdIni = wincmd;
    QuietWindow window;
    tamrel::DataDocument document(window);
    const auto start = Clock::now();
    if (!document.LoadDataFile(w.dataFile))
        qFatal("the benchmark data file does not load");
    const auto took = Clock::now() - start;
    benchmark::DoNotOptimize(document.KeyElements().size());
    return took;
}

// The bare work: the data file read and parsed by pugixml, and one parse of
// the host file by the INI engine. The engine makes a section's lines at its
// first use, so each section is used once: the parse is then whole, as the
// load needs it.
Clock::duration BareParse(const QByteArray& ini)
{
    World& w = TheWorld();
    const auto codec = platform::Codec::forCodePage(1252);
    const auto start = Clock::now();
    const platform::Result<QByteArray> bytes = platform::readFile(w.dataFile);
    if (!bytes)
        qFatal("the benchmark data file cannot be read");
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(bytes->constData(), size_t(bytes->size())));
    auto parsed = platform::ini::Document::parse(ini, codec);
    for (const QString& section : parsed.sectionNames())
        benchmark::DoNotOptimize(parsed.keyNames(section));
    return Clock::now() - start;
}

void BM_Load(benchmark::State& state)
{
    const QString ini = state.range(0) ? TheWorld().largeIni : TheWorld().smallIni;
    for (auto _ : state)
        benchmark::DoNotOptimize(Load(ini));
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadAgainstParse(benchmark::State& state)
{
    Clock::duration load{}, bare{};
    for (auto _ : state) {
        load += Load(TheWorld().largeIni);
        bare += BareParse(TheWorld().large);
    }
    // Goal: at most 15.
    state.counters["ratio"] = double(load.count()) / double(bare.count());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / double(state.iterations());
}
BENCHMARK(BM_LoadAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadScaling(benchmark::State& state)
{
    Clock::duration small{}, large{};
    for (auto _ : state) {
        small += Load(TheWorld().smallIni);
        large += Load(TheWorld().largeIni);
    }
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_LoadScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

// A document loaded over a fresh copy of the large host file, for a Save or
// an import to work on.
struct Loaded {
    QuietWindow window;
    tamrel::DataDocument document{window};
    tamrel::KeyStates states{document, window};

    Loaded()
    {
        World& w = TheWorld();
        if (!platform::profile::clearCache())
            qFatal("the INI cache cannot be cleared");
        WriteFile(w.dir.filePath("work.ini"), w.large);
        WincmdIni = platform::toWindowsPath(w.dir.filePath("work.ini"));
        if (!document.LoadDataFile(w.dataFile))
            qFatal("the benchmark data file does not load");
    }
};

// Save of `changed` keys given a value (generated keys of the template).
Clock::duration SaveChanged(int changed)
{
    Loaded loaded;
    int n = 0;
    for (const pugi::xml_node& key : loaded.document.KeyElements()) {
        if (n++ >= changed)
            break;
        loaded.states.SetValue(key, QStringLiteral("changed") + QString::number(n));
    }
    const auto start = Clock::now();
    if (!loaded.states.SaveChangedKeys({WincmdIni, TheWorld().ftpIni}))
        qFatal("the benchmark save failed");
    return Clock::now() - start;
}

// Import of the first `categories` described categories (ten keys each)
// from the large host file.
Clock::duration ImportCategories(int categories)
{
    Loaded loaded;
    std::vector<tamrel::TransferNode> nodes;
    for (int c = 0; c < categories; ++c)
        nodes.push_back({QStringLiteral("b%1").arg(32 + c), true, -1});
    const auto start = Clock::now();
    if (!loaded.states.Import(nodes, {TheWorld().largeIni, TheWorld().ftpIni}, {}))
        qFatal("the benchmark import failed");
    const auto took = Clock::now() - start;
    if (loaded.states.ChangedKeys().size() != std::size_t(categories) * 10)
        qFatal("the benchmark import changed other keys than its categories'");
    return took;
}

void BM_SaveScaling(benchmark::State& state)
{
    Clock::duration small{}, large{};
    for (auto _ : state) {
        small += SaveChanged(500);
        large += SaveChanged(5000);
    }
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_SaveScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportScaling(benchmark::State& state)
{
    Clock::duration small{}, large{};
    for (auto _ : state) {
        small += ImportCategories(25);
        large += ImportCategories(250);
    }
    // Goal: at most 12.
    state.counters["ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_ImportScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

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
