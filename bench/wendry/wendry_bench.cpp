// Wendry's document: the history store read from a settings file of
// 1,000,000 history entries (about 24 MB) in one numbered section. Each
// benchmark reports counters, to be read against its goal:
//   StoreMemory  ratio = heap held by the store (its key index included) and
//                        the INI engine's cache after the read / the file's
//                        size                                              <= 20
//   SaveNothing  the same after a save with every section flagged and nothing
//                changed (the lines as read are compared, nothing written)
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "wendry/cHistoryStore.h"
#include "wendry/cSectionsData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

#include <malloc.h>

namespace {

constexpr int kEntries = 1000000;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// A settings file whose folder history holds kEntries entries of about 24 bytes.
QByteArray HostFile()
{
    QByteArray text = "[Configuration]\r\nx=1\r\n[LeftHistory]\r\n";
    text.reserve(26 * kEntries);
    for (int i = 0; i < kEntries; ++i)
        text += QByteArray::number(i) + "=C:\\Data\\f" + QByteArray::number(i % 99991) + "\\\r\n";
    return text + "[RightHistory]\r\n0=D:\\\r\n";
}

struct World {
    QTemporaryDir dir;
    QByteArray bytes = HostFile();
    QString wincmd, wcxftp;

    World()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(dir.path() + "/registry.reg"));
        qputenv("WINEPREFIX", QFile::encodeName(dir.path() + "/no-prefix"));
        WriteFile(dir.filePath("wincmd.ini"), bytes);
        WriteFile(dir.filePath("wcx_ftp.ini"), "[OldConnections]\r\n0=ftp://a\r\n");
        wincmd = platform::toWindowsPath(dir.filePath("wincmd.ini"));
        wcxftp = platform::toWindowsPath(dir.filePath("wcx_ftp.ini"));
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        SuiteSettingsFile = platform::toWindowsPath(dir.filePath("orvane tc editors.ini"));
        CreateProfile(QStringLiteral("Wendry"));
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

size_t HeapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void Report(benchmark::State& state, size_t held, int entries)
{
    const World& w = TheWorld();
    state.counters["file_bytes"] = double(w.bytes.size());
    state.counters["held_bytes"] = double(held);
    state.counters["ratio"] = double(held) / double(w.bytes.size());
    state.counters["entries"] = entries;
}

// The heap the store and the engine's cache hold once the store is read and
// `then` has run, from cold caches.
size_t HeldAfterLoad(const std::function<void(wendry::cHistoryStore&)>& then, int& entries)
{
    World& w = TheWorld();
    const wendry::cSectionsData sections;
    if (!platform::profile::clearCache())
        qFatal("the INI cache cannot be cleared");
    malloc_trim(0);
    const size_t before = HeapInUse();
    wendry::cHistoryStore store(sections);
    store.ReadAllHistorySections(w.wincmd, w.wcxftp);
    // The list looks its rows up by key: the index is part of the document.
    benchmark::DoNotOptimize(store.PositionOfKey(store.Item(store.Count() / 2).key));
    then(store);
    entries = store.Count();
    return HeapInUse() - before;
}

void BM_StoreMemory(benchmark::State& state)
{
    size_t held = 0;
    int entries = 0;
    for (auto _ : state)
        held = HeldAfterLoad([](wendry::cHistoryStore&) {}, entries);
    Report(state, held, entries);
}
BENCHMARK(BM_StoreMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveNothing(benchmark::State& state)
{
    size_t held = 0;
    int entries = 0;
    bool saved = true;
    for (auto _ : state)
        held = HeldAfterLoad(
            [&](wendry::cHistoryStore& store) {
                const World& w = TheWorld();
                const wendry::cSectionsData sections;
                for (int i = 0; i < wendry::cSectionsData::SectionsCount; ++i)
                    store.SetSaveFlag(sections.SectionsList(i));
                saved = store.SaveAllHistorySections(w.wincmd, w.wcxftp).has_value();
            },
            entries);
    if (!saved)
        state.SkipWithError("the save failed");
    Report(state, held, entries);
}
BENCHMARK(BM_SaveNothing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
