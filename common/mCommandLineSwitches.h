#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// Switches of the programs' command lines ("/name" or "/name=value"), also
// joined into one argument as the host's button bars and file associations
// pass them ("/s/i=C:\x.ini", "/sf=a.quib/sn=Block/c").

// One switch name of a program, matched ignoring case. A name ending in "="
// takes a value; any other either begins longer parts too (`prefix`, "so"
// for "sox") or stands alone ("s" is only "s").
struct SwitchName {
    const char* name;
    bool prefix = false;
};

// The arguments with joined switches taken apart: an argument that begins
// with "/" and one of `names` is cut before every further "/" that begins one
// of them; each piece keeps its "/". A value that begins with "/" (a path in
// host form, quoted or not) runs to the end of its argument, so a path
// holding "/s" stays whole. Every other argument stays as it is.
QStringList SplitJoinedSwitches(const QStringList& arguments, std::initializer_list<SwitchName> names);
