// libFuzzer target for the data-file reader and writer: any bytes load or are
// refused with a message, a loaded file saves, the saved file loads again and
// saves to the same text.
#include "common/globals.h"
#include "tamrel/mDataFile.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "testsupport/fuzz.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

class QuietWindow : public tamrel::DataFileWindow {
public:
    void ProgressStart(const QString&, int) override {}
    void ProgressIncrease() override {}
    void ProgressFinish() override {}
    void BuildCategoryTree() override {}
    void ResetUndoRedo() override {}
    void ClearDataFileModified() override {}
};

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    QuietWindow window;
    World()
    {
        static int argc = 1;
        static char name[] = "tamrel_datafile_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
    }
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
