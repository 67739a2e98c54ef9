/*
 * Holds pictures of one size in a vector and finds them by key or by position from 1. Pictures are
 * scaled and masked once, on the way in, so later changes to the mask settings leave the held ones
 * alone. Key lookups go through a hash that appending keeps current and that inserting before
 * others or removing marks stale; the next lookup by key then rebuilds it.
 */
#include "platform/ui/imagelist.h"

#include <QBitmap>

namespace platform::ui {

ImageList::ImageList(QObject* parent, int size) : QObject(parent), m_size(size, size) {}

bool ImageList::setImageSize(int width, int height)
{
    if (!m_items.empty() || width <= 0 || height <= 0)
        return false;
    m_size = QSize(width, height);
    return true;
}

QPixmap ImageList::prepare(const QPixmap& p) const
{
    QPixmap out = p.size() == m_size ? p
                                     : p.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_useMask && !out.isNull())
        out.setMask(out.createMaskFromColor(m_mask, Qt::MaskInColor));
    return out;
}

int ImageList::add(const QString& key, const QPixmap& picture, int at)
{
    // An empty key is not looked up, so several pictures can go without one.
    if (!key.isEmpty() && indexOf(key) != 0)
        return 0;
    const int n = count();
    if (at < 0 || at > n + 1)
        return 0;
    // With three pictures, at 0 and at 4 both append at position 3 and return 4, while at 2
    // inserts at position 1 and returns 2.
    const int pos = at == 0 ? n : at - 1;
    m_items.insert(m_items.begin() + pos, Item{key, prepare(picture)});
    // Inserting before others shifts their numbers, so the whole hash is out of date; an append
    // moves none and needs just its own entry.
    if (pos != n)
        m_byKeyStale = true;
    else if (!key.isEmpty() && !m_byKeyStale)
        m_byKey.insert(key.toCaseFolded(), pos + 1);
    emit changed();
    return pos + 1;
}

int ImageList::add(const QString& key, const QIcon& icon, int at)
{
    return add(key, icon.pixmap(m_size), at);
}

bool ImageList::remove(const ImageRef& ref)
{
    const int i = indexOf(ref);
    if (i == 0)
        return false;
    m_items.erase(m_items.begin() + (i - 1));
    m_byKeyStale = true;
    emit changed();
    return true;
}

bool ImageList::setKey(int index, const QString& key)
{
    if (index < 1 || index > count())
        return false;
    // The picture itself may be the holder, so a change of case only in its key passes.
    if (const int holder = indexOf(key); holder != 0 && holder != index)
        return false;
    Item& item = m_items[size_t(index - 1)];
    if (!m_byKeyStale && !item.key.isEmpty()) {
        const QString folded = item.key.toCaseFolded();
        if (m_byKey.value(folded) == index)
            m_byKey.remove(folded);
    }
    item.key = key;
    if (!key.isEmpty() && !m_byKeyStale)
        m_byKey.insert(key.toCaseFolded(), index);
    emit changed();
    return true;
}

void ImageList::clear()
{
    m_items.clear();
    m_byKey.clear();
    m_byKeyStale = false;
    emit changed();
}

int ImageList::indexOf(const ImageRef& ref) const
{
    if (!ref.isValid() || ref.isNull())
        return 0;
    // A string is taken as a key even when it looks like a number: "3" finds the picture keyed 3,
    // not the third one.
    if (ref.typeId() == QMetaType::QString) {
        const QString k = ref.toString();
        if (k.isEmpty())
            return 0;
        if (m_byKeyStale) {
            m_byKey.clear();
            // The first of equal keys wins, as a scan in order would.
            for (size_t i = m_items.size(); i-- > 0;)
                if (!m_items[i].key.isEmpty())
                    m_byKey.insert(m_items[i].key.toCaseFolded(), int(i) + 1);
            m_byKeyStale = false;
        }
        return m_byKey.value(k.toCaseFolded(), 0);
    }
    bool ok = false;
    const int i = ref.toInt(&ok);
    return ok && i >= 1 && i <= count() ? i : 0;
}

QString ImageList::key(int index) const
{
    return index >= 1 && index <= count() ? m_items[size_t(index - 1)].key : QString();
}

QPixmap ImageList::picture(const ImageRef& ref) const
{
    const int i = indexOf(ref);
    return i ? m_items[size_t(i - 1)].picture : QPixmap();
}

QIcon ImageList::icon(const ImageRef& ref) const
{
    const int i = indexOf(ref);
    return i ? QIcon(m_items[size_t(i - 1)].picture) : QIcon();
}

} // namespace platform::ui
