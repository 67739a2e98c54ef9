#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace orvane::test {

// Host files that are no main settings file, as a user's Commander_INI,
// registry or stored choice may name one by mistake: every editor refuses
// such a file at start with a message naming it and writes nothing into it.
struct WrongSettingsFile {
    const char* name;
    QString file; // under C:\TC\ .
    QByteArray bytes;
};

inline std::vector<WrongSettingsFile> WrongSettingsFiles()
{
    return {
        {"a button bar", QStringLiteral("mine.bar"),
         "[Buttonbar]\r\nButtoncount=1\r\nbutton1=%COMMANDER_PATH%\\TOTALCMD.EXE\r\ncmd1=cm_SrcTree\r\n"},
        {"a main-menu file", QStringLiteral("mine.mnu"),
         "POPUP \"&Files\"\r\n  MENUITEM \"&Pack\", cm_PackFiles\r\nEND_POPUP\r\n"},
        {"a user-command file", QStringLiteral("commands.ini"), "[em_notes]\r\ncmd=notepad.exe\r\nmenu=Notes\r\n"},
    };
}

} // namespace orvane::test
