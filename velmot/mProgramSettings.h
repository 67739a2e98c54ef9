#pragma once

#include <QString>

#include <array>

#include "platform/core/result.h"

// Velmot's working copy of its options: the keys of section [Velmot] of the
// suite settings file and the two of [Common] only Velmot reads here
// (OneClickToRenameItem is kept by common's mSettings.h). The keys common
// reads for every editor are in common/mSettings.h. Until the first reading
// every number is 0 and every text empty.
namespace velmot {

extern int MenuTreeShowIcons;       // default 1
extern int MenuTreeShowLines;       // default 0
extern int ShowFileIcon;            // 1 = an item shows its own icon file's picture (default 1)
extern int UseDefaultIcons;         // 1 = built-in kind pictures, else the user icons (default 1)
extern int IconsSize;               // tree pictures, pixels (default 16)
extern int ButtonBarIconsSize;      // preview bar pictures, pixels (default 32)
// The user icon of item kinds 1 to 7 (index 0 unused), in stored form;
// DataNotFoundString for a kind without one.
extern std::array<QString, 8> UserIcons;
extern int BrokenLinkForeColor;     // red + 256 green + 65536 blue (default grey 128)
extern int CommentForeColor;        // default green 128
extern int ApplyFontToCmdProperty;  // default 1
extern int AutoChangeTitle;         // default 1
extern int RemoveExtension;         // default 0
extern int AutoCreateCommand;       // default 1
extern int SearchForNetworkPaths;   // default 0
extern int SearchForRemovablePaths; // default 0
// Written by the view commands when toggled, never by SaveProgramSettings.
extern int AlwaysOnTop;             // default 0
extern int ButtonBarVisible;        // default 1
extern int ButtonBarTreeVisible;    // default 1
extern int ButtonBarOptionsVisible; // default 1
// [Common]: the host commands whose parameter is a path, comma separated.
extern QString CmdWithPathParam;

// Reads common's shared settings, then Velmot's keys in their fixed order. A
// number that does not convert (an empty value too) gives that key's default
// and the reading goes on.
void ReadProgramSettings();

// Writes common's shared settings, then Velmot's options (not the view
// switches), and puts them on disk. A user icon is written at the end of the
// section in stored form; a kind without one leaves no key. Returns the
// first failure.
[[nodiscard]] platform::Result<> SaveProgramSettings();

} // namespace velmot
