// What the host's section redirection costs a read: every redirected call
// reads [Configuration] AlternateUserIni and the section's RedirectSection
// from the given file before the key itself. The three reads share one check
// of the file (the stat that a plain read pays too), so that a redirected
// read stays within 1.5 times a plain one.
#include "common/cProfile.h"
#include "common/globals.h"
#include "platform/core/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A host settings file of about 1 MB: a [Configuration] section without
// AlternateUserIni (the section stays in this file, so all three reads go to
// it), then many sections of twenty keys. The key read lies in the middle.
struct HostFile {
    QTemporaryDir dir;
    QString windowsPath;
    QString section = QStringLiteral("Section1000");

    HostFile()
    {
        QByteArray text = "[Configuration]\r\n";
        for (int k = 0; k < 60; ++k)
            text += "ConfigKey" + QByteArray::number(k) + "=" + QByteArray::number(k * 7) + "\r\n";
        for (int s = 0; text.size() < 1024 * 1024; ++s) {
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
    const QString key = QStringLiteral("Key15");
    const QString expected = QStringLiteral("some value of section 1000");
    if (profile.ReadValue(host.section, key, DataNotFoundString, host.windowsPath, 4096) != expected) {
        state.SkipWithError("the benchmark file reads wrong");
        return;
    }

    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 200;
    Clock::duration plain{}, redirected{};
    for (auto _ : state) {
        // Alternate the two in batches so that both see the same machine state.
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(
                profile.ReadValueWithoutRedirection(host.section, key, DataNotFoundString, host.windowsPath, 4096));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(profile.ReadValue(host.section, key, DataNotFoundString, host.windowsPath, 4096));
        const auto t2 = Clock::now();
        plain += t1 - t0;
        redirected += t2 - t1;
    }
    const double reads = double(state.iterations()) * kBatch;
    const double plainNs = std::chrono::duration<double, std::nano>(plain).count() / reads;
    const double redirectedNs = std::chrono::duration<double, std::nano>(redirected).count() / reads;
    state.counters["plain_ns"] = plainNs;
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
