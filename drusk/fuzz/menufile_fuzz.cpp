// libFuzzer target for the main-menu reader and writer: any bytes read
// (every invalid line answered OK), decorate and write without fault, and
// the written file reads back into a tree that writes the same lines again.
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mGlobals.h"
#include "drusk/mMenuFile.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "platform/ui/treeview.h"
#include "testsupport/fuzz.h"
#include "drusk/fuzz/QuietMenuWindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

using drusk::fuzzing::Icons;
using drusk::fuzzing::QuietWindow;

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    Icons icons;
    QuietWindow window;
    World()
    {
        static int argc = 1;
        static char name[] = "drusk_menufile_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    drusk::gblnUseUtf8 = data[0] & 1;
    const QString in = world.dir.filePath(QStringLiteral("in.mnu"));
    const QString out = world.dir.filePath(QStringLiteral("out.mnu"));
    {
        QFile file(in);
        check(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    drusk::cIncFile catalogue(world.icons);
    platform::ui::TreeView tree;
    drusk::MenuDocument document(tree, catalogue, world.window);
    document.Settings.CommentsInGroup = (data[0] & 2) ? 0 : 1;

    check(document.ParseMenuFile(platform::toWindowsPath(in)));
    document.DecorateMenuTree();
    // Unchanged, the menu is written back byte for byte.
    check(document.SaveMenuFile(platform::toWindowsPath(out), document.SaveMode) == drusk::SaveOutcome::Saved);
    {
        QFile file(out);
        check(file.open(QIODevice::ReadOnly));
        check(file.readAll() == QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    }
    check(document.SaveMenuFile(platform::toWindowsPath(out), 1) == drusk::SaveOutcome::Saved);
    // The first write may still change the tree's shape: comment blocks that
    // stood side by side (invalid lines between them) read back as one run.
    // From then on a read and a write change nothing.
    check(document.ParseMenuFile(platform::toWindowsPath(out)));
    const QStringList written = document.BuildLines();
    check(document.SaveMenuFile(platform::toWindowsPath(out), 1) == drusk::SaveOutcome::Saved);
    check(document.ParseMenuFile(platform::toWindowsPath(out)));
    // A command text holding a double quote runs into its caption on the
    // next read; the format has no escape for it.
    bool quotedCommand = false;
    for (const QString& line : written) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("MENUITEM \"")))
            quotedCommand |= trimmed.mid(trimmed.lastIndexOf(QLatin1String("\", ")) + 3).contains(QLatin1Char('"'));
    }
    if (!quotedCommand)
        check(document.BuildLines() == written);
    return 0;
}
