// Edit > Delete of a menu and Edit > Move To of it in the offscreen main
// window. The work must grow with the menu: a menu of 5,000 command items
// may cost at most 12 times one of 500 ("ratio" of each benchmark). Delete
// lets go of each command in the catalogue once and removes the menu with
// its items in one step; Move To moves the menu as one subtree.
#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "drusk/frmMain.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/responder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/drusk/DruskBench.h"

#include <chrono>

namespace {

using namespace drusk::bench;

// A command file of `commands` commands in categories of 50.
QByteArray CommandFileText(int commands)
{
    QByteArray inc;
    for (int c = 0; c < commands; ++c) {
        // A header goes before commands 0, 50, 100 and so on, so 5,000 commands give 100
        // categories, and codes run from 1000 to 5999.
        if (c % 50 == 0)
            inc += "[_____Category " + QByteArray::number(c / 50) + "_____]=0\r\n";
        inc += "cm_Command" + QByteArray::number(c) + "=" + QByteArray::number(1000 + c) + ";Command number "
             + QByteArray::number(c) + "\r\n";
    }
    return inc;
}

// The menu "&Big" of `items` command items, then the empty menu "&Target".
QByteArray MenuText(int items)
{
    QByteArray menu = "POPUP \"&Big\"\r\n";
    // Item i names cm_Command i, so `items` may not exceed the commands in the host's
    // TOTALCMD.INC; the large menu uses all 5,000 of them once.
    for (int i = 0; i < items; ++i)
        menu += "    MENUITEM \"Item " + QByteArray::number(i) + "\", cm_Command" + QByteArray::number(i) + "\r\n";
    return menu + "END_POPUP\r\nPOPUP \"&Target\"\r\n    MENUITEM SEPARATOR\r\nEND_POPUP\r\n";
}

// Every question answered Yes, no other dialog expected.
class YesResponder : public platform::ui::Responder {
public:
    // The constructor installs this object and keeps the responder it replaced, which the
    // destructor puts back, so responders must be destroyed in the reverse order of their
    // creation.
    YesResponder() : m_previous(platform::ui::setResponder(this)) {}
    ~YesResponder() override { platform::ui::setResponder(m_previous); }
    platform::ui::Answer message(const platform::ui::MessageRequest&) override { return platform::ui::Answer::Yes; }
    platform::ui::InputResult input(const platform::ui::InputRequest&) override { return {}; }
    platform::ui::FileResult file(const platform::ui::FileRequest&) override { return {}; }
    platform::ui::ColorResult color(const platform::ui::ColorRequest&) override { return {}; }
    platform::ui::FontResult font(const platform::ui::FontRequest&) override { return {}; }
    platform::ui::FolderResult folder(const platform::ui::FolderRequest&) override { return {}; }
    QAction* popup(QMenu*, const QPoint&) override { return nullptr; }

private:
    platform::ui::Responder* m_previous;
};

// A host of 5,000 commands as C:\TC\ in a private folder, with its own
// home, settings and registry store, and the two menus to edit.
struct WindowHost {
    QTemporaryDir dir;

    WindowHost()
    {
        const QString root = dir.path();
        // The variables hold for the whole process and stay set after the host is gone, so a host
        // must exist before the program starts, and the next benchmark's host overwrites them.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(root + QStringLiteral("/registry.reg")));
        // Drive C: is the folder "c" below the root, so the file written as <root>/c/small.mnu is
        // opened as C:\small.mnu.
        qputenv("ORVANE_DRIVE_MAP", QFile::encodeName(QStringLiteral("C:=") + root + QStringLiteral("/c")));
        qputenv("WINEPREFIX", QFile::encodeName(root + QStringLiteral("/no wine")));
        QDir().mkpath(root + QStringLiteral("/home"));
        QDir().mkpath(root + QStringLiteral("/c/TC/Language"));
        WriteFile(root + QStringLiteral("/c/TC/wincmd.ini"), "[Configuration]\r\nMainMenu=C:\\TC\\start.mnu\r\n");
        WriteFile(root + QStringLiteral("/c/TC/TOTALCMD.INC"), CommandFileText(5000));
        WriteFile(root + QStringLiteral("/c/TC/start.mnu"), MenuText(10));
        WriteFile(root + QStringLiteral("/c/small.mnu"), MenuText(500));
        WriteFile(root + QStringLiteral("/c/large.mnu"), MenuText(5000));
        WriteFile(root + QStringLiteral("/c/suite.ini"),
                  "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
                  "[Drusk]\r\nMainWindowMaxmized=0\r\n");
        WriteFile(root + QStringLiteral("/registry.reg"),
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common]\r\n\"IniFileName\"=\"C:\\\\suite.ini\"\r\n");
    }
};

platform::ui::Node MenuNamed(drusk::frmMain& frm, const QString& caption)
{
    // Only top-level nodes are compared, by the exact caption with its ampersand. A missing menu
    // ends the process, so callers need not test the result.
    for (platform::ui::Node node = frm.Document->mtvRootNode->child(); node; node = node->next())
        if (node->text() == caption)
            return node;
    qFatal("the benchmark menu is not there");
}

// Opens the menu file and selects its big menu.
void OpenAndSelect(drusk::frmMain& frm, const QString& file)
{
    // An earlier edit leaves the document changed. With the flag cleared the next file opens over
    // a clean document, and no question arises that YesResponder would answer with Yes.
    frm.Document->mblnDocumentChanged = false;
    frm.OpenMenuFile(false, file, false, true, false);
    const platform::ui::Node big = MenuNamed(frm, QStringLiteral("&Big"));
    frm.TreeView1->setSelectedItem(big);
    frm.TreeNodeClick(big);
}

using Clock = std::chrono::steady_clock;

Clock::duration TimeDelete(drusk::frmMain& frm, const QString& file)
{
    // Both sizes start from a freshly read file, because the edit before removed or moved the
    // menu. Reading and selecting stay outside the measured time.
    OpenAndSelect(frm, file);
    const auto start = Clock::now();
    frm.mnuEditDelete_Click();
    return Clock::now() - start;
}

Clock::duration TimeMoveTo(drusk::frmMain& frm, const QString& file)
{
    OpenAndSelect(frm, file);
    // The key is taken from the main tree and copied into the lambda, since the dialog's own tree
    // finds the same menu by that key.
    const QString target = MenuNamed(frm, QStringLiteral("&Target"))->key();
    // The timer must be armed before the click: it fires once an event loop runs, which is the
    // dialog's while mnuEditMoveTo_Click is still waiting for an answer. Armed afterwards, it
    // would leave the dialog open.
    QTimer::singleShot(0, &frm, [&frm, target] {
        drusk::frmMoveTo* dialog = frm.findChild<drusk::frmMoveTo*>();
        if (!dialog)
            qFatal("the move-to dialog is not shown");
        dialog->TreeView1_NodeClick(dialog->TreeView1->node(target));
        dialog->cmdOK_Click();
    });
    const auto start = Clock::now();
    frm.mnuEditMoveTo_Click();
    return Clock::now() - start;
}

template <Clock::duration (*Edit)(drusk::frmMain&, const QString&)>
void BM_EditScaling(benchmark::State& state)
{
    // The order of these locals matters: destruction runs backwards, so the program goes first,
    // then the responder is restored, and the folder with the files is removed last.
    const WindowHost host;
    const YesResponder yes;
    drusk::Program program;
    drusk::frmMain* frm =
        StartDrusk(program, state, [](const drusk::frmMain& f) { return f.Catalogue.CommandCount() == 5000; });
    if (!frm)
        return;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        // Small and large runs alternate in one window over the same 5,000 commands, so only the
        // menu's size differs and a slow spell of the machine tends to touch both.
        smallTime += Edit(*frm, QStringLiteral("C:\\small.mnu"));
        largeTime += Edit(*frm, QStringLiteral("C:\\large.mnu"));
    }
    const double runs = double(state.iterations());
    const double smallMs = std::chrono::duration<double, std::milli>(smallTime).count() / runs;
    // Both times are means per iteration. If small takes 10 ms, linear work takes about 100 ms for
    // large, a ratio of 10, while quadratic work would come near 100.
    const double largeMs = std::chrono::duration<double, std::milli>(largeTime).count() / runs;
    state.counters["small_ms"] = smallMs;
    state.counters["large_ms"] = largeMs;
    // Goal: at most 12.
    state.counters["ratio"] = largeMs / smallMs;
    // The last edit left the document changed; clearing the flag lets the window close without
    // pending changes.
    frm->Document->mblnDocumentChanged = false;
    frm->close();
}

void BM_DeleteMenuScaling(benchmark::State& state)
{
    BM_EditScaling<TimeDelete>(state);
}
// The library's own time column also covers reopening the files; the counters hold the edit alone.
BENCHMARK(BM_DeleteMenuScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveMenuScaling(benchmark::State& state)
{
    BM_EditScaling<TimeMoveTo>(state);
}
BENCHMARK(BM_MoveMenuScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it must be set before that; a
    // value given by the caller is kept.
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
