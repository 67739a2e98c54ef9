#pragma once

#include <QtGlobal>

// Bounds-checked little-endian reads over a byte buffer. Every offset and
// length from a file goes through these, so a hostile value can only make a
// read fail, never reach outside the buffer.
namespace platform::icons_detail {

inline bool addChecked(quint64 a, quint64 b, quint64* sum) { return !__builtin_add_overflow(a, b, sum); }
inline bool mulChecked(quint64 a, quint64 b, quint64* product) { return !__builtin_mul_overflow(a, b, product); }
inline quint64 align4(quint64 v) { return (v + 3) & ~quint64(3); }

class ByteView {
public:
    ByteView() = default;
    ByteView(const uchar* data, quint64 size) : m_data(data), m_size(size) {}

    quint64 size() const { return m_size; }
    const uchar* data() const { return m_data; }

    bool has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }

    bool u8(quint64 offset, quint8* v) const
    {
        if (!has(offset, 1)) return false;
        *v = m_data[offset];
        return true;
    }
    bool u16(quint64 offset, quint16* v) const
    {
        if (!has(offset, 2)) return false;
        *v = quint16(m_data[offset] | (m_data[offset + 1] << 8));
        return true;
    }
    bool u32(quint64 offset, quint32* v) const
    {
        if (!has(offset, 4)) return false;
        *v = quint32(m_data[offset]) | (quint32(m_data[offset + 1]) << 8) | (quint32(m_data[offset + 2]) << 16)
            | (quint32(m_data[offset + 3]) << 24);
        return true;
    }
    bool i32(quint64 offset, qint32* v) const
    {
        quint32 u;
        if (!u32(offset, &u)) return false;
        *v = qint32(u);
        return true;
    }
    // A view of part of this one; false when the range is outside.
    bool sub(quint64 offset, quint64 length, ByteView* out) const
    {
        if (!has(offset, length)) return false;
        *out = ByteView(m_data + offset, length);
        return true;
    }

private:
    const uchar* m_data = nullptr;
    quint64 m_size = 0;
};

} // namespace platform::icons_detail
