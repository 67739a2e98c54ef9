// The catalogue's load road: the command file, the user commands, the
// translation, the default hotkeys, the host's shortcut sections, the marks of
// taken defaults and the list fill. Every lookup by name or code goes through
// an index, so ten times the inputs must cost at most twelve times the time.
#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"
#include "common/cProfile.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "testsupport/editor/TestProgram.h"
#include "platform/core/paths.h"
#include "platform/ui/listview.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the benchmark file");
}

// A generated host: 5,000 commands in 60 categories, 1,000 user commands,
// 2,000 shortcut lines (by name, by decimal and by "$" code, a tenth in
// [ShortcutsWin], a tenth aliases), the translation of every command and
// category and 1,000 default hotkeys; all of it times `scale`.
struct GeneratedHost {
    QTemporaryDir dir;
    QString commands, userCommands, translation, wincmd, suite;

    explicit GeneratedHost(int scale)
    {
        const int commandCount = 5000 * scale;
        const int categories = 60 * scale;
        const int userCount = 1000 * scale;
        const int shortcutCount = 2000 * scale;

        QByteArray inc = "; generated\r\n";
        QByteArray trans;
        for (int c = 0; c < categories; ++c) {
            inc += "[_____Category " + QByteArray::number(c) + "_____]=0\r\n";
            trans += "Category " + QByteArray::number(c) + "=Kategorie " + QByteArray::number(c) + "\r\n";
            for (int i = c; i < commandCount; i += categories) {
                const QByteArray n = QByteArray::number(i + 100);
                inc += "cm_Command" + n + "=" + n + ";Command number " + n + "\r\n";
                trans += n + "=Befehl " + n + "\r\n";
            }
        }
        inc += "[_____Commands with parameters_____]=0\r\ncd ..=-2;up\r\n";

        QByteArray users;
        for (int i = 0; i < userCount; ++i)
            users += "[em_user" + QByteArray::number(i) + "]\r\ncmd=tool.exe\r\nmenu=User command\r\n";

        QByteArray shortcuts = "[Shortcuts]\r\n", win = "[ShortcutsWin]\r\n", alias = "[Alias]\r\n";
        for (int i = 0; i < shortcutCount; ++i) {
            const int code = (i * 7) % commandCount + 100;
            QByteArray reference;
            switch (i % 4) {
            case 0: reference = "cm_Command" + QByteArray::number(code); break;
            case 1: reference = QByteArray::number(code); break;
            case 2: reference = "$" + QByteArray::number(code, 16).toUpper(); break;
            default: reference = "em_user" + QByteArray::number(i % userCount); break;
            }
            const QByteArray key = "CAS+K" + QByteArray::number(i);
            if (i % 10 == 8)
                win += key + "=" + reference + "\r\n";
            else if (i % 10 == 9)
                alias += "alias" + QByteArray::number(i) + "=" + reference + "\r\n";
            else
                shortcuts += key + "=" + reference + "\r\n";
        }
        QByteArray defaults = "[TC Default Hotkeys]\r\n";
        for (int i = 0; i < 1000 * scale; ++i)
            defaults += "cm_Command" + QByteArray::number(i * 5 % commandCount + 100) + "=Ctrl + Alt + Shift + K"
                      + QByteArray::number(i) + "\r\n";

        const auto place = [this](const char* name, const QByteArray& text) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            WriteFile(path, text);
            return platform::toWindowsPath(path);
        };
        commands = place("TOTALCMD.INC", inc);
        userCommands = place("usercmd.ini", users);
        translation = place("WCMD.INC", trans);
        wincmd = place("wincmd.ini", "[Configuration]\r\nx=1\r\n" + shortcuts + win + alias);
        const QString hky = place("defaults.hky", defaults);
        suite = place("suite.ini", "[Fennox]\r\nDefaultHotKeysDataFile=" + hky.toUtf8() + "\r\n");
    }
};

// One load of the catalogue over the host; the number of rows the list shows.
int LoadRoad(const GeneratedHost& host, orvane::test::TestOwner& owner, platform::ui::ListView& list)
{
    SuiteSettingsFile = host.suite;
    WincmdIni = host.wincmd;
    cIncFile file(owner);
    file.ReadTotalcmdInc(host.commands);
    file.RemoveCommandsWithParameters();
    file.ReadExtendedCommand(host.userCommands);
    file.CreateCategoryList();
    file.TranslateTotalcmdIncFile(host.translation);
    file.ReadDefaultShortcuts();
    file.ReadCurrentShortcuts();
    file.MarkUsedDefaultHotkey();
    file.ShowCommands(0, true, &list);
    ProgressWindow().Finish();
    return list.count();
}

void BM_LoadRoadScaling(benchmark::State& state)
{
    orvane::test::TestProgram program;
    program.section = program.title = QStringLiteral("Fennox");
    DataNotFoundString = QStringLiteral("BENCH000000marker");
    WindowsNT = true;
    const GeneratedHost small(1);
    const GeneratedHost large(10);
    SuiteSettingsFile = small.suite;
    CreateProfile(program.section);
    orvane::test::TestOwner owner;
    // A list each, so that neither load pays for emptying the other's items.
    platform::ui::ListView smallList;
    platform::ui::ListView largeList;
    for (int c = 0; c < 7; ++c) {
        smallList.addColumn(QString());
        largeList.addColumn(QString());
    }

    // 5,000 commands, 61 categories and comment lines, 1,001 user rows.
    if (LoadRoad(small, owner, smallList) != 1 + 60 + 5000 + 1 + 1000 || LoadRoad(large, owner, largeList) < 60000) {
        state.SkipWithError("the generated host loads wrong");
        return;
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(LoadRoad(small, owner, smallList));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(LoadRoad(large, owner, largeList));
        const auto t2 = Clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    const double runs = double(state.iterations());
    const double smallMs = std::chrono::duration<double, std::milli>(smallTime).count() / runs;
    const double largeMs = std::chrono::duration<double, std::milli>(largeTime).count() / runs;
    state.counters["small_ms"] = smallMs;
    state.counters["large_ms"] = largeMs;
    // Goal: at most 12.
    state.counters["ratio"] = largeMs / smallMs;
}
BENCHMARK(BM_LoadRoadScaling)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Profile.reset();
    return 0;
}
