#pragma once

#include <QString>

#include <functional>

#include "platform/core/result.h"
#include "tamrel/shared/mWcxFtpIni.h"

// Tamrel's program-wide settings: the keys of section [Tamrel] of the suite
// settings file (and [Common] UserDefinedWcxftp), the comment prefix of host
// keys, the host's per-resolution section and the host's FTP settings file.
// The keys common reads for every editor (borders, colours, font, window
// placement, ...) are in common/mSettings.h. Until the first reading every
// number is 0 and every text empty.
namespace tamrel {

extern int DescriptionForeColor;      // RGB, red + 256 green + 65536 blue (default ForegroundColor)
extern int DescriptionBackColor;      // (default BackgroundColor)
extern int WincmdActiveKeyColor;      // present keys of wincmd.ini (default blue)
extern int WcxftpActiveKeyColor;      // present keys of wcx_ftp.ini (default red)
extern int InactiveKeyColor;          // absent and commented keys (default grey 128)
extern int CategoryTreeLines;         // default 1
extern int AutoSelectNextKey;         // default 0
extern int AutoExpandTree;            // default 0
extern int ValueAligned;              // 1 value column, 0 "name=value" rows (default 1)
extern int ShowDefaultValue;          // default 0
extern int ShowTotalCommanderVersion; // default 1
// UserDefinedWcxftp ([Common], stored form) and WcxftpIni, the FTP settings
// file in use, are tamrel/shared/mWcxFtpIni.h's.
extern int DescriptionPanelHeight;    // twips, at least 19 pixels (default 4000)
extern int SplitPosition;             // twips, below one pixel 0 (default 4000)
extern int DescriptionVisible;        // default 1
extern int StatusBarVisible;          // default 1
extern int AdvancedKeysMode;          // default 0
extern int FavoritesOrganizeVisible;  // default 0
extern int CommandListFullRowSelect;  // default 1
extern int DescriptionTabWidth;       // characters, 2 to 32 (default 4)
extern QString DescriptionFontName;   // default "MS Sans Serif"
extern int DescriptionFontScript;     // default 1
extern int DescriptionFontSize;       // points (default 10)
extern int DescriptionFontStyle;      // 1 bold, 2 italic, 4 strikeout, 8 underline (default 0)
extern QString ColumnHeadersSize;     // default "4000,1400"
extern QString ColumnHeadersPosition; // default "1,2"
extern int SortedColumn;              // default 1
extern int SortOrder;                 // default 0
extern int BranchView;                // default 0
extern int ReadOnlyListedKeys;        // 1: no section templates expanded (default 0)
extern int AutoShowBrowseValueDialog; // default 0
extern int RememberLastKey;           // default 1
extern int ShowKeyTitle;              // default 1
extern QString FavoriteSeparator;     // default "<>"
extern int UseDefaultIcons;           // default 1

// The prefix that stands before a commented-out key name in a host file, and
// its length (ReadCommentString).
extern QString CommentString;
extern int CommentStringLength;

// The host section the data file names "[%Screen_Resolution%]", for the
// current host settings file; DataNotFoundString when it cannot be told.
extern QString ResolutionSectionName;

// The name of Tamrel's stand-by FTP settings file, made empty in the private
// temporary folder when no FTP settings file is found and the user names none.
inline const QString StandbyWcxftpName = QStringLiteral("Orvane TC Editors Wcx_ftp.ini");

// Locates the host's FTP settings file (LocateWcxFtpIni with Tamrel's
// stand-by name and the common dialog's FTP settings filter) and makes it
// the one in use (WcxftpIni), which it returns.
QString LocateProgramWcxFtpIni();

// The screen as GetResolutionSectionName sees it. Tests replace the source.
struct ScreenMetrics {
    int pixelsPerInchX = 96;
    int width = 0;
    int height = 0;
};
// Installs a source of screen metrics and returns the previous one; an empty
// function restores the real screen.
std::function<ScreenMetrics()> SetScreenMetricsSource(std::function<ScreenMetrics()> source);

// Reads common's shared settings, then the comment prefix, then Tamrel's keys
// in their fixed order, then holds DescriptionTabWidth, SplitPosition and
// DescriptionPanelHeight to their limits. A value that is no whole number
// gives that key's default and the reading goes on.
void ReadProgramSettings();

// Writes common's shared settings, then the options of Tamrel the options
// dialog changes (not the view state, which the main window stores at close),
// and puts them on disk. Returns the first failure.
[[nodiscard]] platform::Result<> SaveProgramSettings();

// CommentString of [Tamrel], blanks at its ends trimmed; "," when nothing is left.
void ReadCommentString();

// The per-resolution section of a host settings file: "AllResolutions" when
// its [Configuration] ResolutionSpecific is "0" (blanks trimmed), else e.g.
// "1280x1024 (8x16)", " (10x20)" above 108 pixels per inch. DataNotFoundString
// when the screen cannot be measured.
QString GetResolutionSectionName(const QString& strIniFile);

// The part of a key-list row text before its first "="; the whole text when it has none.
QString KeyNameOfRow(const QString& strRowText);

} // namespace tamrel
