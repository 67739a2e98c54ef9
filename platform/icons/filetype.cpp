/*
 * Describes a file from its name alone, giving a type name and an icon; the file is not read. The
 * MIME database and the desktop theme are asked first. Name and icon are then completed
 * separately, so a known type without a theme icon keeps its name and gets the drawn sheet.
 */
#include "platform/icons/iconfile.h"

#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

namespace platform {

namespace {

// A plain sheet with a folded corner: the picture of a type the desktop
// theme has none for.
QPixmap sheet(int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 16-unit grid, whatever the side.
    p.scale(side / 16.0, side / 16.0);
    QPolygonF page({QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)});
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
    return picture;
}

} // namespace

FileType fileTypeByExtension(const QString& fileName)
{
    FileType type;
    // With no separator this is -1, and mid(0) keeps the whole name.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last part counts: "a.tar.gz" gives "gz".
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);

    QMimeType mime;
    if (!extension.isEmpty())
        mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The default type means the extension is unknown.
    if (mime.isValid() && !mime.isDefault()) {
        type.typeName = mime.comment();
        type.icon = QIcon::fromTheme(mime.iconName());
        if (type.icon.isNull())
            type.icon = QIcon::fromTheme(mime.genericIconName());
    }
    // "data.xyz" becomes "XYZ File".
    if (type.typeName.isEmpty())
        type.typeName = extension.isEmpty() ? QStringLiteral("File") : extension.toUpper() + QStringLiteral(" File");
    if (type.icon.isNull()) {
        type.icon.addPixmap(sheet(16));
        type.icon.addPixmap(sheet(32));
    }
    return type;
}

} // namespace platform
