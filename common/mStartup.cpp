#include "common/mStartup.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/frmProgress.h"
#include "common/frmSearchFor.h"
#include "common/frmXpStyleLoader.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mScreen.h"
#include "common/mStoredPaths.h"
#include "platform/core/paths.h"

#include <QRandomGenerator>

#include <cmath>

void Main(ProgramServices& program)
{
    LinkedProgram = &program;
    // Qt's widgets need no common-controls set-up.
    DetectWindowsNT();
    program.CreateDefaultStrings();
    ShowRegistryStoreProblem(program.ProgramTitle());
    frmXpStyleLoader::Show(program);
}

void DetectWindowsNT()
{
    // This system has the NT family's limits (no 32 KB section buffer cap).
    WindowsNT = true;
}

void InitializeGlobals()
{
    QRandomGenerator* random = QRandomGenerator::global();
    QString capitals, smalls;
    for (int i = 0; i < 6; ++i) {
        capitals += QChar(u'A' + random->bounded(26));
        smalls += QChar(u'a' + random->bounded(26));
    }
    const QString digits = QStringLiteral("%1").arg(random->bounded(1000000), 6, 10, QLatin1Char('0'));
    DataNotFoundString = capitals + digits + smalls;

    TwipsPerPixelX = ScreenTwipsPerPixel(Qt::Horizontal);
    TwipsPerPixelY = ScreenTwipsPerPixel(Qt::Vertical);

    Quote = QStringLiteral("\"");
    DoubleQuote = QStringLiteral("\"\"");

    LocateSettingsFile();
}

void LocateSettingsFile()
{
    cRegistry registry;

    const QVariant scroll = registry.ReadValue(
        QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics"), QStringLiteral("ScrollWidth"));
    const int width = static_cast<int>(std::lround(std::fabs(LeadingNumber(scroll.toString()).value_or(0))));
    ScrollBarWidth = width == 0 ? 240 : width;

    ProgramFolder = AddBackslash(platform::programFolder());

    const QString value = registry.ReadValue(SuiteRegistryKey, QStringLiteral("IniFileName")).toString();
    const QString trimmed = value.trimmed();
    // The program folder may be a build folder or one the user cannot
    // write: the default file lives in the user's config folder.
    const QString fallback = platform::suiteConfigFolder() + DefaultSettingsFileName;
    if (IsDataNotFound(value) || trimmed.isEmpty()) {
        // Missing (an empty value counts as missing): the default file, and
        // the value that names it. Unstored, the value is only missing again
        // at the next start, with the same outcome.
        (void)registry.WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), fallback, 1);
        SuiteSettingsFile = fallback;
    } else if (trimmed.startsWith(QStringLiteral(".\\"))) {
        SuiteSettingsFile = ProgramFolder + trimmed.mid(2).trimmed();
    } else {
        SuiteSettingsFile = ExpandPath(value);
    }
    // A folder is no settings file: as if nothing were stored, but the
    // user's value is left for them to correct.
    if (platform::folderExists(SuiteSettingsFile))
        SuiteSettingsFile = fallback;
}

void UnloadCommonObjects()
{
    // First, while the settings object lives: it writes its options.
    UnloadSearchWindow();
    if (LinkedProgram)
        LinkedProgram->UnloadOptionsDialog();
    UnloadProgressWindow();
    frmXpStyleLoader::Unload();
    ReleaseCommonDialog();
    Profile.reset();
    if (LinkedProgram)
        LinkedProgram->ReleaseDefaultStrings();
}
