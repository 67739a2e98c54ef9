// What the host's section redirection costs a read: every redirected call
// reads [Configuration] AlternateUserIni and the section's RedirectSection
// from the given file before the key itself. The three reads share one check
// of the file (the stat that a plain read pays too). Printed in one run, with
// random keys of a 1 MB file, side by side:
//   ratio = cProfile::ReadValue / the engine's own cached read   <= 1.5
#include "common/cProfile.h"
#include "common/globals.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace {

// A host settings file of about 1 MB: a [Configuration] section without
// AlternateUserIni (the section stays in this file, so all three reads go to
// it), then many sections of twenty keys, read at random.
struct HostFile {
    QTemporaryDir dir;
    QString windowsPath;
    QString section = QStringLiteral("Section1000");
    int sections = 0;

    HostFile()
    {
        QByteArray text = "[Configuration]\r\n";
        for (int k = 0; k < 60; ++k)
            text += "ConfigKey" + QByteArray::number(k) + "=" + QByteArray::number(k * 7) + "\r\n";
        for (; text.size() < 1024 * 1024; ++sections) {
            const int s = sections;
            text += "[Section" + QByteArray::number(s) + "]\r\n";
            for (int k = 0; k < 20; ++k)
                text += "Key" + QByteArray::number(k) + "=some value of section " + QByteArray::number(s) + "\r\n";
        }
        const QString host = dir.filePath(QStringLiteral("wincmd.ini"));
        QFile file(host);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the benchmark file");
        file.close();
        windowsPath = platform::toWindowsPath(host);
    }
};

void BM_RedirectedReadValue(benchmark::State& state)
{
    HostFile host;
    DataNotFoundString = QStringLiteral("BENCH000000marker");
    WindowsNT = true;
    SuiteSettingsFile = platform::toWindowsPath(host.dir.filePath(QStringLiteral("suite.ini")));
    cProfile profile(QStringLiteral("Drusk"));
    const QString expected = QStringLiteral("some value of section 1000");
    if (profile.ReadValue(host.section, QStringLiteral("Key15"), DataNotFoundString, host.windowsPath, 4096) != expected) {
        state.SkipWithError("the benchmark file reads wrong");
        return;
    }
    std::mt19937 rng(9);
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 4096; ++i)
        keys.emplace_back(QStringLiteral("Section%1").arg(rng() % host.sections), QStringLiteral("Key%1").arg(rng() % 20));

    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 256;
    Clock::duration plain{}, redirected{};
    size_t at = 0;
    for (auto _ : state) {
        // Alternate the two in batches over the same keys so that both see
        // the same machine state.
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const auto& [section, key] = keys[(at + size_t(i)) & 4095];
            benchmark::DoNotOptimize(
                platform::profile::readString(section, key, DataNotFoundString, 4096, host.windowsPath));
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const auto& [section, key] = keys[(at + size_t(i)) & 4095];
            benchmark::DoNotOptimize(profile.ReadValue(section, key, DataNotFoundString, host.windowsPath, 4096));
        }
        const auto t2 = Clock::now();
        at += kBatch;
        plain += t1 - t0;
        redirected += t2 - t1;
    }
    const double reads = double(state.iterations()) * kBatch;
    const double plainNs = std::chrono::duration<double, std::nano>(plain).count() / reads;
    const double redirectedNs = std::chrono::duration<double, std::nano>(redirected).count() / reads;
    state.counters["engine_ns"] = plainNs;
    state.counters["redirected_ns"] = redirectedNs;
    // Goal: at most 1.5.
    state.counters["ratio"] = redirectedNs / plainNs;
}
BENCHMARK(BM_RedirectedReadValue)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
