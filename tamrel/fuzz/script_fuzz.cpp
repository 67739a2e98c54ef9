// libFuzzer target for the script runner: any bytes read as a script and its
// first block run against scratch host files, with the host's waits, closing
// and starting made no-ops. Inputs that hold "dim" are skipped: a Dim can
// point the file variables anywhere on the machine.
#include "common/cProfile.h"
#include "common/globals.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "tamrel/cScriptParser.h"
#include "tamrel/mProgramSettings.h"
#include "testsupport/fuzz.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Every message answered OK (a Yes-No question thus ends its block), every
// other dialog cancelled.
struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    World()
    {
        static int argc = 1;
        static char name[] = "tamrel_script_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        SuiteSettingsFile = platform::toWindowsPath(dir.filePath(QStringLiteral("suite.ini")));
        Profile = std::make_unique<cProfile>(QStringLiteral("Tamrel"));
        tamrel::CommentString = QStringLiteral(",");
        tamrel::CommentStringLength = 1;
        tamrel::ResolutionSectionName = QStringLiteral("1280x1024 (8x16)");
        tamrel::SetScriptHostActions({[](double) {}, [](double) { return CloseCommanderResult::Closed; },
                                      [](const QStringList&, double) { return StartCommanderResult::Started; }});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.toLower().contains("dim"))
        return 0;
    const QString script = world.dir.filePath(QStringLiteral("in.quib"));
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(bytes);
    }
    WincmdIni = platform::toWindowsPath(world.dir.filePath(QStringLiteral("wincmd.ini")));
    tamrel::WcxftpIni = platform::toWindowsPath(world.dir.filePath(QStringLiteral("wcx_ftp.ini")));
    tamrel::cScriptParser parser;
    parser.RunScript(platform::toWindowsPath(script), QString(), QString());
    return 0;
}
