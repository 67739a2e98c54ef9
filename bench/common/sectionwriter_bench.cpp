// The section writer's merges, ten times the entries costing at most twelve
// times the time ("merge_ratio"), measured in one run.
//
// A history that both the editor and another
// program changed since the read (the host put a new entry first, so every
// number moved; the editor changed an entry in the middle and put a new one
// after it, which the merge tells apart by likeness): ten times the
// entries (2,000 and 20,000) must cost at most twelve times the time
// ("merge_ratio" at most 12), measured in one run. Each save merges, asks
// nothing, and ends with both changes in the file.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

QByteArray HistoryFile(int entries, bool hostAddedOne)
{
    QByteArray text = "[Configuration]\r\nx=1\r\n[SearchIn]\r\n";
    int n = 0;
    if (hostAddedOne)
        text += QByteArray::number(n++) + "=C:\\Host\\new\\\r\n";
    for (int i = 0; i < entries; ++i)
        text += QByteArray::number(n++) + "=C:\\Data\\folder" + QByteArray::number(i) + "\\\r\n";
    return text + "[Other]\r\nk=v\r\n";
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// The time of one merging save of a history of `entries`.
std::chrono::duration<double> MergeOnce(const QTemporaryDir& dir, int entries)
{
    const QString host = dir.filePath(QStringLiteral("wincmd.ini"));
    const QString file = platform::toWindowsPath(host);
    const QString section = QStringLiteral("SearchIn");
    Write(host, HistoryFile(entries, false));
    cProfile profile(QStringLiteral("Bench"));
    const QStringList read = profile.SectionLines(section, file);
    // Ours: the middle entry changed, a new one after it, numbered again.
    QStringList values;
    for (const QString& line : read)
        values << line.mid(line.indexOf(QLatin1Char('=')) + 1);
    const QString changed = QStringLiteral("C:\\Mine\\");
    const QString added = QStringLiteral("C:\\Added\\");
    values[entries / 2] = changed;
    values.insert(entries / 2 + 1, added);
    QStringList ours;
    for (int n = 0; n < values.size(); ++n)
        ours << QString::number(n) + QLatin1Char('=') + values[n];
    Write(host, HistoryFile(entries, true));

    // The editor knows its entries: each at its number as read, the new one none.
    std::vector<int> known;
    for (int n = 0; n < values.size(); ++n)
        known.push_back(n <= entries / 2 ? n : n == entries / 2 + 1 ? -1 : n - 1);

    const auto start = std::chrono::steady_clock::now();
    bool asked = false;
    cSectionWriter writer(profile, [&](const SectionClash&) {
        asked = true;
        return ClashAnswer::Cancel;
    });
    writer.KnownAs(writer.Add(section, read, ours, file, ListShape::History), known);
    const auto outcome = writer.Commit();
    if (!outcome || *outcome != SectionWriteOutcome::Written || asked || !profile.Flush())
        qFatal("the benchmark save did not merge");
    const auto took = std::chrono::steady_clock::now() - start;
    if (profile.ReadValue(section, QString::number(entries / 2 + 1), QString(), file, 4096) != changed ||
        profile.ReadValue(section, QString::number(entries / 2 + 2), QString(), file, 4096) != added ||
        profile.ReadValue(section, QStringLiteral("0"), QString(), file, 4096) != QStringLiteral("C:\\Host\\new\\"))
        qFatal("the benchmark save lost a change");
    return took;
}

void BM_HistoryMerge(benchmark::State& state)
{
    QTemporaryDir dir;
    DataNotFoundString = QStringLiteral("BENCH000000marker");
    SuiteSettingsFile = platform::toWindowsPath(dir.filePath(QStringLiteral("suite.ini")));
    std::chrono::duration<double> small{}, large{};
    for (auto _ : state) {
        small += MergeOnce(dir, 2000);
        large += MergeOnce(dir, 20000);
    }
    const double rounds = double(state.iterations());
    state.counters["merge_2000_ms"] = small.count() * 1e3 / rounds;
    state.counters["merge_20000_ms"] = large.count() * 1e3 / rounds;
    // Goal: at most 12.
    state.counters["merge_ratio"] = large.count() / small.count();
}
BENCHMARK(BM_HistoryMerge)->Unit(benchmark::kMillisecond)->Iterations(10);

// A start menu of `items` in submenus of ten: the other program changed
// every command and put the last item first; the user renamed that item.
QByteArray MenuFile(int items, bool theirs)
{
    QByteArray text = "[Configuration]\r\nx=1\r\n[user]\r\n";
    int n = 1;
    auto item = [&](int i) {
        text += "menu" + QByteArray::number(n) + "=Item " + QByteArray::number(i) + "\r\ncmd" + QByteArray::number(n) +
                "=tool" + QByteArray::number(i) + (theirs ? "b" : "") + ".exe\r\n";
        ++n;
    };
    if (theirs)
        item(items - 1);
    for (int i = 0; i < items; ++i) {
        if (i % 10 == 0)
            text += "menu" + QByteArray::number(n++) + "=-Group " + QByteArray::number(i / 10) + "\r\n";
        if (!theirs || i != items - 1)
            item(i);
        if (i % 10 == 9)
            text += "menu" + QByteArray::number(n++) + "=--\r\n";
    }
    return text + "[Other]\r\nk=v\r\n";
}

std::chrono::duration<double> MenuMergeOnce(const QTemporaryDir& dir, int items)
{
    const QString host = dir.filePath(QStringLiteral("wincmd.ini"));
    const QString file = platform::toWindowsPath(host);
    const QString section = QStringLiteral("user");
    Write(host, MenuFile(items, false));
    cProfile profile(QStringLiteral("Bench"));
    const QStringList read = profile.SectionLines(section, file);
    QStringList ours = read;
    const QString last = QStringLiteral("=Item %1").arg(items - 1);
    const QString renamed = QStringLiteral("Renamed item");
    for (QString& line : ours)
        if (line.endsWith(last))
            line = line.left(line.indexOf(QLatin1Char('=')) + 1) + renamed;
    // Every entry where it was read (a menuN line starts each).
    std::vector<int> known;
    for (const QString& line : ours)
        if (line.startsWith(QLatin1String("menu")))
            known.push_back(int(known.size()));
    Write(host, MenuFile(items, true));

    const auto start = std::chrono::steady_clock::now();
    bool asked = false;
    cSectionWriter writer(profile, [&](const SectionClash&) {
        asked = true;
        return ClashAnswer::Cancel;
    });
    writer.KnownAs(writer.Add(section, read, ours, file, ListShape::Menu), known);
    const auto outcome = writer.Commit();
    if (!outcome || *outcome != SectionWriteOutcome::Written || asked || !profile.Flush())
        qFatal("the benchmark's menu save did not merge");
    const auto took = std::chrono::steady_clock::now() - start;
    if (profile.ReadValue(section, QStringLiteral("menu1"), QString(), file, 4096) != renamed ||
        profile.ReadValue(section, QStringLiteral("cmd1"), QString(), file, 4096) !=
            QStringLiteral("tool%1b.exe").arg(items - 1))
        qFatal("the benchmark's menu save lost a change");
    return took;
}

void BM_MenuMerge(benchmark::State& state)
{
    QTemporaryDir dir;
    DataNotFoundString = QStringLiteral("BENCH000000marker");
    SuiteSettingsFile = platform::toWindowsPath(dir.filePath(QStringLiteral("suite.ini")));
    std::chrono::duration<double> small{}, large{};
    for (auto _ : state) {
        small += MenuMergeOnce(dir, 300);
        large += MenuMergeOnce(dir, 3000);
    }
    const double rounds = double(state.iterations());
    state.counters["merge_300_ms"] = small.count() * 1e3 / rounds;
    state.counters["merge_3000_ms"] = large.count() * 1e3 / rounds;
    // Goal: at most 12.
    state.counters["merge_ratio"] = large.count() / small.count();
}
BENCHMARK(BM_MenuMerge)->Unit(benchmark::kMillisecond)->Iterations(5);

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
