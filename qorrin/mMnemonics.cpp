/*
 * Finds menu items whose mnemonic, the character after a single ampersand, clashes with a
 * sibling's or is absent, and words a warning for one item. Each check first reduces the caption
 * to a check text and then looks for the mnemonic in that. The two collectors walk the whole tree
 * and return rows for a list, while the warning looks only at the item's own siblings. Nothing is
 * kept between calls.
 */
#include "qorrin/mMnemonics.h"

#include "common/mLanguage.h"
#include "common/mShortCaption.h"

#include <QStringList>

#include <algorithm>

namespace qorrin {

using platform::ui::Node;

namespace {

bool HasTag(const Node& node, const char* tag)
{
    return node && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Without a callback this falls back to the node's own text, which the tree may show shortened.
QString CaptionIn(const CaptionOf& caption, const Node& node)
{
    return caption ? caption(node) : node->text();
}

// A node already listed is skipped by key, so it keeps its first place; group rows have no key and
// are left out of the comparison.
void AddRow(std::vector<MnemonicRow>& rows, const Node& node, const CaptionOf& caption)
{
    const QString key = node->key();
    if (std::none_of(rows.begin(), rows.end(), [&key](const MnemonicRow& row) { return !row.GroupRow && row.Key == key; }))
        rows.push_back({key, CaptionIn(caption, node), false});
}

} // namespace

// Cuts at a backslash followed by t or T, two literal characters and not a tab.
QString StripHotkeyText(const QString& strText)
{
    const qsizetype at = strText.indexOf(QStringLiteral("\\t"), 0, Qt::CaseInsensitive);
    return at >= 0 ? strText.left(at) : strText;
}

// Doubled ampersands go first, so "A&&B &C" becomes "AB &C" and yields "&C".
QString MnemonicCheckText(const QString& strCaption)
{
    return StripHotkeyText(strCaption).remove(QStringLiteral("&&"));
}

// The result keeps its ampersand, as "&F", so that callers can search other check texts for the
// pair. An ampersand at the very end gives none.
std::optional<QString> MnemonicOf(const QString& strCheckText)
{
    const qsizetype at = strCheckText.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= strCheckText.size())
        return std::nullopt;
    return strCheckText.mid(at, 2);
}

void ListMenuDuplicateMnemonics(const Node& menu, const QString& strSeparatorCaption, std::vector<MnemonicRow>& rows,
                                const CaptionOf& caption)
{
    const std::vector<Node> children = menu->childNodes();
    // Each caption once: a menu's captions are compared with each other.
    QStringList checkTexts;
    checkTexts.reserve(qsizetype(children.size()));
    for (const Node& child : children)
        checkTexts << MnemonicCheckText(CaptionIn(caption, child));
    QStringList listed;
    for (size_t a = 0; a < children.size(); ++a) {
        const std::optional<QString> mnemonic = MnemonicOf(checkTexts[qsizetype(a)]);
        if (!mnemonic)
            continue;
        bool found = false;
        for (size_t b = a + 1; b < children.size(); ++b) {
            const QString key = children[b]->key();
            // An item already grouped under an earlier sibling is passed over: with &File, &Find
            // and &Format the first pass lists all three, and the second opens no group.
            if (listed.contains(key) || !checkTexts[qsizetype(b)].contains(*mnemonic, Qt::CaseInsensitive))
                continue;
            listed << key;
            AddRow(rows, children[a], caption);
            AddRow(rows, children[b], caption);
            found = true;
        }
        if (found)
            rows.push_back({QString(), strSeparatorCaption, true});
    }
}

std::vector<MnemonicRow> CollectDuplicateMnemonics(const platform::ui::TreeView& tree, const QString& strSeparatorCaption,
                                                   const CaptionOf& caption)
{
    std::vector<MnemonicRow> rows;
    for (const Node& node : tree.nodes())
        if (node->children() > 0)
            ListMenuDuplicateMnemonics(node, strSeparatorCaption, rows, caption);
    return rows;
}

std::vector<MnemonicRow> CollectMissingMnemonics(const platform::ui::TreeView& tree, const CaptionOf& caption)
{
    std::vector<MnemonicRow> rows;
    for (const Node& node : tree.nodes())
        if ((HasTag(node, "t2") || HasTag(node, "t3")) && !MnemonicOf(MnemonicCheckText(CaptionIn(caption, node))))
            AddRow(rows, node, caption);
    return rows;
}

QString NewCaptionMnemonicWarning(const Node& item, const CaptionOf& caption)
{
    if (!item)
        return {};
    const QString own = MnemonicCheckText(CaptionIn(caption, item));
    const std::optional<QString> mnemonic = MnemonicOf(own);
    const Node menu = item->parent();
    if (!mnemonic || !menu)
        return {};
    QString used;
    std::optional<QString> other;
    for (const Node& sibling : menu->childNodes()) {
        const QString text = MnemonicCheckText(CaptionIn(caption, sibling));
        const std::optional<QString> theirs = MnemonicOf(text);
        if (!theirs)
            continue;
        // The item itself is among the siblings, so its own mnemonic counts as used and is not
        // offered again.
        used += theirs->at(1);
        if (!other && sibling != item && text.contains(*mnemonic, Qt::CaseInsensitive))
            other = text;
    }
    if (!other)
        return {};
    QStringList free;
    // For "&File" beside "&Find" this leaves i, l and e, each letter once whatever its case.
    for (const QChar c : own) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('&') || used.contains(c, Qt::CaseInsensitive))
            continue;
        if (!free.contains(QString(c), Qt::CaseInsensitive))
            free << QString(c);
    }
    // Text 3323 takes a third insertion, the free letters; 3324 serves when none are left.
    QString message = GetResourceString(free.isEmpty() ? 3324 : 3323);
    message = InsertText(message, mnemonic->mid(1));
    message = InsertText(message, ShortCaption(*other));
    if (!free.isEmpty())
        message = InsertText(message, free.join(QLatin1Char(',')));
    return message;
}

} // namespace qorrin
