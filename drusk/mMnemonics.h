#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {
class TreeNode;
class TreeView;
using Node = std::shared_ptr<TreeNode>;
} // namespace platform::ui

// Mnemonic checks of the menu tree. A caption marks its mnemonic with "&"
// before the letter and a literal ampersand with "&&"; a command's caption
// may end with a hotkey text behind "\t", which never counts. Comparisons
// ignore case.
namespace drusk {

// The text cut before its first "\t" (any case), then before its first TAB.
QString StripHotkeyText(const QString& strText);
// StripHotkeyText with every "&&" removed, pairs taken left to right.
QString PlainCaption(const QString& strText);
// The first "&" of a plain caption and the character after it ("&F");
// nothing without "&", and nothing when that "&" ends the caption: such a
// caption has no mnemonic and is neither reported nor compared.
std::optional<QString> MnemonicMark(const QString& strPlainCaption);

// The warning after an item was renamed to a mnemonic another item of its
// menu already uses: text 3323 with the letter, the other caption and the
// letters of the new caption still free in the menu, or text 3324 when none
// is free. Empty when the new mnemonic is free or there is none.
QString RenamedItemMnemonicMessage(const platform::ui::Node& item);

// The rename check, run once an item's new caption is stored: the warning
// above, when there is one, in a message box with the exclamation icon and
// the program's title, then label editing of the selected item again, so the
// user can change the caption at once. The new caption stays as entered.
void CheckRenamedItemMnemonic(platform::ui::TreeView& tree, const platform::ui::Node& item);

// One row of the mnemonic result list: a tree item (its key and its text,
// hotkey text included), or the separator between two groups.
struct MnemonicRow {
    QString Key;
    QString Text;
    bool Separator = false;
};

// The groups of items that share a mnemonic within each menu (the root
// included, comment blocks not), menus in the order the tree's items were
// added; each group is led by the first item with the mark, followed by the
// later ones sharing it, and closed by a separator row labelled
// strSeparatorCaption. An item is listed once. The separator after the last
// group is kept; the result window drops it.
std::vector<MnemonicRow> CollectDuplicateMnemonics(const platform::ui::TreeView& tree,
                                                   const QString& strSeparatorCaption);
// The same for one menu, appended to rows.
void CollectMenuMnemonics(const platform::ui::Node& menu, const QString& strSeparatorCaption,
                          std::vector<MnemonicRow>& rows);
// The menus and command items without a mnemonic, in the order the tree's
// items were added; no other kind is ever listed.
std::vector<MnemonicRow> CollectMissingMnemonics(const platform::ui::TreeView& tree);

} // namespace drusk
