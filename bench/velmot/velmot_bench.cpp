// Velmot's bars: reading a generated bar, writing it back and setting its
// items' pictures (each button its own icon reference). Ten times the
// buttons (2,000 against 200) must cost at most twelve times the time
// ("bar_ratio"), measured in one run.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ini/profile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "velmot/mButtonBar.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mItemIcons.h"
#include "velmot/mProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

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
    const platform::Result<> written = bars.WriteButtonBar(root);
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
