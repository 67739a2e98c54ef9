#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <utility>

#include "platform/core/result.h"

// Icons and version information from Windows programs and libraries (PE,
// 32 and 64 bit), 16-bit libraries (NE), icon files (.ico) and cursor files
// (.cur, read as an icon file). A file is
// mapped, never read whole: only the pages of its headers and of the icons
// asked for are read. No part of it is trusted: a damaged file gives a failed
// Result<> with the reason, never a read outside the file.
namespace platform {

enum class IconFileKind { None, Pe32, Pe64, Ne, Ico };

// One image of an icon, as a 32-bit ARGB picture (masks already applied).
struct IconImage {
    QImage image;
    int bitCount = 0; // 1, 4, 8, 24 or 32 as stored; 32 for a PNG image
    bool png = false;
};

// The version resource: fixed file information and the string tables.
struct VersionInfo {
    bool hasFixedInfo = false;
    std::array<quint16, 4> fileVersion{};    // major, minor, build, revision
    std::array<quint16, 4> productVersion{}; // the same for the product
    quint32 fileFlagsMask = 0;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;
    quint32 fileSubtype = 0;

    struct StringTable {
        QString language; // language and code page in hex, e.g. "040904B0"
        QList<std::pair<QString, QString>> strings;
    };
    QList<StringTable> stringTables;

    // The first value of that name in any table (names compared ignoring case).
    QString value(const QString& name) const;
};

class IconFile {
public:
    IconFile();
    ~IconFile();
    IconFile(IconFile&&) noexcept;
    IconFile& operator=(IconFile&&) noexcept;

    // Reads a file given in Windows form (resolved ignoring case).
    Result<> open(const QString& windowsPath);
    // Parses bytes already in memory; name is used in error texts.
    Result<> openBytes(const QByteArray& bytes, const QString& name);

    IconFileKind kind() const;
    // Number of icons; 0 when nothing is open.
    int count() const;

    // Icon by position (0, 1, ...) in the order Windows' icon extraction
    // numbers them, or by resource id when index is negative (-id).
    // A .ico file holds the single icon 0.
    Result<QList<IconImage>> images(int index) const;
    // All sizes as one QIcon (the deepest image of each size).
    Result<QIcon> icon(int index) const;
    // The image that best fits the size, scaled to exactly that size.
    Result<QImage> image(int index, QSize size) const;

    // The version resource of a PE file.
    Result<VersionInfo> versionInfo() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The icons of an open file as the icon choosers list them: each drawn at
// the size over the background colour, in extraction order, up to the first
// icon that cannot be read. Empty when nothing is open.
QList<QImage> iconPictures(const IconFile& file, QSize size, const QColor& background);

// The program type of a file as the shell's executable-type query gives its
// high word: the Windows version a Windows program is marked for (a PE file
// of the GUI subsystem: 0xMMmm of its subsystem version, at least 1; an NE
// file: its expected Windows version, at least 1); 0 for console programs,
// bare MZ (MS-DOS) programs, files that are no programs and missing files.
// Only the headers are read.
quint16 programWindowsVersion(const QString& windowsPath);

// A picture file given in Windows form (resolved ignoring case): an icon
// file gives its largest image, any other picture format Qt reads gives
// itself. A file that is missing, not a regular file or not a picture fails.
Result<> loadPicture(const QString& windowsPath, QImage* out);

// What the shell tells of a file type: its type name and its generic
// picture. Decided by the name's extension alone, so the file is never
// opened: a missing file has its type's picture and a shortcut (".lnk") is
// a type of its own, never followed to its target.
struct FileType {
    QString typeName; // "Text document"; "QQQ File" for an unknown extension, "File" without one
    QIcon icon;       // the desktop theme's picture of the type, else ours; never null
};
FileType fileTypeByExtension(const QString& fileName);

} // namespace platform
