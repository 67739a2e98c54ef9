#pragma once

#include <QColor>
#include <QString>

#include <memory>

namespace platform::ui {
class ListItem;
using Item = std::shared_ptr<ListItem>;
} // namespace platform::ui

// The display settings of the command list, as the owner reads them from its
// settings section and holds them; the catalogue uses the values in force at
// each call.
struct CatalogueDisplaySettings {
    // Padded: a blank, the value, a blank (PaddedMultiHotkeySeparator).
    QString MultiHotkeySeparator = QStringLiteral(" = ");
    // Trimmed; never empty (UndefinedHotkeyFromSetting).
    QString UndefinedHotkey = QStringLiteral("---");
    // As read; only a missing key gives the default.
    QString ModifiersSeparator = QStringLiteral(" + ");
    // Numbers joined by "|": 0 Ctrl, 1 Alt, 2 Shift, 3 Win.
    QString ModifiersKeySequence = QStringLiteral("0|1|2|3");
    // 0: modifier words first; any other number: the key first.
    int ReverseOrderHotkey = 0;
    // Not 0: a sorted list without comment and category rows.
    int SortedList = 0;
    QColor CommentForeColor = QColor(0, 128, 0);
    QColor CommandWithHotkeyColor = QColor(0, 0, 192);
    QColor CommandWithoutHotkeyColor = QColor(192, 192, 192);
};

// What the command catalogue calls in the program that owns it: its command
// list, its icon strip, its held settings and its UTF-8 flags. The program
// implements it once; everything runs on the user-interface thread.
class CatalogueOwner {
public:
    virtual ~CatalogueOwner() = default;

    // Sorts the command list by the stored column and order; nothing when
    // SortedList is 0.
    virtual void SortCommandList() = 0;
    // Gives a command-list item the colour and icon of its row's hotkey state.
    virtual void SetSubItemsColor(const platform::ui::Item& lvItem) = 0;
    // Clears the "reassigned" mark of the first start-menu hotkey whose
    // display text equals strHotkey (ignoring case).
    virtual void RestoreStartMenuHotkey(const QString& strHotkey) = 0;

    // The icon strip: the key of the command's own icon when the strip holds
    // one for strCode (ignoring case), else HasHotkeyIconKey or
    // HasNotHotkeyIconKey as blnGetHasHotkeyIcon says.
    virtual QString GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const = 0;
    virtual QString HasHotkeyIconKey() const = 0;    // "a2"
    virtual QString HasNotHotkeyIconKey() const = 0; // "a3"
    virtual QString CommentIconKey() const = 0;      // "a1"

    virtual const CatalogueDisplaySettings& DisplaySettings() const = 0;

    // Set once at the main window's first activation from IsHostLanguageUtf8.
    virtual bool HostLanguageIsUtf8() const = 0;
    // The owner's note of whether the last file read began with the UTF-8 mark.
    virtual void SetLastFileWasUtf8(bool blnValue) = 0;
};
