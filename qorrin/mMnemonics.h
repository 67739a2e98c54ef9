#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/treeview.h"

// The mnemonics of menu captions: "&" before the letter that picks the item
// in the host's menu, "&&" a literal ampersand, and everything from the
// two characters "\t" on the item's hotkey text, which never counts.
// Letter case is ignored throughout.
namespace qorrin {

// The caption up to its first "\t" (backslash and t, any case), or the whole caption.
QString StripHotkeyText(const QString& strText);
// StripHotkeyText with every "&&" removed.
QString MnemonicCheckText(const QString& strCaption);
// The first "&" of a check text and the character after it ("&O"). A check
// text without "&", or whose only "&" ends it, has none: a lone trailing "&"
// picks no item, so it is neither a mnemonic nor a clash with every other one.
std::optional<QString> MnemonicOf(const QString& strCheckText);

// The whole caption of a node, where the tree shows it shortened; none: the
// node's own text.
using CaptionOf = std::function<QString(const platform::ui::Node&)>;

// One row of the result window: an item (its key and whole caption) or the
// group row that ends a group (no key, the separator caption).
struct MnemonicRow {
    QString Key;
    QString Text;
    bool GroupRow = false;
};

// Appends the groups of one menu's children that share a mnemonic: each the
// first item with it, the later ones using it, then a group row. An item
// listed as a later member is not listed again in this menu; no key twice.
void ListMenuDuplicateMnemonics(const platform::ui::Node& menu, const QString& strSeparatorCaption,
                                std::vector<MnemonicRow>& rows, const CaptionOf& caption = {});
// Every menu (items with children), in the tree's creation order.
std::vector<MnemonicRow> CollectDuplicateMnemonics(const platform::ui::TreeView& tree, const QString& strSeparatorCaption,
                                                   const CaptionOf& caption = {});
// The command items and submenus without a mnemonic, in creation order.
std::vector<MnemonicRow> CollectMissingMnemonics(const platform::ui::TreeView& tree, const CaptionOf& caption = {});

// The warning after item's caption was edited: text 3323 (the mnemonic's
// letter, the first other caption using it, the free letters of the new
// caption) or 3324 when none is free; empty when there is no clash.
QString NewCaptionMnemonicWarning(const platform::ui::Node& item, const CaptionOf& caption = {});

} // namespace qorrin
