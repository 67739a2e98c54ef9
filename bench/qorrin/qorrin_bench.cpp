// Qorrin's documents: reading and writing a directory menu and a
// Usercmd.ini; ten times the items must cost at most twelve times the time
// ("menu_ratio", "usercmd_ratio"), measured in one run.
//
// Expand Tree over a start menu whose commands name existing programs, with
// ShowFileIcon on, so that every submenu's icons load at its first
// expansion: ten times the commands must cost at most twelve times the time
// ("expand_ratio"), measured in one run.
//
// A save of one changed key of a 2,000-item start menu (the section read
// when the document was opened, the rest of the file untouched) must cost
// at most twice writing that one key with the INI engine alone
// ("save_ratio" at most 2), measured in one run.
//
// A start menu whose one item has a caption of 20 MB on a single line of the
// file: opening it in Qorrin's window, up to the window shown and activated,
// must cost at most five times the INI engine parsing the file
// ("open_ratio" at most 5), and the open document at most ten times the
// file in memory ("memory_ratio" at most 10; "peak_ratio" beside it, the
// most the process held while opening), measured in one run.
//
// Big files as a user meets them, each step at one and ten times the size
// (processor time, medians of the rounds): a start menu of 300 and 3,000
// items with Usercmd.ini of 2,000 and 20,000 commands ("BM_BigStartMenu"),
// and the extended-commands mode on those Usercmd.ini ("BM_BigUsercmd").
// Expand Tree (with the user-command node) and opening the command chooser
// must cost at most twelve times as much at ten times the size
// ("expand_ratio", "chooser_ratio"; "open_ratio" beside them).
//
// The icon chooser's image cache. Showing a cached 1,000-icon library again
// must cost at most a tenth of its first showing ("cached_ratio" at most
// 0.1), and a first showing of 10,000 icons at most 12 times one of 1,000
// ("scaling_ratio" at most 12), both measured in one run.
#include "commandlist/TotalcmdInc.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "platform/icons/resourcewriter.h"
#include "qorrin/shared/IconChooserOwner.h"
#include "qorrin/shared/frmChooseIcon.h"
#include "qorrin/mExtendedCommands.h"
#include "qorrin/mMenuDocument.h"
#include "qorrin/QorrinProgram.h"
#include "qorrin/tests/QuietHost.h"
#include "qorrin/mProgramSettings.h"
#include "common/mStartup.h"
#include "common/cProfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QMainWindow>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ctime>
#include <vector>

namespace {

class Owner : public qorrin::IconChooserOwner {
public:
    QString IconFileText() const override { return text; }
    void SetIconFileText(const QString& strText) override { text = strText; }
    QString GetIconFile(const QString& strFile) const override { return strFile.section(QLatin1Char(','), 0, 0); }
    QString IconLibraryPath() const override { return {}; }
    QString SettingsSection() const override { return QStringLiteral("Qorrin"); }
    platform::ui::ImageList* ToolbarImages() const override { return nullptr; }
    QWidget* OwnerWindow() const override { return nullptr; }
    QString text;
};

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
    [[noreturn]] static void fail(const QString& what)
    {
        qFatal("the benchmark showed a dialog: %s", qPrintable(what));
    }
};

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

// Drive C: is a temporary folder holding the libraries and the suite
// settings file, with a registry store of its own.
struct World {
    QTemporaryDir dir;
    World()
    {
        qputenv("ORVANE_DRIVE_MAP", ("C:=" + dir.path()).toLocal8Bit());
        qputenv("ORVANE_REGISTRY_FILE", dir.filePath("registry.reg").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
        for (int n : {1, 1000, 10000}) {
            QFile file(dir.filePath(QStringLiteral("lib%1.icl").arg(n)));
            const QByteArray bytes = IconLibrary(n);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the benchmark icon library");
        }
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        SuiteSettingsFile = QStringLiteral("C:\\orvane tc editors.ini");
        CommanderPath = DataNotFoundString;
        UseDefaultLanguage = 1; // built-in texts: no language file to look for
        CreateProfile(QStringLiteral("Qorrin"));
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

std::chrono::nanoseconds Show(qorrin::frmChooseIcon& chooser, Owner& owner, const QString& file)
{
    owner.text = file;
    const auto start = std::chrono::steady_clock::now();
    chooser.PrepareShowing();
    return std::chrono::steady_clock::now() - start;
}

// A first showing (a chooser of its own, so nothing is cached) and, for the
// 1,000-icon library, the showing again from the cache after another file.
struct Times {
    std::chrono::nanoseconds first{}, cached{};
};
Times Round(int icons)
{
    Owner owner;
    qorrin::frmChooseIcon chooser(owner);
    Times t;
    t.first = Show(chooser, owner, QStringLiteral("C:\\lib%1.icl").arg(icons));
    Show(chooser, owner, QStringLiteral("C:\\lib1.icl"));
    t.cached = Show(chooser, owner, QStringLiteral("C:\\lib%1.icl").arg(icons));
    if (chooser.ListView1->count() != icons)
        qFatal("the benchmark library lists wrong");
    return t;
}

void BM_IconChooser(benchmark::State& state)
{
    TheWorld();
    std::chrono::nanoseconds first1k{}, cached1k{}, first10k{};
    for (auto _ : state) {
        const Times small = Round(1000);
        first1k += small.first;
        cached1k += small.cached;
        first10k += Round(10000).first;
    }
    state.counters["first_1000_ms"] = double(first1k.count()) / 1e6 / double(state.iterations());
    state.counters["cached_1000_ms"] = double(cached1k.count()) / 1e6 / double(state.iterations());
    state.counters["first_10000_ms"] = double(first10k.count()) / 1e6 / double(state.iterations());
    // Goals: at most 0.1 and at most 12.
    state.counters["cached_ratio"] = double(cached1k.count()) / double(first1k.count());
    state.counters["scaling_ratio"] = double(first10k.count()) / double(first1k.count());
}
BENCHMARK(BM_IconChooser)->Unit(benchmark::kMillisecond)->Iterations(3);

using qorrin::QuietHost;

void Put(World& world, const QString& name, const QByteArray& bytes)
{
    QFile file(world.dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a benchmark file");
}

// A directory menu of `lines` lines: submenus of eight commands each.
QByteArray DirMenu(int lines)
{
    QByteArray text = "[DirMenu]\r\n";
    int n = 0;
    while (n + 10 <= lines) {
        ++n;
        text += "menu" + QByteArray::number(n) + "=-Group " + QByteArray::number(n) + "\r\n";
        for (int i = 0; i < 8; ++i) {
            ++n;
            text += "menu" + QByteArray::number(n) + "=Folder " + QByteArray::number(n) + "\r\n";
            text += "cmd" + QByteArray::number(n) + "=cd C:\\Data\\" + QByteArray::number(n) + "\r\n";
        }
        text += "menu" + QByteArray::number(++n) + "=--\r\n";
    }
    while (n < lines)
        text += "menu" + QByteArray::number(++n) + "=-\r\n";
    return text;
}

QByteArray Usercmd(int commands)
{
    QByteArray text = "; user commands\r\n";
    for (int i = 0; i < commands; ++i)
        text += "[em_cmd" + QByteArray::number(i) + "]\r\ncmd=tool" + QByteArray::number(i)
                + ".exe\r\nparam=/x\r\nmenu=Tool " + QByteArray::number(i) + "\r\nhotkey=F1\r\n\r\n";
    return text;
}

std::chrono::nanoseconds MenuRound(World& world, int lines)
{
    const QString name = QStringLiteral("wincmd%1.ini").arg(lines);
    Put(world, name, DirMenu(lines));
    platform::ui::TreeView tree;
    QuietHost host;
    qorrin::MenuDocumentSettings settings;
    settings.Mode = 2;
    settings.MaxItems = 999;
    qorrin::MenuDocument doc(tree, host, settings);
    const QString path = QStringLiteral("C:\\") + name;
    const auto start = std::chrono::steady_clock::now();
    doc.ResetNodeKeyCounter();
    doc.ReadMenuSection(path, false, 3027);
    tree.nodes().back()->setText(QStringLiteral("changed"));
    if (!doc.SaveMenuSection(path) || doc.mlngMenuLineCount != lines)
        qFatal("the benchmark menu did not round-trip");
    return std::chrono::steady_clock::now() - start;
}

std::chrono::nanoseconds UsercmdRound(World& world, int commands)
{
    const QString name = QStringLiteral("usercmd%1.ini").arg(commands);
    Put(world, name, Usercmd(commands));
    const QString path = QStringLiteral("C:\\") + name;
    const auto start = std::chrono::steady_clock::now();
    qorrin::ExtendedCommandFile file;
    file.Read(path);
    std::vector<qorrin::ExtendedCommand> list = file.Commands();
    list.front().Cmd = QStringLiteral("changed.exe");
    if (int(list.size()) != commands || !qorrin::WriteExtendedCommands(path, file, list, QStringLiteral("Orvane TC Lumbrel")))
        qFatal("the benchmark command file did not round-trip");
    return std::chrono::steady_clock::now() - start;
}

void BM_Documents(benchmark::State& state)
{
    World& world = TheWorld();
    std::chrono::nanoseconds menuSmall{}, menuLarge{}, userSmall{}, userLarge{};
    for (auto _ : state) {
        menuSmall += MenuRound(world, 99);
        menuLarge += MenuRound(world, 998);
        userSmall += UsercmdRound(world, 200);
        userLarge += UsercmdRound(world, 2000);
    }
    state.counters["menu_998_ms"] = double(menuLarge.count()) / 1e6 / double(state.iterations());
    state.counters["usercmd_2000_ms"] = double(userLarge.count()) / 1e6 / double(state.iterations());
    // Goals: at most 12.
    state.counters["menu_ratio"] = double(menuLarge.count()) / double(menuSmall.count());
    state.counters["usercmd_ratio"] = double(userLarge.count()) / double(userSmall.count());
}
BENCHMARK(BM_Documents)->Unit(benchmark::kMillisecond)->Iterations(3);

// A start menu of 2,000 commands among other sections of a settings file.
QByteArray LargeStartMenu()
{
    QByteArray text = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n[user]\r\n";
    for (int n = 1; n <= 2000; ++n)
        text += "menu" + QByteArray::number(n) + "=Item " + QByteArray::number(n) + "\r\ncmd" + QByteArray::number(n)
                + "=tool" + QByteArray::number(n) + ".exe\r\n";
    return text + "[Shortcuts]\r\nC+D=cm_SrcTree\r\n";
}

void BM_SaveOneKey(benchmark::State& state)
{
    World& world = TheWorld();
    Put(world, QStringLiteral("large.ini"), LargeStartMenu());
    const QString path = QStringLiteral("C:\\large.ini");
    platform::ui::TreeView tree;
    QuietHost host;
    qorrin::MenuDocumentSettings settings;
    settings.Mode = 1;
    settings.MaxItems = 2100;
    qorrin::MenuDocument doc(tree, host, settings);
    doc.ResetNodeKeyCounter();
    doc.ReadMenuSection(path, false, 3027);
    if (doc.MenuItemsCount != 2000)
        qFatal("the benchmark menu was not read");
    std::chrono::nanoseconds engine{}, editor{};
    int round = 0;
    for (auto _ : state) {
        const QString value = QStringLiteral("changed%1.exe").arg(++round);
        auto start = std::chrono::steady_clock::now();
        if (!platform::profile::writeString(QStringLiteral("user"), QStringLiteral("cmd1000"), value, path)
            || !platform::profile::flush(path))
            qFatal("the engine did not write the benchmark key");
        engine += std::chrono::steady_clock::now() - start;
        // The document was read before the engine's write: take the file as
        // it is now, so that the save is one changed key and no clash.
        doc.SectionAsRead.clear();
        doc.RememberSection(path);
        doc.MenuItems[1000].Cmd = value + QStringLiteral("x");
        start = std::chrono::steady_clock::now();
        if (!doc.SaveMenuSection(path))
            qFatal("the benchmark menu was not saved");
        editor += std::chrono::steady_clock::now() - start;
    }
    state.counters["engine_key_ms"] = double(engine.count()) / 1e6 / double(state.iterations());
    state.counters["editor_save_ms"] = double(editor.count()) / 1e6 / double(state.iterations());
    // Goal: at most 2.
    state.counters["save_ratio"] = double(editor.count()) / double(engine.count());
}
BENCHMARK(BM_SaveOneKey)->Unit(benchmark::kMillisecond)->Iterations(20);

// The example host as C:\TC\ of the benchmark's drive.
void PutExampleHost(World& world)
{
    const QDir source(QStringLiteral(ORVANE_EXAMPLE_HOST));
    QDir(world.dir.path()).mkpath(QStringLiteral("TC/Language"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), world.dir.filePath(QStringLiteral("TC/") + name));
    const QDir language(source.filePath(QStringLiteral("Language")));
    for (const QString& name : language.entryList(QDir::Files))
        QFile::copy(language.filePath(name), world.dir.filePath(QStringLiteral("TC/Language/") + name));
    qputenv("Commander_Path", "C:\\TC");
    qputenv("Commander_INI", "C:\\TC\\wincmd.ini");
}

// The process's processor time in milliseconds: on a busy machine the wall
// clock also counts the time other processes had the processor.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Cost {
    double wall = 0, cpu = 0;
};

// One bare window with a tree, shown.
Cost BareRun()
{
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    QMainWindow bare;
    bare.setCentralWidget(new platform::ui::TreeView(&bare));
    bare.show();
    QCoreApplication::processEvents();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), CpuMs() - c0};
}

// Qorrin started as its main starts it, up to the end of its first
// activation. Closing is not timed.
Cost QorrinRun()
{
    Cost cost;
    {
        const double c0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        qorrin::QorrinProgram program({QStringLiteral("/s")});
        Main(program);
        while (!program.Main()->Activated())
            QCoreApplication::processEvents();
        cost = {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), CpuMs() - c0};
        program.Main()->close();
        QCoreApplication::processEvents();
    }
    LinkedProgram = nullptr;
    CreateProfile(QStringLiteral("Qorrin"));
    return cost;
}

// What Qorrin's window shows at the end of its start: its size, the menu
// bar's titles, the buttons of each toolbar in sight and the fields.
struct Shown {
    QSize size;
    QStringList menus;
    QList<int> toolbarButtons;
    int labels = 0, fields = 0, boxes = 0;
};

Shown WhatQorrinShows()
{
    Shown shown;
    qorrin::QorrinProgram program({QStringLiteral("/s")});
    Main(program);
    qorrin::frmMain* w = program.Main();
    while (!w->Activated())
        QCoreApplication::processEvents();
    shown.size = w->size();
    for (QAction* menu : w->menuBar()->actions())
        if (menu->isVisible())
            shown.menus << menu->text();
    for (auto* bar : w->findChildren<platform::ui::Toolbar*>())
        if (bar->isVisible()) {
            int buttons = 0;
            for (auto* button : bar->findChildren<QToolButton*>())
                buttons += button->isVisible() ? 1 : 0;
            shown.toolbarButtons << buttons;
        }
    for (auto* label : w->findChildren<QLabel*>())
        shown.labels += label->isVisible() ? 1 : 0;
    for (auto* field : w->findChildren<QLineEdit*>())
        shown.fields += field->isVisible() && !qobject_cast<QComboBox*>(field->parentWidget()) ? 1 : 0;
    for (auto* box : w->findChildren<platform::ui::ImageCombo*>())
        shown.boxes += box->isVisible() ? 1 : 0;
    w->close();
    QCoreApplication::processEvents();
    LinkedProgram = nullptr;
    CreateProfile(QStringLiteral("Qorrin"));
    return shown;
}

// The same controls built with plain Qt and our own toolbar, tree and
// image box, with no program behind them: empty menus, buttons without
// pictures, an empty tree. What Qt takes for them is the floor under any
// start of Qorrin ("controls_ratio" beside "ratio"; no goal of its own).
Cost ControlsRun(const Shown& shown)
{
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    auto* w = new QMainWindow;
    w->resize(shown.size);
    for (const QString& title : shown.menus)
        w->menuBar()->addMenu(title);
    auto* client = new QWidget(w);
    auto* column = new QVBoxLayout(client);
    for (int buttons : shown.toolbarButtons) {
        auto* bar = new platform::ui::Toolbar(client);
        bar->setBorder(platform::ui::ToolbarBorder::Bottom);
        for (int i = 0; i < buttons; ++i)
            bar->add(0, QStringLiteral("b%1").arg(i));
        column->addWidget(bar);
    }
    column->addWidget(new platform::ui::TreeView(client), 1);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    for (int i = 0; i < shown.labels; ++i)
        grid->addWidget(new QLabel(QStringLiteral("&Label %1:").arg(i), client), i, 0);
    for (int i = 0; i < shown.fields; ++i)
        grid->addWidget(new QLineEdit(client), i, 1);
    for (int i = 0; i < shown.boxes; ++i)
        grid->addWidget(new platform::ui::ImageCombo(client), shown.fields, i + 1);
    w->setCentralWidget(client);
    w->show();
    QCoreApplication::processEvents();
    const Cost cost{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                    CpuMs() - c0};
    delete w;
    QCoreApplication::processEvents();
    return cost;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Both sides under the same conditions: each is run once untimed (Qt's and
// the process's first-time costs), then the two alternate, and the medians
// are compared, so a busy moment on the machine hits both alike.
void BM_StartUp(benchmark::State& state)
{
    World& world = TheWorld();
    PutExampleHost(world);
    BareRun();
    QorrinRun();
    std::vector<double> bareWall, qorrinWall, bareCpu, qorrinCpu, controlsWall, controlsBareWall;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            const Cost bare = BareRun();
            const Cost qorrin = QorrinRun();
            bareWall.push_back(bare.wall);
            bareCpu.push_back(bare.cpu);
            qorrinWall.push_back(qorrin.wall);
            qorrinCpu.push_back(qorrin.cpu);
        }
        // The floor apart, after the goal's own rounds, so as not to
        // change what they run after.
        const Shown shown = WhatQorrinShows();
        ControlsRun(shown);
        for (int i = 0; i < 9; ++i) {
            controlsBareWall.push_back(BareRun().wall);
            controlsWall.push_back(ControlsRun(shown).wall);
        }
    }
    state.counters["bare_window_ms"] = Median(bareWall);
    state.counters["qorrin_ms"] = Median(qorrinWall);
    state.counters["bare_cpu_ms"] = Median(bareCpu);
    state.counters["qorrin_cpu_ms"] = Median(qorrinCpu);
    // Goal: at most 3 (wall clock; the processor-time ratio beside it).
    state.counters["ratio"] = Median(qorrinWall) / Median(bareWall);
    state.counters["cpu_ratio"] = Median(qorrinCpu) / Median(bareCpu);
    state.counters["controls_ms"] = Median(controlsWall);
    state.counters["controls_ratio"] = Median(controlsWall) / Median(controlsBareWall);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(1);

// A start menu of `commands` commands in submenus of nine, each naming a
// program of the host folder.
QByteArray StartMenu(World& world, int commands)
{
    QByteArray text = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n[user]\r\n";
    int n = 0;
    for (int c = 0; c < commands;) {
        ++n;
        text += "menu" + QByteArray::number(n) + "=-Group " + QByteArray::number(n) + "\r\n";
        for (int i = 0; i < 9 && c < commands; ++i, ++c) {
            const QByteArray program = "prog" + QByteArray::number(c) + (c % 3 == 0 ? ".exe" : c % 3 == 1 ? ".txt" : ".ico");
            Put(world, QStringLiteral("TC/") + QString::fromLatin1(program), "MZ");
            text += "menu" + QByteArray::number(++n) + "=Program " + QByteArray::number(c) + "\r\n";
            text += "cmd" + QByteArray::number(n) + "=C:\\TC\\" + program + " /x\r\n";
        }
        text += "menu" + QByteArray::number(++n) + "=--\r\n";
    }
    return text + "[DirMenu]\r\n";
}

// Closes Qorrin's window, nothing asked, and sets the suite up for the next start.
void CloseQorrin(qorrin::frmMain* w)
{
    w->SetDocumentChanged(false, QString());
    w->close();
    QCoreApplication::processEvents();
    LinkedProgram = nullptr;
    CreateProfile(QStringLiteral("Qorrin"));
}

std::chrono::nanoseconds ExpandRound(World& world, int commands)
{
    Put(world, QStringLiteral("TC/wincmd.ini"), StartMenu(world, commands));
    qorrin::QorrinProgram program({QStringLiteral("/s")});
    Main(program);
    while (!program.Main()->Activated())
        QCoreApplication::processEvents();
    qorrin::frmMain* w = program.Main();
    qorrin::Settings.ShowFileIcon = 1;
    const auto start = std::chrono::steady_clock::now();
    w->mnuViewExpandAll->trigger();
    const auto time = std::chrono::steady_clock::now() - start;
    int loaded = 0;
    for (const qorrin::MenuItemRecord& record : w->Document()->MenuItems)
        loaded += record.IconsLoaded ? 1 : 0;
    if (loaded < commands / 9)
        qFatal("the benchmark menus loaded no icons");
    CloseQorrin(w);
    return time;
}

void BM_ExpandTree(benchmark::State& state)
{
    World& world = TheWorld();
    PutExampleHost(world);
    std::chrono::nanoseconds small{}, large{};
    for (auto _ : state) {
        small += ExpandRound(world, 90);
        large += ExpandRound(world, 900);
    }
    state.counters["expand_90_ms"] = double(small.count()) / 1e6 / double(state.iterations());
    state.counters["expand_900_ms"] = double(large.count()) / 1e6 / double(state.iterations());
    // Goal: at most 12.
    state.counters["expand_ratio"] = double(large.count()) / double(small.count());
}
BENCHMARK(BM_ExpandTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's resident memory now and at its peak, in bytes, from the
// kernel's account of it.
struct Resident {
    double now = 0, peak = 0;
};
Resident ResidentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("the benchmark cannot read the process's memory");
    Resident r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kilobytes = [&line](const char* name) -> std::optional<double> {
            if (!line.startsWith(name))
                return std::nullopt;
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toDouble() * 1024;
        };
        if (const auto v = kilobytes("VmRSS:"))
            r.now = *v;
        else if (const auto v = kilobytes("VmHWM:"))
            r.peak = *v;
    }
    return r;
}

// Starts the peak over from the memory held now.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("the benchmark cannot reset the peak of the process's memory");
}

constexpr qsizetype kHugeValue = 20 * 1024 * 1024;

QByteArray HugeValueMenu()
{
    QByteArray value(kHugeValue, 'x');
    for (qsizetype i = 0; i < value.size(); i += 97)
        value[i] = char('a' + i % 26);
    return "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n[user]\r\nmenu1=" + value + "\r\ncmd1=notepad.exe\r\n";
}

struct HugeRound {
    double parse = 0, open = 0, repaint = 0, memory = 0, peak = 0;
};

HugeRound HugeValueRound(qsizetype fileSize)
{
    const QString path = QStringLiteral("C:\\TC\\wincmd.ini");
    HugeRound round;
    // The engine alone: the file parsed and its section handed out.
    if (!platform::profile::clearCache())
        qFatal("the benchmark cannot empty the INI cache");
    auto start = std::chrono::steady_clock::now();
    if (platform::profile::readSectionLines(QStringLiteral("user"), path).size() != 2)
        qFatal("the benchmark's huge menu was not parsed");
    round.parse = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!platform::profile::clearCache())
        qFatal("the benchmark cannot empty the INI cache");

    // Memory the heap kept from earlier rounds goes back first, so that the
    // growth counted is the document's.
    malloc_trim(0);
    ResetPeak();
    const Resident before = ResidentMemory();
    start = std::chrono::steady_clock::now();
    qorrin::QorrinProgram program({QStringLiteral("/s")});
    Main(program);
    qorrin::frmMain* w = program.Main();
    while (!w->Activated())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    round.open = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const platform::ui::Node first = w->Document()->mtvRootNode->child();
    if (!first || w->Document()->Caption(first).size() != kHugeValue)
        qFatal("the benchmark's huge caption was not read whole");
    // One step of the interface: the tree painted again.
    start = std::chrono::steady_clock::now();
    w->TreeView1->viewport()->repaint();
    round.repaint = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Resident open = ResidentMemory();
    round.memory = (open.now - before.now) / double(fileSize);
    round.peak = (open.peak - before.now) / double(fileSize);
    CloseQorrin(w);
    return round;
}

void BM_HugeValue(benchmark::State& state)
{
    World& world = TheWorld();
    PutExampleHost(world);
    const QByteArray file = HugeValueMenu();
    Put(world, QStringLiteral("TC/wincmd.ini"), file);
    std::vector<double> parse, open, repaint, memory, peak;
    for (auto _ : state) {
        const HugeRound round = HugeValueRound(file.size());
        parse.push_back(round.parse);
        open.push_back(round.open);
        repaint.push_back(round.repaint);
        memory.push_back(round.memory);
        peak.push_back(round.peak);
    }
    state.counters["parse_ms"] = Median(parse);
    state.counters["open_ms"] = Median(open);
    state.counters["repaint_ms"] = Median(repaint);
    // Goals: at most 5 and at most 10.
    state.counters["open_ratio"] = Median(open) / Median(parse);
    state.counters["memory_ratio"] = Median(memory);
    state.counters["peak_ratio"] = Median(peak);
}
BENCHMARK(BM_HugeValue)->Unit(benchmark::kMillisecond)->Iterations(3);


// The chooser shown as the user opens it, then closed again at once.
class ChooserShown : public NoDialogs {
public:
    int modal(QDialog* dialog) override
    {
        dialog->show();
        QCoreApplication::processEvents();
        dialog->hide();
        return QDialog::Rejected;
    }
};

// A start menu of `items` items in submenus of ten, every second command
// one of the user commands, the others programs found nowhere.
QByteArray BigStartMenu(int items)
{
    QByteArray text = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n[user]\r\n";
    int n = 0;
    for (int c = 0; c < items;) {
        ++n;
        text += "menu" + QByteArray::number(n) + "=-Group " + QByteArray::number(n) + "\r\n";
        for (int i = 0; i < 10 && c < items; ++i, ++c) {
            text += "menu" + QByteArray::number(++n) + "=Item " + QByteArray::number(c) + "\r\n";
            text += "cmd" + QByteArray::number(n) + "="
                    + (c % 2 ? "em_cmd" + QByteArray::number(c) : "tool" + QByteArray::number(c) + ".exe /x") + "\r\n";
        }
        text += "menu" + QByteArray::number(++n) + "=--\r\n";
    }
    return text + "[DirMenu]\r\n";
}

// Processor time of each step a user takes on big files.
struct BigSteps {
    double open = 0, expand = 0, chooser = 0;
};

// Qorrin started in a mode on a start menu of `items` items and a
// Usercmd.ini of `commands` commands; the user-command node expanded (in
// the extended-commands mode), Expand Tree, and the command chooser opened.
BigSteps BigRound(World& world, const QString& modeSwitch, int items, int commands)
{
    Put(world, QStringLiteral("TC/wincmd.ini"), BigStartMenu(items));
    Put(world, QStringLiteral("TC/usercmd.ini"), Usercmd(commands));
    const double c0 = CpuMs();
    qorrin::QorrinProgram program({modeSwitch});
    Main(program);
    qorrin::frmMain* w = program.Main();
    while (!w->Activated())
        QCoreApplication::processEvents();
    const double c1 = CpuMs();
    if (w->Mode == 3)
        w->TreeView1->node(QStringLiteral("Usercmd.ini"))->setExpanded(true);
    w->mnuViewExpandAll->trigger();
    QCoreApplication::processEvents();
    const double c2 = CpuMs();
    {
        ChooserShown shown;
        platform::ui::Responder* previous = platform::ui::setResponder(&shown);
        w->ShowCommandChooser();
        platform::ui::setResponder(previous);
    }
    const double c3 = CpuMs();
    int resolved = 0;
    for (const qorrin::MenuItemRecord& record : w->Document()->MenuItems)
        resolved += record.IconsLoaded ? 1 : 0;
    if (resolved == 0 || w->TcInc->CommandCount() < (w->Mode == 3 ? 1 : commands))
        qFatal("the benchmark's big files were not shown");
    CloseQorrin(w);
    return {c1 - c0, c2 - c1, c3 - c2};
}

void BigFiles(benchmark::State& state, const QString& modeSwitch, int items, int commands)
{
    World& world = TheWorld();
    PutExampleHost(world);
    BigRound(world, modeSwitch, items, commands); // Qt's first-time costs
    std::vector<double> open[2], expand[2], chooser[2];
    for (auto _ : state)
        for (int large = 0; large < 2; ++large) {
            const int scale = large ? 10 : 1;
            const BigSteps t = BigRound(world, modeSwitch, items * scale, commands * scale);
            open[large].push_back(t.open);
            expand[large].push_back(t.expand);
            chooser[large].push_back(t.chooser);
        }
    const QByteArray small = QByteArray::number(commands), large = QByteArray::number(commands * 10);
    state.counters["open_" + small.toStdString() + "_ms"] = Median(open[0]);
    state.counters["open_" + large.toStdString() + "_ms"] = Median(open[1]);
    state.counters["expand_" + small.toStdString() + "_ms"] = Median(expand[0]);
    state.counters["expand_" + large.toStdString() + "_ms"] = Median(expand[1]);
    state.counters["chooser_" + small.toStdString() + "_ms"] = Median(chooser[0]);
    state.counters["chooser_" + large.toStdString() + "_ms"] = Median(chooser[1]);
    // Goals: at most 12 each (the opening's ratio beside them).
    state.counters["expand_ratio"] = Median(expand[1]) / Median(expand[0]);
    state.counters["chooser_ratio"] = Median(chooser[1]) / Median(chooser[0]);
    state.counters["open_ratio"] = Median(open[1]) / Median(open[0]);
}

// The extended-commands mode on 2,000 and 20,000 user commands.
void BM_BigUsercmd(benchmark::State& state)
{
    BigFiles(state, QStringLiteral("/e"), 300, 2000);
}
BENCHMARK(BM_BigUsercmd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The start menu of 300 and 3,000 items, with 2,000 and 20,000 user
// commands in the chooser.
void BM_BigStartMenu(benchmark::State& state)
{
    BigFiles(state, QStringLiteral("/s"), 300, 2000);
}
BENCHMARK(BM_BigStartMenu)->Unit(benchmark::kMillisecond)->Iterations(3);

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
