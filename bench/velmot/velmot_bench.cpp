// Velmot's bars: reading a generated bar, writing it back and setting its
// items' pictures (each button its own icon reference). Ten times the
// buttons (2,000 against 200) must cost at most twelve times the time
// ("bar_ratio"), measured in one run.
//
// Velmot's window opening a generated main bar with ReadAllBarsOnStartup 1,
// so that Expand Tree reads every nested bar: ten times the sub-bars (500
// against 50, each with a bar nested in it) must cost at most twelve times
// the time ("open_ratio"), measured in one run.
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ini/profile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "velmot/VelmotProgram.h"
#include "velmot/frmMain.h"
#include "velmot/mButtonBar.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mItemIcons.h"
#include "velmot/mProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <time.h>

namespace {

// Nobody answers dialogs here: one that shows means the set-up is wrong.
class NoDialogs : public platform::ui::Responder {
public:
    platform::ui::Answer message(const platform::ui::MessageRequest& r) override { fail(r.text); }
    platform::ui::InputResult input(const platform::ui::InputRequest& r) override { fail(r.prompt); }
    platform::ui::FileResult file(const platform::ui::FileRequest& r) override { fail(r.title); }
    platform::ui::ColorResult color(const platform::ui::ColorRequest& r) override { fail(r.title); }
    platform::ui::FontResult font(const platform::ui::FontRequest& r) override { fail(r.title); }
    platform::ui::FolderResult folder(const platform::ui::FolderRequest& r) override { fail(r.title); }
    QAction* popup(QMenu*, const QPoint&) override { fail(QStringLiteral("pop-up menu")); }

private:
    [[noreturn]] static void fail(const QString& what) { qFatal("the benchmark showed a dialog: %s", qPrintable(what)); }
};

constexpr int kMostButtons = 2000;

QByteArray IconLibrary(int count)
{
    QList<platform::PeResource> resources;
    for (int i = 0; i < count; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(i % 256, (i / 256) % 256, 200));
        const QByteArray dib = platform::encodeDib32(image);
        const quint16 id = quint16(i + 1);
        resources.append({3, QString(), id, 0x0409, dib});
        resources.append({14, QString(), id, 0x0409, platform::groupIconDirectory({{id, dib, 32, 32, 32}})});
    }
    return platform::writePeResourceLibrary(resources, false);
}

// Buttons with their own icon, every tenth position a separator.
QByteArray Bar(int buttons)
{
    QByteArray text = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(buttons) + "\r\n";
    for (int i = 1; i <= buttons; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 10 == 0) {
            text += "button" + n + "=\r\n";
            continue;
        }
        text += "button" + n + "=C:\\icons.icl," + QByteArray::number(i - 1) + "\r\ncmd" + n + "=C:\\Tools\\tool" + n
                + ".exe\r\nparam" + n + "=/x \"%1\"\r\nmenu" + n + "=Tool " + n + "\r\n";
    }
    return text;
}

// The main thread's processor time: the machine's other work changes it far
// less than wall time, which matters for a ratio of two runs.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(qint64(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

struct World {
    QTemporaryDir dir;
    World()
    {
        qputenv("ORVANE_DRIVE_MAP", ("C:=" + dir.path()).toLocal8Bit());
        qputenv("ORVANE_REGISTRY_FILE", dir.filePath("registry.reg").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        Put("icons.icl", IconLibrary(kMostButtons));
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        SuiteSettingsFile = QStringLiteral("C:\\orvane tc editors.ini");
        CommanderPath = DataNotFoundString;
        UseDefaultLanguage = 1;
        CreateProfile(QStringLiteral("Velmot"));
        velmot::ReadProgramSettings();
    }
    void Put(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a benchmark file");
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

std::chrono::nanoseconds Round(World& world, int buttons)
{
    const QString name = QStringLiteral("bar%1.bar").arg(buttons);
    world.Put(name, Bar(buttons));
    const QString path = QStringLiteral("C:\\") + name;
    platform::ui::TreeView tree;
    velmot::cButtonBars bars(tree);
    velmot::cCommandResolution resolution;
    resolution.BuildSearchFolders();
    velmot::cItemIcons icons(resolution);

    const auto start = std::chrono::steady_clock::now();
    icons.ClearfrmMainIcons(&tree, nullptr);
    bars.ResetItemTable();
    bars.mstrMainBarFile = path;
    const platform::ui::Node root = tree.add({}, platform::ui::Relation::Last, QStringLiteral("i1"), name,
                                             QStringLiteral("i1"));
    bars.NewItemRecord(QStringLiteral("i1"));
    bars.ItemTable[0].Cmd = bars.ItemTable[0].CmdExpanded = path;
    bars.ReadButtonBar(path, root);
    for (const platform::ui::Node& child : root->childNodes()) {
        const velmot::ButtonItem* r = bars.Record(child);
        if (r && !IsDataNotFound(r->Button) && !r->Button.isEmpty())
            (void)icons.SetItemImage(child, r->ButtonExpanded, r->CmdExpanded); // "i8" is a result too
    }
    bars.ItemTable[0].Changed = -1;
    const auto written = bars.WriteButtonBar(root);
    const auto time = std::chrono::steady_clock::now() - start;
    if (!written || root->children() != buttons || icons.ilsTreeView->count() != 7 + buttons - buttons / 10)
        qFatal("the benchmark bar did not round-trip");
    return time;
}

void BM_Bar(benchmark::State& state)
{
    World& world = TheWorld();
    std::chrono::nanoseconds small{}, large{};
    for (auto _ : state) {
        small += Round(world, kMostButtons / 10);
        large += Round(world, kMostButtons);
    }
    state.counters["bar_2000_ms"] = double(large.count()) / 1e6 / double(state.iterations());
    // Goal: at most 12.
    state.counters["bar_ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_Bar)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kFewSubBars = 50;
constexpr int kItemsPerSubBar = 10; // the sub-bar, its five items, the nested bar's four

QByteArray BarFile(const QList<QByteArray>& commands, int firstIcon)
{
    QByteArray text = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(commands.size()) + "\r\n";
    for (int i = 0; i < commands.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        text += "button" + n + "=C:\\icons.icl," + QByteArray::number((firstIcon + i) % kMostButtons) + "\r\ncmd" + n + "="
                + commands.at(i) + "\r\nmenu" + n + "=Item " + n + "\r\n";
    }
    return text;
}

// Sub-bar k holds four tools and nested bar k, which holds four tools.
// The main bar of n sub-bars names sub-bars 1 to n.
QString MainBarOf(World& world, int subBars)
{
    static int written = 0;
    const QList<QByteArray> tools{"C:\\Tools\\a.exe", "cm_CopyNamesToClip", "C:\\Tools\\b.exe", "cm_SrcQuickView"};
    for (int k = written + 1; k <= subBars; ++k) {
        const QByteArray n = QByteArray::number(k);
        world.Put(QStringLiteral("bars/nested%1.bar").arg(k), BarFile(tools, k));
        world.Put(QStringLiteral("bars/sub%1.bar").arg(k),
                  BarFile(QList<QByteArray>(tools) << "C:\\bars\\nested" + n + ".bar", k + 4));
    }
    written = std::max(written, subBars);
    QList<QByteArray> subs;
    for (int k = 1; k <= subBars; ++k)
        subs << "C:\\bars\\sub" + QByteArray::number(k) + ".bar";
    world.Put(QStringLiteral("bars/main%1.bar").arg(subBars), BarFile(subs, 0));
    return QStringLiteral("C:\\bars\\main%1.bar").arg(subBars);
}

// Velmot started once as its main() starts it, on the host's settings file
// in the world's C:\TC\; it lives to the end of the run.
velmot::frmMain& Velmot(World& world)
{
    static velmot::Program* program = nullptr;
    if (program)
        return *program->Window();
    QDir(world.dir.path()).mkpath(QStringLiteral("bars"));
    QDir(world.dir.path()).mkpath(QStringLiteral("TC"));
    world.Put(QStringLiteral("TC/wincmd.ini"), "[Configuration]\r\n");
    world.Put(QStringLiteral("orvane tc editors.ini"),
              "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
              "[Velmot]\r\nMainWindowMaxmized=0\r\nReadAllBarsOnStartup=1\r\n");
    if (!platform::profile::clearCache()
        || !cRegistry().WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), SuiteSettingsFile, 1))
        qFatal("the benchmark's settings cannot be set up");
    program = new velmot::Program(MainBarOf(world, kFewSubBars));
    Main(*program);
    if (!program->Window())
        qFatal("Velmot's window did not open");
    return *program->Window();
}

ThreadClock::duration Open(velmot::frmMain& window, const QString& bar, int subBars)
{
    if (!platform::profile::clearCache()) // each bar file is read from disk
        qFatal("the INI cache cannot be cleared");
    const auto start = ThreadClock::now();
    window.LoadBarFile(bar, true);
    const auto took = ThreadClock::now() - start;
    if (window.TreeView1->count() != 1 + subBars * kItemsPerSubBar)
        qFatal("the window shows %d items, not every nested bar", window.TreeView1->count());
    return took;
}

void BM_OpenReadingAllBars(benchmark::State& state)
{
    World& world = TheWorld();
    velmot::frmMain& window = Velmot(world);
    const QString few = MainBarOf(world, kFewSubBars);
    const QString many = MainBarOf(world, kFewSubBars * 10);
    (void)Open(window, many, kFewSubBars * 10); // the first large open grows what the others reuse
    ThreadClock::duration small{}, large{};
    for (auto _ : state) {
        small += Open(window, few, kFewSubBars);
        large += Open(window, many, kFewSubBars * 10);
    }
    const auto ms = [&](ThreadClock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["open_50_ms"] = ms(small);
    state.counters["open_500_ms"] = ms(large);
    // Goal: at most 12.
    state.counters["open_ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_OpenReadingAllBars)->Unit(benchmark::kMillisecond)->Iterations(3);

// A bar whose one title and one command are 20 MB lines: opening it costs at
// most five times the INI engine's parse of the file ("long_open_ratio"), and
// a UI step (showing an item in the pane, repainting the tree) costs at most
// 50 ms ("long_step_ms"; it took about a minute while the tree drew whole
// captions). "long_step_ratio" compares it with a bar of short texts.
QByteArray LongBar(int length)
{
    const QByteArray text(length, 'x');
    return "[Buttonbar]\r\nButtoncount=3\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nmenu1=" + text
        + "\r\nbutton2=b.ico\r\ncmd2=C:\\" + text + ".exe\r\nbutton3=c.ico\r\ncmd3=cm_C\r\n";
}

ThreadClock::duration Steps(velmot::frmMain& window)
{
    const auto start = ThreadClock::now();
    for (int round = 0; round < 5; ++round)
        for (const platform::ui::Node& item : window.mtvRootNode->childNodes()) {
            window.TreeView1->setSelectedItem(item);
            window.TreeView1_NodeClick(item);
            window.TreeView1->viewport()->repaint();
        }
    return ThreadClock::now() - start;
}

void BM_LongLine(benchmark::State& state)
{
    World& world = TheWorld();
    velmot::frmMain& window = Velmot(world);
    world.Put(QStringLiteral("bars/long.bar"), LongBar(20 * 1024 * 1024));
    world.Put(QStringLiteral("bars/short.bar"), LongBar(20));
    const QString longBar = QStringLiteral("C:\\bars\\long.bar");
    ThreadClock::duration parse{}, open{}, shortSteps{}, longSteps{};
    for (auto _ : state) {
        if (!platform::profile::clearCache())
            qFatal("the INI cache cannot be cleared");
        auto start = ThreadClock::now();
        if (platform::profile::readSectionLines(QStringLiteral("Buttonbar"), longBar).size() != 8)
            qFatal("the long bar does not read");
        parse += ThreadClock::now() - start;
        if (!platform::profile::clearCache())
            qFatal("the INI cache cannot be cleared");
        start = ThreadClock::now();
        window.LoadBarFile(longBar, false);
        open += ThreadClock::now() - start;
        longSteps += Steps(window);
        window.LoadBarFile(QStringLiteral("C:\\bars\\short.bar"), false);
        shortSteps += Steps(window);
    }
    const auto ms = [&](ThreadClock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["long_open_ms"] = ms(open);
    state.counters["long_step_ms"] = ms(longSteps) / 15; // five rounds of three items
    // Goal: at most 5.
    state.counters["long_open_ratio"] = double(open.count()) / double(parse.count());
    state.counters["long_step_ratio"] = double(longSteps.count()) / double(shortSteps.count());
}
BENCHMARK(BM_LongLine)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NoDialogs noDialogs;
    platform::ui::setResponder(&noDialogs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
