// Builds the suite's toolbar icon library from a freedesktop icon theme:
//   iclpack <theme folder> <output file> [<picture numbers>]
// Icon k of the library is the picture the programs' toolbar icon lists
// name with number k; each icon holds a 16 and a 32 pixel image. With
// picture numbers ("45,45,46,47") the library holds only those pictures, in
// that order: a program's own icons, packed beside it.

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <iterator>

#include "platform/icons/resourcewriter.h"

namespace {

struct Picture {
    const char* themeName;
    bool disabled; // the greyed twin of the icon before it
};

// In library order; the comment is the command the picture stands for.
const Picture kPictures[] = {
    {"document-new", false},             // 0 new
    {"document-open", false},            // 1 open
    {"document-save", false},            // 2 save
    {"document-save", true},             // 3 save, disabled
    {"text-x-generic", false},           // 4 save mode: text
    {"view-list-ordered", false},        // 5 save mode: decimal
    {"x-office-spreadsheet", false},     // 6 save mode: hexadecimal
    {"folder-new", false},               // 7 add menu
    {"format-indent-more", false},       // 8 add submenu
    {"view-more-horizontal", false},     // 9 add separator
    {"chat-message-new", false},         // 10 add comment
    {"edit-delete", false},              // 11 delete
    {"edit-delete", true},               // 12 delete, disabled
    {"document-edit", false},            // 13 rename, edit value
    {"document-edit", true},             // 14 rename, disabled
    {"go-up", false},                    // 15 move up
    {"go-up", true},                     // 16 move up, disabled
    {"go-down", false},                  // 17 move down
    {"go-down", true},                   // 18 move down, disabled
    {"go-jump", false},                  // 19 move to
    {"document-properties", false},      // 20 definition
    {"edit-find", false},                // 21 find
    {"view-sort-ascending", false},      // 22 sorted list
    {"view-list", false},                // 23 command list
    {"preferences-system", false},       // 24 options
    {"edit-undo", false},                // 25 undo
    {"edit-undo", true},                 // 26 undo, disabled
    {"edit-redo", false},                // 27 redo
    {"edit-redo", true},                 // 28 redo, disabled
    {"applications-engineering", false}, // 29 advanced keys only
    {"view-list-bullet", false},         // 30 branch view
    {"edit-select-all", false},          // 31 all keys
    {"checkbox-checked", false},         // 32 active keys
    {"checkbox", false},                 // 33 inactive keys
    {"system-run", false},               // 34 add command (start menu)
    {"folder-open", false},              // 35 add command (directory menu)
    {"application-x-executable", false}, // 36 add command (extended commands)
    {"document-save-as", false},         // 37 export to text file
    {"send-to", false},                  // 38 export to main menu
    {"list-add", false},                 // 39 add item
    {"list-add", true},                  // 40 add item, disabled
    {"edit-clear-all", false},           // 41 delete all
    {"insert-object", false},            // 42 add button
    {"view-wrapped", false},             // 43 add line break
    {"window-new", false},               // 44 add sub-bar
    {"start-here", false},               // 45 start menu (window icon)
    {"folder", false},                   // 46 directory menu (window icon)
    {"utilities-terminal", false},       // 47 extended commands (window icon)
    {"view-more", false},                // 48 parameter list
    {"input-keyboard", false},           // 49 shortcut key
    {"window-restore", false},           // 50 run normal
    {"window-minimize", false},          // 51 run minimised
    {"window-maximize", false},          // 52 run maximised
    {"action-unavailable", false},       // 53 no shortcut key
    {"computer", false},                 // 54 menu tree: the root (the host)
    {"folder", false},                   // 55 menu tree: a closed menu
    {"document-open", false},            // 56 menu tree: the current menu
    {"view-more-horizontal", false},     // 57 menu tree: separator
    {"emblem-system", false},            // 58 menu tree: internal command
    {"application-x-executable", false}, // 59 menu tree: external command
    {"folder-remote", false},            // 60 menu tree: folder link
    {"dialog-error", false},             // 61 menu tree: broken link
};

const char* const kContexts[] = {"actions", "places", "status", "mimetypes", "categories",
                                 "apps", "ui", "emblems", "devices", "legacy"};

QImage loadPicture(const QString& theme, const QString& name, int size)
{
    const QString folder = QStringLiteral("%1/%2x%2/").arg(theme).arg(size);
    for (const char* context : kContexts)
        for (const QString& file : {name + QStringLiteral("-symbolic.symbolic.png"), name + QStringLiteral(".png")}) {
            QImage img(folder + QLatin1String(context) + QLatin1Char('/') + file);
            if (!img.isNull()) return img.convertToFormat(QImage::Format_ARGB32);
        }
    return {};
}

// Symbolic pictures are bare silhouettes (only their alpha counts) meant to be
// recoloured; give them the dark toolbar ink, or a faint grey for the
// disabled twin.
QImage ink(QImage img, bool disabled)
{
    const QRgb colour = disabled ? qRgb(0x8c, 0x8c, 0x8c) : qRgb(0x2e, 0x34, 0x36);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int a = qAlpha(line[x]);
            if (disabled) a = a * 6 / 10;
            line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), a);
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: iclpack <theme folder> <output file> [<picture numbers>]\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QList<Picture> chosen;
    if (argc == 4) {
        constexpr int count = int(sizeof(kPictures) / sizeof(kPictures[0]));
        for (const QString& number : QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','))) {
            bool ok = false;
            const int k = number.trimmed().toInt(&ok);
            if (!ok || k < 0 || k >= count) {
                std::fprintf(stderr, "iclpack: no picture number \"%s\"\n", qPrintable(number));
                return 2;
            }
            chosen.append(kPictures[k]);
        }
    } else {
        chosen = QList<Picture>(std::begin(kPictures), std::end(kPictures));
    }

    QList<platform::PeResource> resources;
    quint16 nextImageId = 1;
    quint16 groupId = 1;
    for (const Picture& p : chosen) {
        QList<platform::GroupIconImage> images;
        for (int size : {16, 32}) {
            const QImage img = loadPicture(theme, QLatin1String(p.themeName), size);
            if (img.isNull() || img.width() != size || img.height() != size) {
                std::fprintf(stderr, "iclpack: no %dx%d picture \"%s\" in %s\n", size, size, p.themeName, argv[1]);
                return 1;
            }
            platform::GroupIconImage gi;
            gi.id = nextImageId++;
            gi.data = platform::encodeDib32(ink(img, p.disabled));
            gi.width = gi.height = size;
            images.append(gi);
            resources.append({3, QString(), gi.id, 0x0409, gi.data});
        }
        resources.append({14, QString(), groupId++, 0x0409, platform::groupIconDirectory(images)});
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(platform::writePeResourceLibrary(resources, false)) < 0
        || !file.commit()) {
        std::fprintf(stderr, "iclpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
