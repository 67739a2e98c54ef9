// Loading the registry store grows in proportion to its size: a key of
// 40,000 values against one of 4,000, each loaded afresh from its file
// through the public functions, in the same run.
//   LoadTenTimesTheValues   ratio = load of 10 x the values / load of 1 x   <= 12
#include "platform/core/fileio.h"
#include "platform/core/registry.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <cstdlib>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace reg = platform::registry;

constexpr int kSmall = 4000;
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Many");

QByteArray storeWith(int values)
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Many]\r\n";
    for (int i = 0; i < values; ++i)
        text += "\"Value" + QByteArray::number(i) + "\"=\"C:\\\\Program Files\\\\Tools\\\\item" + QByteArray::number(i) + "\"\r\n";
    return text + "\r\n";
}

struct World {
    QTemporaryDir dir;
    QString empty;
    QString small;
    QString large;

    World()
    {
        empty = dir.path() + QStringLiteral("/empty.reg");
        small = dir.path() + QStringLiteral("/small.reg");
        large = dir.path() + QStringLiteral("/large.reg");
        for (const auto& [path, values] : {std::pair{empty, 1}, std::pair{small, kSmall}, std::pair{large, 10 * kSmall}}) {
            if (const platform::Result<> written = platform::writeFileAtomicHost(path, storeWith(values)); !written)
                qFatal("%s", qUtf8Printable(written.error()));
        }
    }
};

// Loads the store file afresh (a new path is always read) and checks it.
double loadNs(const QString& path, int values)
{
    qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(path));
    const auto t0 = Clock::now();
    const auto v = reg::queryValue(kKey, QStringLiteral("Value%1").arg(values - 1));
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (!v || !reg::loadError().isEmpty())
        std::abort();
    return ns;
}

void BM_LoadTenTimesTheValues(benchmark::State& state)
{
    // Freed memory stays with the process, so that neither load pays for
    // fresh pages the other found ready: what is compared is the loading.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    static World w;
    double small = 0, large = 0;
    for (auto _ : state) {
        // Loading a near-empty store in between frees the previous tree
        // outside the measured loads.
        loadNs(w.empty, 1);
        small += loadNs(w.small, kSmall);
        loadNs(w.empty, 1);
        large += loadNs(w.large, 10 * kSmall);
    }
    const double n = double(state.iterations());
    state.counters["small_ms"] = small / n / 1e6;
    state.counters["large_ms"] = large / n / 1e6;
    state.counters["ratio"] = large / small;
}
BENCHMARK(BM_LoadTenTimesTheValues)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
