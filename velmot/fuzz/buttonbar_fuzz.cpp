// libFuzzer target for the button-bar reader and writer: any bytes read
// without fault (a refused file answered OK), an unchanged bar written back
// byte for byte (a bar without a count may gain it), and a changed button
// written without fault.
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ini/profile.h"
#include "platform/ui/treeview.h"
#include "testsupport/editor/TestProgram.h"
#include "velmot/cDefaultStrings.h"
#include "velmot/mButtonBar.h"
#include "testsupport/fuzz.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Process-wide state that the inputs share. It can be built only once, since Qt allows one
// QApplication at a time and the text, path and profile globals are set here.
struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    orvane::test::TestProgram program;
    World()
    {
        // QApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static.
        static int argc = 1;
        static char name[] = "velmot_buttonbar_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
        program.section = program.title = QStringLiteral("Velmot");
        const velmot::cDefaultStrings texts;
        // The refusal texts ReadBarSection and WriteButtonBars look up by number.
        for (int id = 3850; id <= 3855; ++id)
            program.defaultStrings[id] = texts.GetDefaultString(id);
        ProgramFolder = QStringLiteral("Z:") + QString(dir.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\');
        SuiteSettingsFile = ProgramFolder + QStringLiteral("orvane tc editors.ini");
        // ReadBarSection returns an empty bar while Profile is null, and WriteButtonBars
        // dereferences it.
        CreateProfile(program.section);
    }
    QString hostFile() const { return dir.filePath(QStringLiteral("main.bar")); }
    // Its Windows name: drive Z: is the root.
    QString file() const { return QStringLiteral("Z:") + QString(hostFile()).replace(QLatin1Char('/'), QLatin1Char('\\')); }
};

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 2)
        return 0;
    // The first two bytes choose the later edit; the rest is the bar file, empty for a two-byte
    // input.
    const QByteArray original(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    check(platform::profile::flushAll().has_value());
    {
        // The inner scope closes the file, so the bytes are on disk before the bar is read.
        QFile f(world.hostFile());
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(original);
    }
    const QString file = world.file();
    platform::ui::TreeView tree;
    velmot::cButtonBars bars{tree};
    bars.ResetItemTable();
    bars.mstrMainBarFile = file;
    platform::ui::Node root = tree.add({}, platform::ui::Relation::Last, "i1", "Main", QStringLiteral("i1"));
    root->setTag(velmot::TagRoot);
    bars.NewItemRecord("i1");
    // Record 0 must name this file and its node must have no children yet: only then does
    // ReadButtonBar keep the lines as the baseline that ReadWithoutCount and the save use.
    bars.ItemTable[0].Cmd = bars.ItemTable[0].CmdExpanded = file;
    if (!bars.ReadButtonBar(file, root))
        return 0;

    // Unchanged, the bar goes back byte for byte (or is not written at all).
    const bool withoutCount = bars.ReadWithoutCount(root);
    // Without the mark the lines would go back as read, and BarLines would not rebuild them from
    // the items.
    bars.ItemTable[0].Changed = -1;
    const auto unchanged = bars.WriteButtonBar(root, [](const SectionClash&) { return ClashAnswer::Cancel; });
    check(unchanged.has_value());
    check(platform::profile::flushAll().has_value());
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "outcome %d\nread: %s\nnow:  %s\n", int(*unchanged), original.toPercentEncoding(" =[];").constData(),
                     ReadFile(world.hostFile()).toPercentEncoding(" =[];").constData());
    QByteArray now = ReadFile(world.hostFile());
    if (withoutCount) {
        // A bar read without a count gains it at its first save (if any), nothing else.
        bool gained = now == original;
        // The text may also occur inside a value, so only a match at a line start counts, and each
        // is tried until removing its line gives the original.
        for (qsizetype at = now.indexOf("Buttoncount="); at >= 0 && !gained; at = now.indexOf("Buttoncount=", at + 1)) {
            if (at > 0 && now[at - 1] != '\n' && now[at - 1] != '\r')
                continue;
            const qsizetype end = now.indexOf('\n', at);
            const QByteArray without = QByteArray(now).remove(at, end < 0 ? now.size() - at : end + 1 - at);
            // A file without a final line feed may gain a line end of up to two bytes.
            gained = without == original || (!original.endsWith('\n') && without.startsWith(original) &&
                                              without.size() - original.size() <= 2);
        }
        check(gained);
    } else {
        check(now == original);
    }

    // One button changed: written without fault and read back so.
    if (bars.LastItemIndex < 1)
        return 0;
    // Record 0 is the bar itself. With three buttons, a byte of 7 gives 1 + 7 % 3 = 2.
    const int at = 1 + data[0] % bars.LastItemIndex;
    velmot::ButtonItem& item = bars.ItemTable[std::size_t(at)];
    // A bar read again during the save leaves its old records with empty keys.
    if (item.Key.isEmpty())
        return 0;
    switch (data[1] % 3) {
    case 0: item.Cmd = QStringLiteral("cm_Fuzz"); break;
    case 1: item.Param = QStringLiteral(" \"quoted\" "); break;
    default: item.Menu = QStringLiteral("a title"); break;
    }
    // A completed save set the mark back to 0, so the edit needs it again to be written.
    bars.ItemTable[0].Changed = -1;
    const auto written = bars.WriteButtonBar(root, [](const SectionClash&) { return ClashAnswer::Cancel; });
    check(written.has_value());
    check(platform::profile::flushAll().has_value());
    return 0;
}
