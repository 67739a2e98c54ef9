#pragma once

#include <QByteArray>
#include <QString>

#include "common/globals.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

#include <functional>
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

// Each wrong file put under C:\TC\ and named by Commander_INI (a host
// path set there is found first at start); `run` starts the editor, which
// must refuse it, tries what would write settings, and ends the editor.
// The file then holds its bytes, and the program never named it as its
// settings file.
inline void ForEachWrongSettingsFileFoundAtStart(const Sandbox& sandbox,
                                                 const std::function<void(const QString& windowsPath)>& run)
{
    for (const WrongSettingsFile& wrong : WrongSettingsFiles()) {
        SCOPED_TRACE(wrong.name);
        sandbox.writeFile(QStringLiteral("c/TC/") + wrong.file, wrong.bytes);
        const QString path = QStringLiteral("C:\\TC\\") + wrong.file;
        qputenv("Commander_INI", path.toLocal8Bit());
        run(path);
        EXPECT_NE(WincmdIni, path);
        EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/") + wrong.file), wrong.bytes);
    }
}

} // namespace orvane::test
