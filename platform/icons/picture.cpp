#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/icons/iconfile.h"

#include <QFileInfo>

namespace platform {

Result loadPicture(const QString& windowsPath, QImage* out)
{
    QString error;
    const std::optional<QString> host = resolveHostPath(windowsPath, &error);
    if (!host)
        return Result::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, error));
    // A path may name a pipe or a device; only regular files are read.
    if (!QFileInfo(*host).isFile())
        return Result::failure(QStringLiteral("Cannot read \"%1\": not a file").arg(windowsPath));
    const std::optional<QByteArray> bytes = readFileHost(*host, &error);
    if (!bytes)
        return Result::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, error));

    IconFile icons;
    if (icons.openBytes(*bytes, windowsPath) && icons.kind() == IconFileKind::Ico) {
        QList<IconImage> images;
        if (Result r = icons.images(0, &images); !r)
            return r;
        const IconImage* best = nullptr;
        for (const IconImage& image : images)
            if (!best || image.image.width() * image.image.height() > best->image.width() * best->image.height() ||
                (image.image.size() == best->image.size() && image.bitCount > best->bitCount))
                best = &image;
        if (!best)
            return Result::failure(QStringLiteral("\"%1\" holds no picture").arg(windowsPath));
        *out = best->image;
        return Result::success();
    }
    QImage image;
    if (!image.loadFromData(*bytes) || image.isNull())
        return Result::failure(QStringLiteral("\"%1\" is not a picture").arg(windowsPath));
    *out = image;
    return Result::success();
}

} // namespace platform
