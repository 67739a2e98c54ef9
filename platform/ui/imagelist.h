#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform::ui {

// A picture reference as controls take it: a key (QString), an index from 1
// (int), or nothing (an invalid QVariant, 0 or an empty key).
using ImageRef = QVariant;

// Pictures of one size, keyed by text and numbered from 1. Keys are unique
// ignoring case, as the controls' keys; with a mask colour in use, that
// colour of an added picture becomes transparent.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr, int size = 16);

    int imageWidth() const { return m_size.width(); }
    int imageHeight() const { return m_size.height(); }
    // Changing the size is refused while pictures are held, as a filled list keeps its size.
    bool setImageSize(int width, int height);

    QColor maskColor() const { return m_mask; }
    void setMaskColor(const QColor& c) { m_mask = c; }
    bool useMaskColor() const { return m_useMask; }
    void setUseMaskColor(bool on) { m_useMask = on; }

    // Adds a picture scaled to the list's size; at = 0 appends, else the
    // new picture gets that index. Returns its index, 0 when the key is
    // already taken or the position is out of range.
    int add(const QString& key, const QPixmap& picture, int at = 0);
    int add(const QString& key, const QIcon& icon, int at = 0);
    bool remove(const ImageRef& ref);
    void clear();
    // Gives picture `index` another key, in its place and as it is; false
    // when the index is out of range or another picture bears the key.
    bool setKey(int index, const QString& key);

    int count() const { return int(m_items.size()); }
    // Index from 1 of a reference; 0 when it names nothing.
    int indexOf(const ImageRef& ref) const;
    QString key(int index) const;
    QPixmap picture(const ImageRef& ref) const;
    QIcon icon(const ImageRef& ref) const;

signals:
    void changed();

private:
    struct Item {
        QString key;
        QPixmap picture;
    };
    QPixmap prepare(const QPixmap& p) const;

    QSize m_size;
    QColor m_mask = QColor(192, 192, 192);
    bool m_useMask = false;
    std::vector<Item> m_items;
    // Case-folded key -> index from 1, so lookups cost the same in a list
    // of ten thousand pictures; rebuilt after a picture is inserted before
    // others or removed.
    mutable QHash<QString, int> m_byKey;
    mutable bool m_byKeyStale = false;
};

} // namespace platform::ui
