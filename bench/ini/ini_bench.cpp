// The INI engine against its goals, on a generated settings file of about
// 1 MB (20,000 keys in 200 sections). Each benchmark reports `ratio`, to be
// read against its goal:
//   CachedRead    ratio = random key read / bare stat()        <= 1.3
//                 (median of the rounds; ratio_total: summed times)
//   FirstParse    ratio = 200 MB/s / parse speed                <= 1
//   WriteBurst    ratio = 5,000 writes + flush / (parse + write) <= 3
//   CacheMemory   ratio = heap held / file size                 <= 3
// and on a generated wincmd.ini of about 0.8 MB in the host's own shape
// (cp1252, CR LF, blanks around "=" in every third section, quoted values,
// comments, text other than ASCII), side by side with QSettings in one run:
//   WincmdColdRead   ratio = our cold read / QSettings' cold read <= 0.5
//   WincmdParse      GB_per_s of Document::parse               >= 1
//                    (WincmdParseEveryLine: with every line made)
//   WincmdCachedRead ratio = random key read / bare stat()        <= 1.3
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/core/codec.h"
#include "platform/ini/document.h"
#include "platform/ini/profile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace profile = platform::profile;

constexpr int kSections = 200;
constexpr int kKeysPerSection = 100;

QString sectionName(int s)
{
    return QStringLiteral("Section%1").arg(s);
}

QString keyName(int k)
{
    return QStringLiteral("SettingKey%1").arg(k);
}

// A private world: the registry store and config folders of a temporary
// folder, so a run never touches the user's files.
// The host's settings file as users have it: [Configuration], a [user]
// menu of 100 items, then 200 sections of 100 keys; every third section
// written "KeyN = value", every 23rd value quoted with inner blanks, values
// with letters of cp1252 beyond ASCII, a comment line before every 17th
// section; cp1252, CR LF.
QByteArray wincmdShaped()
{
    std::mt19937 rng(23);
    QByteArray b;
    b += "[Configuration]\r\n"
         "InstallDir=C:\\totalcmd\r\n"
         "Mainmenu=C:\\totalcmd\\WCMD_ENG.MNU\r\n"
         "LanguageIni=WCMD_ENG.LNG\r\n"
         "ShowHiddenSystem=1\r\n"
         "UseLongNames=1\r\n"
         "\r\n"
         "[user]\r\n";
    for (int i = 1; i <= 100; ++i) {
        const QByteArray n = QByteArray::number(i);
        b += "menu" + n + "=Command " + n + "\r\n";
        b += "cmd" + n + "=cm_Command" + n + "\r\n";
        b += "param" + n + "=%P%N /s\r\n";
    }
    b += "\r\n";
    int value = 0;
    for (int s = 0; s < 200; ++s) {
        if (s % 17 == 0)
            b += "; settings of group " + QByteArray::number(s) + "\r\n";
        b += "[Group" + QByteArray::number(s) + "]\r\n";
        const QByteArray eq = s % 3 == 0 ? " = " : "=";
        for (int k = 0; k < 100; ++k, ++value) {
            QByteArray v = "C:\\Programme\\Werkzeug\\" + QByteArray::number(unsigned(rng()) % 100000);
            if (value % 7 == 0)
                v += "\\M\xfcller \xc9t\xe9"; // cp1252: "Müller Été"
            if (value % 23 == 0)
                v = "\"  " + v + " with blanks  \"";
            b += "Key" + QByteArray::number(k) + eq + v + "\r\n";
        }
        b += "\r\n";
    }
    return b;
}

struct World {
    QTemporaryDir dir;
    QString host;
    QString ini;
    QByteArray bytes;
    // The host-shaped file beside it.
    QString wincmdHost;
    QString wincmdIni;
    QByteArray wincmd;

    World()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(dir.path() + "/registry.reg"));
        qputenv("WINEPREFIX", QFile::encodeName(dir.path() + "/no-prefix"));
        std::mt19937 rng(42);
        bytes = "; generated settings file\r\n";
        for (int s = 0; s < kSections; ++s) {
            bytes += "[" + sectionName(s).toLatin1() + "]\r\n";
            for (int k = 0; k < kKeysPerSection; ++k) {
                QByteArray value = "C:\\Program Files\\Tools\\value" + QByteArray::number(unsigned(rng()) % 100000);
                bytes += keyName(k).toLatin1() + "=" + value + "\r\n";
            }
            bytes += "\r\n";
        }
        host = dir.path() + "/wincmd.ini";
        restore();
        ini = platform::toWindowsPath(host);
        wincmd = wincmdShaped();
        wincmdHost = dir.path() + "/host-wincmd.ini";
        if (const platform::Result<> r = platform::writeFileAtomicHost(wincmdHost, wincmd); !r)
            qFatal("%s", qUtf8Printable(r.error()));
        wincmdIni = platform::toWindowsPath(wincmdHost);
    }
    // Written as the engine writes, so that each measured write meets the
    // same state of the file system.
    void restore() const
    {
        // Without its file a run measures nothing.
        if (const platform::Result<> r = platform::writeFileAtomicHost(host, bytes); !r)
            qFatal("%s", qUtf8Printable(r.error()));
    }
};

World& world()
{
    static World w;
    return w;
}

void BM_BareStat(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(world().host);
    struct stat st {};
    for (auto _ : state)
        benchmark::DoNotOptimize(::stat(path.constData(), &st));
}
BENCHMARK(BM_BareStat);

// Random keys of a file read again and again, against a bare stat.
void cachedRead(benchmark::State& state, const QString& ini, const QString& host, const QString& sectionPrefix,
                const QString& keyPrefix)
{
    (void)profile::clearCache(); // nothing is queued: only the cache is emptied
    profile::readString(sectionPrefix + "0", keyPrefix + "0", "", 4096, ini);
    std::mt19937 rng(7);
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 4096; ++i)
        keys.emplace_back(sectionPrefix + QString::number(rng() % kSections),
                          keyPrefix + QString::number(rng() % kKeysPerSection));
    const QByteArray hostPath = QFile::encodeName(host);
    // Reads and bare stats alternate in batches, so that both meet the same
    // load of the machine. `ratio` is the median of the rounds' ratios: a
    // round in which the scheduler took the processor away from one side
    // says nothing of the engine (`ratio_total` is that of the summed times).
    constexpr int kBatch = 256;
    Clock::duration statTime{}, readTime{};
    std::vector<double> rounds;
    size_t i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int b = 0; b < kBatch; ++b) {
            struct stat st {};
            benchmark::DoNotOptimize(::stat(hostPath.constData(), &st));
        }
        const auto t1 = Clock::now();
        for (int b = 0; b < kBatch; ++b) {
            const auto& [s, k] = keys[i++ & 4095];
            benchmark::DoNotOptimize(profile::readString(s, k, QString(), 4096, ini));
        }
        const auto t2 = Clock::now();
        statTime += t1 - t0;
        readTime += t2 - t1;
        rounds.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations()) * kBatch;
    const double statNs = std::chrono::duration<double, std::nano>(statTime).count() / n;
    const double readNs = std::chrono::duration<double, std::nano>(readTime).count() / n;
    std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
    state.counters["stat_ns"] = statNs;
    state.counters["read_ns"] = readNs;
    state.counters["ratio_total"] = readNs / statNs;
    state.counters["ratio"] = rounds.empty() ? 0.0 : rounds[rounds.size() / 2];
}

void BM_CachedRead(benchmark::State& state)
{
    cachedRead(state, world().ini, world().host, QStringLiteral("Section"), QStringLiteral("SettingKey"));
}
BENCHMARK(BM_CachedRead);

void BM_WincmdCachedRead(benchmark::State& state)
{
    cachedRead(state, world().wincmdIni, world().wincmdHost, QStringLiteral("Group"), QStringLiteral("Key"));
}
BENCHMARK(BM_WincmdCachedRead);

// Parsing the host-shaped file's bytes with the codec of its code page;
// with `everyLine` every line is made too, as a change or a run of reads
// needs them (the parse makes a section's lines at their first use; a
// change, here the removal of a key of no section, makes them all first).
void wincmdParse(benchmark::State& state, bool everyLine)
{
    const World& w = world();
    const auto codec = platform::Codec::forCodePage(1252);
    for (auto _ : state) {
        auto doc = platform::ini::Document::parse(w.wincmd, codec);
        if (everyLine)
            benchmark::DoNotOptimize(doc.removeKey(u"no such section", u"no such key"));
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * w.wincmd.size());
    state.counters["GB_per_s"] = benchmark::Counter(double(state.iterations()) * double(w.wincmd.size()) / 1e9,
                                                    benchmark::Counter::kIsRate);
}

void BM_WincmdParse(benchmark::State& state)
{
    wincmdParse(state, false);
}
BENCHMARK(BM_WincmdParse);

void BM_WincmdParseEveryLine(benchmark::State& state)
{
    wincmdParse(state, true);
}
BENCHMARK(BM_WincmdParseEveryLine);

// The first read of one key as a program starting makes it: ours from an
// emptied cache, QSettings from a name it has not seen (it keeps every file
// it read), the same bytes each time (a hard link, so the system's cache
// serves both alike). The two alternate in each round.
void BM_WincmdColdRead(benchmark::State& state)
{
    World& w = world();
    const QByteArray target = QFile::encodeName(w.wincmdHost);
    double ours = 0, theirs = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)profile::clearCache(); // nothing is queued: only the cache is emptied
        const QString fresh = w.dir.path() + QStringLiteral("/peer-%1.ini").arg(round++);
        if (::link(target.constData(), QFile::encodeName(fresh).constData()) != 0)
            state.SkipWithError("no link for the peer");
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const QString mine = profile::readString("Configuration", "InstallDir", "", 4096, w.wincmdIni);
        const auto t1 = Clock::now();
        QSettings peer(fresh, QSettings::IniFormat);
        const QString peers = peer.value("Configuration/InstallDir").toString();
        const auto t2 = Clock::now();
        state.PauseTiming();
        // QSettings reads "\\t" in "C:\\totalcmd" as a tab: both must find it.
        if (mine.isEmpty() || peers.isEmpty())
            state.SkipWithError("a read found nothing");
        ::unlink(QFile::encodeName(fresh).constData());
        state.ResumeTiming();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["qsettings_ms"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_WincmdColdRead)->Unit(benchmark::kMillisecond);

void BM_FirstParse(benchmark::State& state)
{
    World& w = world();
    const auto codec = platform::Codec::forCodePage(1252);
    int64_t n = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        auto doc = platform::ini::Document::parse(w.bytes, codec);
        benchmark::DoNotOptimize(doc);
        ++n;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(n);
    const double mbps = double(w.bytes.size()) / 1e6 / seconds;
    state.SetBytesProcessed(n * w.bytes.size());
    state.counters["MB_per_s"] = mbps;
    state.counters["ratio"] = 200.0 / mbps;
}
BENCHMARK(BM_FirstParse);

// The same through the engine from a cold cache: path mapping, registry code
// page, reading the file and parsing it.
void BM_FirstReadFromDisk(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        (void)profile::clearCache(); // nothing is queued: only the cache is emptied
        state.ResumeTiming();
        benchmark::DoNotOptimize(profile::readString("Section5", "SettingKey5", "", 4096, w.ini));
    }
    state.SetBytesProcessed(state.iterations() * w.bytes.size());
}
BENCHMARK(BM_FirstReadFromDisk);

void BM_WriteBurst(benchmark::State& state)
{
    World& w = world();
    const auto codec = platform::Codec::forCodePage(1252);
    std::mt19937 rng(11);
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 5000; ++i) {
        // Four in five change a key, one in five adds a key.
        const int k = (i % 5 == 4) ? kKeysPerSection + i : int(rng() % kKeysPerSection);
        keys.emplace_back(sectionName(int(rng() % kSections)), keyName(k));
    }
    const QString value = QStringLiteral("C:\\new\\value");
    // Each round also measures the reference, one full parse plus one full
    // (atomic, flushed) write of the file, in the same state of the system.
    double burst = 0;
    double writes = 0;
    double reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.restore();
        auto r0 = Clock::now();
        auto doc = platform::ini::Document::parse(w.bytes, codec);
        const platform::Result<> ok = platform::writeFileAtomicHost(w.host, doc.serialize());
        reference += std::chrono::duration<double, std::nano>(Clock::now() - r0).count();
        w.restore();
        (void)profile::clearCache(); // nothing is queued: only the cache is emptied
        state.ResumeTiming();
        const auto t0 = Clock::now();
        platform::FirstFailure written;
        for (const auto& [s, k] : keys)
            written.keep(profile::writeString(s, k, value, w.ini));
        const auto t1 = Clock::now();
        written.keep(profile::flush(w.ini));
        const platform::Result<> r = written.result();
        burst += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        writes += std::chrono::duration<double, std::nano>(t1 - t0).count();
        if (!r || !ok)
            state.SkipWithError("write failed");
    }
    const double n = double(state.iterations());
    state.counters["reference_ms"] = reference / n / 1e6;
    state.counters["burst_ms"] = burst / n / 1e6;
    state.counters["writes_ms"] = writes / n / 1e6;
    state.counters["ratio"] = burst / reference;
}
BENCHMARK(BM_WriteBurst)->Unit(benchmark::kMillisecond);

// One queued key write into a cached file (the part of a burst that
// grows with N).
void BM_QueuedWrite(benchmark::State& state)
{
    World& w = world();
    w.restore();
    (void)profile::clearCache(); // nothing is queued: only the cache is emptied
    std::mt19937 rng(5);
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 4096; ++i)
        keys.emplace_back(sectionName(int(rng() % kSections)), keyName(int(rng() % kKeysPerSection)));
    const QString value = QStringLiteral("C:\\new\\value");
    size_t i = 0;
    platform::FirstFailure written;
    for (auto _ : state) {
        const auto& [s, k] = keys[i++ & 4095];
        written.keep(profile::writeString(s, k, value, w.ini));
        if ((i & 4095) == 0) {
            state.PauseTiming();
            written.keep(profile::flush(w.ini));
            state.ResumeTiming();
        }
    }
    written.keep(profile::flush(w.ini));
    if (!written.result())
        state.SkipWithError("write failed");
}
BENCHMARK(BM_QueuedWrite);

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_CacheMemory(benchmark::State& state)
{
    World& w = world();
    double ratio = 0;
    double reported = 0;
    for (auto _ : state) {
        (void)profile::clearCache(); // nothing is queued: only the cache is emptied
        malloc_trim(0);
        const size_t before = heapInUse();
        profile::readString("Section0", "SettingKey0", "", 4096, w.ini);
        const size_t after = heapInUse();
        ratio = double(after - before) / double(w.bytes.size());
        reported = double(profile::cacheInfo(w.ini).heapBytes) / double(w.bytes.size());
    }
    state.counters["file_bytes"] = double(w.bytes.size());
    state.counters["ratio"] = ratio;
    state.counters["ratio_self_reported"] = reported;
}
BENCHMARK(BM_CacheMemory)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
