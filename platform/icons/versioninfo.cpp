#include "platform/icons/internal.h"

namespace platform {

QString VersionInfo::value(const QString& name) const
{
    for (const StringTable& table : stringTables)
        for (const auto& [key, text] : table.strings)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return text;
    return {};
}

} // namespace platform

namespace platform::icons_detail {

namespace {

// One node of the version tree: wLength, wValueLength, wType, a UTF-16 key,
// the value, then children, each aligned to 4 bytes from the resource start.
struct Block {
    quint64 end = 0; // one past the block
    QString key;
    bool text = false;
    quint64 valueAt = 0;
    quint64 valueBytes = 0;
    quint64 childrenAt = 0;
};

bool readBlock(ByteView res, quint64 at, quint64 limit, Block* b)
{
    quint16 length = 0, valueLength = 0, type = 0;
    if (!res.u16(at, &length) || !res.u16(at + 2, &valueLength) || !res.u16(at + 4, &type)) return false;
    if (length < 6 || quint64(length) > limit - at) return false;
    b->end = at + length;
    b->text = type == 1;
    b->key.clear();
    quint64 pos = at + 6;
    for (;;) {
        quint16 ch = 0;
        if (pos + 2 > b->end || !res.u16(pos, &ch)) return false;
        pos += 2;
        if (ch == 0) break;
        b->key.append(QChar(ch));
    }
    b->valueAt = align4(pos);
    // Text values count UTF-16 units; some writers give bytes, so clip to the block.
    b->valueBytes = b->text ? quint64(valueLength) * 2 : valueLength;
    if (b->valueAt > b->end) b->valueAt = b->end;
    if (b->valueBytes > b->end - b->valueAt) b->valueBytes = b->end - b->valueAt;
    b->childrenAt = align4(b->valueAt + b->valueBytes);
    return true;
}

QString readText(ByteView res, quint64 at, quint64 bytes)
{
    QString s;
    for (quint64 i = 0; i + 1 < bytes; i += 2) {
        quint16 ch = 0;
        if (!res.u16(at + i, &ch) || ch == 0) break;
        s.append(QChar(ch));
    }
    return s;
}

// Calls f for each child block of parent; false when a child is damaged.
template <class F>
bool forEachChild(ByteView res, const Block& parent, F f)
{
    for (quint64 at = parent.childrenAt; at + 6 <= parent.end; ) {
        Block child;
        if (!readBlock(res, at, parent.end, &child)) return false;
        if (!f(child)) return false;
        at = align4(child.end);
    }
    return true;
}

} // namespace

Result<VersionInfo> parseVersionResource(ByteView res)
{
    VersionInfo info;
    VersionInfo* out = &info;
    const auto damaged = [] { return Result<VersionInfo>::failure(QStringLiteral("the version information is damaged")); };
    Block root;
    if (!readBlock(res, 0, res.size(), &root) || root.key != QLatin1String("VS_VERSION_INFO"))
        return damaged();
    if (root.valueBytes > 0) {
        quint32 v[13];
        if (root.valueBytes < 52)
            return damaged();
        for (int i = 0; i < 13; ++i) res.u32(root.valueAt + quint64(i) * 4, &v[i]);
        if (v[0] != 0xFEEF04BDu)
            return damaged();
        out->hasFixedInfo = true;
        out->fileVersion = {quint16(v[2] >> 16), quint16(v[2]), quint16(v[3] >> 16), quint16(v[3])};
        out->productVersion = {quint16(v[4] >> 16), quint16(v[4]), quint16(v[5] >> 16), quint16(v[5])};
        out->fileFlagsMask = v[6];
        out->fileFlags = v[7];
        out->fileOS = v[8];
        out->fileType = v[9];
        out->fileSubtype = v[10];
    }
    // The tree has fixed depth (root, StringFileInfo, table, string), so it is
    // walked level by level without recursion.
    const bool ok = forEachChild(res, root, [&](const Block& info) {
        if (info.key != QLatin1String("StringFileInfo")) return true;
        return forEachChild(res, info, [&](const Block& table) {
            VersionInfo::StringTable t;
            t.language = table.key;
            const bool tableOk = forEachChild(res, table, [&](const Block& str) {
                t.strings.append({str.key, readText(res, str.valueAt, str.valueBytes)});
                return true;
            });
            out->stringTables.append(t);
            return tableOk;
        });
    });
    if (!ok)
        return damaged();
    return info;
}

} // namespace platform::icons_detail
