#pragma once

#include <QString>
#include <QStringList>

namespace qorrin {

// What Qorrin's command line chooses.
struct CommandLineChoice {
    int Mode = 0;                  // 0: none chosen (ProgramMode decides)
    bool ModeSwitchVisible = true; // false after "so", "do" or "eo"
    QString HostSettingsFile;      // empty: none given
};

// Reads the argument vector (program name excluded) one element at a time,
// joined switches taken apart ("/s/i=C:\x.ini" is "/s" and "/i=C:\x.ini"):
// an element beginning with "/" is one switch, told by its first two
// characters ignoring case ("i=", "s", "so", "d", "do", "e", "eo"); the rest
// of an "i=" element is the host settings file, whatever it holds, put in
// Windows form when given in host form and then expanded. Other elements are
// ignored; the last mode switch wins, with its visibility.
CommandLineChoice ParseCommandLine(const QStringList& arguments);

} // namespace qorrin
