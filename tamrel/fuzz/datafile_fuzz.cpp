// libFuzzer target for the data-file reader and writer: any bytes load or are
// refused with a message, a loaded file saves, the saved file loads again and
// saves to the same text.
#include "tamrel/fuzz/FuzzApplication.h"
#include "tamrel/mDataFile.h"
#include "platform/core/paths.h"
#include "testsupport/fuzz.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct World {
    QTemporaryDir dir;
    tamrel::fuzz::QuietWindow window;
    World() { tamrel::fuzz::StartApplication("tamrel_datafile_fuzz"); }
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const QString in = world.dir.filePath(QStringLiteral("in.vorq"));
    {
        QFile file(in);
        check(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    tamrel::DataDocument document(world.window);
    if (!document.LoadDataFile(platform::toWindowsPath(in)))
        return 0;
    check(document.SaveDataFile(platform::toWindowsPath(in)));
    const QByteArray first = ReadAll(in);
    tamrel::DataDocument again(world.window);
    check(again.LoadDataFile(platform::toWindowsPath(in)));
    check(again.SavedText() == first);
    return 0;
}
