// Feeds arbitrary bytes to the icon and version reader: every icon, every
// image and the version resource, as a program would ask for them.
#include <QByteArray>

#include "platform/icons/iconfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::IconFile file;
    if (!file.openBytes(bytes, QStringLiteral("fuzz"))) return 0;
    const int count = file.count();
    // Only that the reader survives counts here, not what it answers.
    for (int i = -2; i < count && i < 64; ++i)
        (void)file.image(i, QSize(32, 32));
    (void)file.versionInfo();
    return 0;
}
