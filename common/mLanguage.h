#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QAbstractItemView;
class QWidget;
namespace platform::ui {
class ListItem;
using Item = std::shared_ptr<ListItem>;
} // namespace platform::ui

// Language texts and the small helpers every window shares.
//
// Every visible text is a decimal text id with a built-in English text (the
// program's GetDefaultString). With UseDefaultLanguage 0 the language file
// (LanguageFile, mSettings.h) gives the texts: an INI file whose section
// [UserLanguage] holds lines id=text and the key RightToLeftLanguage.
//
// Tags. A control's Tag holds the text id of its caption and is kept as the
// dynamic property "Tag" (platform::ui::tag / setTag) on:
//   - the window itself and its controls (QWidget),
//   - menu items: the QAction; a menu's or submenu's tag sits on its
//     menuAction(), since that action is its caption.
// Toolbar buttons keep theirs in platform::ui::ToolbarButton::tag(), tabs of a
// platform::ui::TabStrip in tabTag(). ApplyLanguageToForm translates:
//   - the window's caption and every menu item's caption (separators kept)
//     from a tag that is a 16-bit number,
//   - every toolbar button's tool tip and every tab's caption likewise,
//   - the caption of a label (QLabel without a picture), command, check and
//     option button (QAbstractButton) or frame (QGroupBox) from a tag that is
//     a number above 0.
// A tag that is not such a number leaves its text as it is, so translating a
// window twice is harmless. Only the window's named controls take part (the
// objectName is the control's name); Qt's own inner widgets (no name, or a
// "qt_" name) are left alone.

// The text of an id: the language file's text when UseDefaultLanguage is 0
// and it gives a text other than empty or "/e" (blanks and case ignored),
// else the built-in text; empty text when neither holds the id. "\n" becomes
// CR LF and "\t" a tab, both in any case. At most 4095 characters of a file
// text are read; the file is read anew at every call.
QString GetResourceString(int lngID);

// Translates a window and its controls (see Tags above), turns right to left
// on for a right-to-left language and gives the background colour when
// ShowBkColor is on. With UseDefaultLanguage 0 and no language file, tells
// the user "Cannot find language file!" once and falls back to the built-in
// texts for good (UseDefaultLanguage 1, in memory and in the settings file).
void ApplyLanguageToForm(QWidget* frm);

// Copies the caption of every menu item of the main window, separators
// excepted, into its tag; the main window's load step calls it first, while
// the captions still hold the text ids.
void StoreMenuCaptionsInTags();

// Opens the help file of the program folder ("Readme " + the language file's
// name + ".chm" when a language file is in use and that file exists, else
// "Readme.chm") with the desktop's handler. A missing file shows text 3056;
// a file nothing can open shows why.
void ShowHelpFile(QWidget* frm);

// The vertical scroll bar's width in pixels when the list cannot show
// lngCount rows on one page, else 0.
int ScrollBarWidthIfNeeded(const QAbstractItemView* list, int lngCount);

// The text with its first "%i" (any case) replaced by the number in decimal.
QString InsertNumber(const QString& strText, int lngNumber);
// The text with its first "%s" (any case) replaced by strInsert.
QString InsertText(const QString& strText, const QString& strInsert);

// Moves the window to the centre of the screen; the size stays.
void CenterForm(QWidget* frm);

// Gives the control the user font's name: with blnUserSizeAndStyle its
// FontSize and FontStyle, else sngSize points and a plain style.
void ApplyFontToControl(QWidget* ctl, bool blnUserSizeAndStyle, double sngSize);

// Closes the window when KeyCode is 27 (Esc) and CloseOnEsc is on.
void UnloadOnEscape(QWidget* frm, int KeyCode);

// Puts the row's text and its first lngSubItems sub-items on the clipboard,
// each followed by CR LF.
void CopyListItemToClipboard(const platform::ui::Item& row, int lngSubItems);
