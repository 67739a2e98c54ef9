#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Writes minimal resource-only PE libraries (.icl/.dll) that hold icons: the
// suite's toolbar icon library is built with it at build time.
namespace platform {

// Little-endian building blocks of the formats, for the writer and for test
// files made by hand: append, overwrite at an offset, pad to an alignment.
void put16(QByteArray& b, quint16 v);
void put32(QByteArray& b, quint32 v);
void set16(QByteArray& b, qsizetype at, quint16 v);
void set32(QByteArray& b, qsizetype at, quint32 v);
void padTo(QByteArray& b, qsizetype alignment);

struct PeResource {
    quint16 type = 0;
    QString name;     // a named resource when not empty, else the id is used
    quint16 id = 0;
    quint16 language = 0;
    QByteArray data;
};

// A resource-only library with one .rsrc section; entries are sorted as the
// format requires (named entries first by name, then ids ascending).
QByteArray writePeResourceLibrary(const QList<PeResource>& resources, bool pe64);

// One image of a group icon: its RT_ICON id and bytes.
struct GroupIconImage {
    quint16 id = 0;
    QByteArray data;   // as stored in RT_ICON
    int width = 0;     // 1..256
    int height = 0;
    int bitCount = 32;
};

// The RT_GROUP_ICON directory naming those images.
QByteArray groupIconDirectory(const QList<GroupIconImage>& images);

// A 32-bit DIB with alpha and the matching AND mask (transparent where alpha is 0).
QByteArray encodeDib32(const QImage& image);

} // namespace platform
