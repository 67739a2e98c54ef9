// libFuzzer target for the rewrite of the host's command list: any bytes,
// read in any of their encodings, give a file that a second export with the
// same block leaves exactly as it is.
#include "qorrin/mExport.h"
#include "testsupport/fuzz.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct World {
    QTemporaryDir dir;
    World()
    {
        // The code page comes from the registry store: one of our own here.
        qputenv("ORVANE_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    qorrin::CommandListExport block;
    block.Category = qorrin::DefaultUserCommandCategory;
    block.LastCategory = (data[0] & 1) ? QStringLiteral("[__Old__]") : block.Category;
    block.LastPrefix = qorrin::DefaultUserCommandPrefix;
    block.IdentifyByCode = (data[0] & 2) != 0;
    const int rows = (data[0] >> 2) & 7;
    for (int n = 1; n <= rows; ++n)
        block.Rows << QStringLiteral("cm_usermenu%1=%2;Item \u00e9 %1").arg(n).arg(700 + n);
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray once = qorrin::RewriteCommandList(file, block).Bytes;
    // The next export looks for the block this one wrote.
    block.LastCategory = block.Category;
    const QByteArray twice = qorrin::RewriteCommandList(once, block).Bytes;
    check(twice == once);
    check(once.isEmpty() || once.endsWith("\r\n") || once.endsWith(QByteArray("\r\0\n\0", 4)) || once == "\xEF\xBB\xBF"
          || once == "\xFF\xFE");
    return 0;
}
