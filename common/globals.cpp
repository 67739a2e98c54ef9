/*
 * Gives the library's shared state its storage and the values it holds until start-up assigns
 * others.
 */
#include "common/globals.h"

#include "common/ProgramServices.h"

QString DataNotFoundString;

bool IsDataNotFound(const QString& strText)
{
    return strText.compare(DataNotFoundString, Qt::CaseInsensitive) == 0;
}

bool WindowsNT = false;
int TwipsPerPixelX = 15;
int TwipsPerPixelY = 15;
// At the default 15 twips per pixel, 240 twips make 16 pixels.
int ScrollBarWidth = 240;
QString ProgramFolder;
QString SuiteSettingsFile;
QString Quote;
QString DoubleQuote;
QString CommanderPath;
QString CurrentCommanderPath;
int UnExpandPaths = 0;
QString WincmdIni;
QString UserDefinedWincmd;
ProgramServices* LinkedProgram = nullptr;

QString LinkedProgramTitle()
{
    return LinkedProgram ? LinkedProgram->ProgramTitle() : QString();
}
