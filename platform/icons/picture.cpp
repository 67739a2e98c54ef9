/*
 * Turns a file named by a Windows path into one picture, and draws the icons of an opened icon
 * file at one size. loadPicture resolves the path, reads the bytes and tries them as an .ico
 * first; bytes that do not open as one, libraries with icons included, go to Qt's image readers.
 * *out is assigned on the success paths alone, so the caller's image survives a failure.
 */
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/icons/iconfile.h"

#include <QFileInfo>
#include <QPainter>

namespace platform {

Result<> loadPicture(const QString& windowsPath, QImage* out)
{
    const Result<QString> host = resolveHostPath(windowsPath);
    if (!host)
        return Result<>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, host.error()));
    // A path may name a pipe or a device; only regular files are read.
    if (!QFileInfo(*host).isFile())
        return Result<>::failure(QStringLiteral("Cannot read \"%1\": not a file").arg(windowsPath));
    const Result<QByteArray> bytes = readFileHost(*host);
    if (!bytes)
        return Result<>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, bytes.error()));

    IconFile icons;
    if (icons.openBytes(*bytes, windowsPath) && icons.kind() == IconFileKind::Ico) {
        const Result<QList<IconImage>> read = icons.images(0);
        if (!read)
            return Result<>::failure(read.error());
        const QList<IconImage>& images = *read;
        const IconImage* best = nullptr;
        // The largest area wins, and depth breaks a tie between equal sizes: of 16x16 at 1 bit,
        // 16x16 at 32 bits and 32x32 at 4 bits the last is taken. An exact tie keeps the earlier
        // image.
        for (const IconImage& image : images)
            if (!best || image.image.width() * image.image.height() > best->image.width() * best->image.height() ||
                (image.image.size() == best->image.size() && image.bitCount > best->bitCount))
                best = &image;
        if (!best)
            return Result<>::failure(QStringLiteral("\"%1\" holds no picture").arg(windowsPath));
        *out = best->image;
        return Result<>::success();
    }
    QImage image;
    if (!image.loadFromData(*bytes) || image.isNull())
        return Result<>::failure(QStringLiteral("\"%1\" is not a picture").arg(windowsPath));
    *out = image;
    return Result<>::success();
}

QList<QImage> iconPictures(const IconFile& file, QSize size, const QColor& background)
{
    QList<QImage> pictures;
    for (int i = 0; i < file.count(); ++i) {
        const Result<QImage> image = file.image(i, size);
        if (!image)
            break; // as extraction does: the first icon that does not come back ends the file
        // The icon is painted over the fill, so its transparent pixels show the background colour.
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(background);
        QPainter painter(&picture);
        painter.drawImage(QRect(QPoint(0, 0), size), *image);
        painter.end();
        pictures.append(picture);
    }
    return pictures;
}

} // namespace platform
