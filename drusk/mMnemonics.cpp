/*
 * Finds items of one menu that share a mnemonic letter, and items that have none. A caption is
 * first reduced by PlainCaption, then MnemonicMark takes its mark, and a clash is found by looking
 * for that mark, "&" included, inside the plain captions of the siblings. The rename check goes
 * through one parent's children and ends in a warning, while the two list builders go through the
 * whole tree and gather rows, in which AddRow keeps a key from appearing twice.
 */
#include "drusk/mMnemonics.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "platform/ui/treeview.h"

#include <QStringList>

#include <algorithm>

namespace drusk {

namespace {

bool Contains(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString TagOf(const platform::ui::Node& node)
{
    return node->tag().toString();
}

bool IsTag(const platform::ui::Node& node, const char* tag)
{
    return TagOf(node).compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

bool Listed(const std::vector<MnemonicRow>& rows, const QString& key)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&key](const MnemonicRow& row) { return !row.Separator && row.Key == key; });
}

void AddRow(std::vector<MnemonicRow>& rows, const platform::ui::Node& node)
{
    if (!Listed(rows, node->key()))
        rows.push_back({node->key(), node->text(), false});
}

} // namespace

QString StripHotkeyText(const QString& strText)
{
    QString text = strText;
    // The pattern is two characters, a backslash and a t; a real tab character is cut separately
    // below.
    const qsizetype hotkey = text.indexOf(QStringLiteral("\\t"), 0, Qt::CaseInsensitive);
    if (hotkey >= 0)
        text.truncate(hotkey);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    return text;
}

QString PlainCaption(const QString& strText)
{
    // The hotkey text goes first, so that an "&" in it cannot become the mark. "A&&B" becomes "AB"
    // and has no mark, while "A&&&B" becomes "A&B" and is marked "&B".
    return StripHotkeyText(strText).remove(QStringLiteral("&&"));
}

std::optional<QString> MnemonicMark(const QString& strPlainCaption)
{
    const qsizetype amp = strPlainCaption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= strPlainCaption.size())
        return std::nullopt;
    return strPlainCaption.mid(amp, 2);
}

QString RenamedItemMnemonicMessage(const platform::ui::Node& item)
{
    if (!item)
        return {};
    const QString caption = PlainCaption(item->text());
    const std::optional<QString> mark = MnemonicMark(caption);
    if (!mark)
        return {};
    const platform::ui::Node parent = item->parent();
    if (!parent)
        return {};

    QString used;
    std::optional<QString> other;
    for (const platform::ui::Node& child : parent->childNodes()) {
        const QString p = PlainCaption(child->text());
        const std::optional<QString> childMark = MnemonicMark(p);
        if (!childMark)
            continue;
        // The renamed item's own letter is collected too, so it is not offered as free; just the
        // search for the other caption leaves the item out.
        used += childMark->at(1);
        // The mark is sought anywhere in the sibling's caption, not compared with its first mark
        // alone: "&F" is also found in "&Open &File". The first match in child order is the one
        // named.
        if (!other && child != item && Contains(p, *mark))
            other = p;
    }
    if (!other)
        return {};

    QString free;
    for (const QChar c : caption) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('&'))
            continue;
        if (Contains(free, QString(c)) || Contains(used, QString(c)))
            continue;
        free += c;
    }
    QStringList letters;
    for (const QChar c : free)
        letters << QString(c);

    QString message = GetResourceString(letters.isEmpty() ? 3324 : 3323);
    message = InsertText(message, mark->mid(1));
    message = InsertText(message, *other);
    if (!letters.isEmpty())
        message = InsertText(message, letters.join(QLatin1Char(',')));
    return message;
}

void CheckRenamedItemMnemonic(platform::ui::TreeView& tree, const platform::ui::Node& item)
{
    const QString message = RenamedItemMnemonicMessage(item);
    if (message.isEmpty())
        return;
    platform::ui::msgBox(message, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                         LinkedProgramTitle());
    // No node is passed, so the renamed item has to be the selected one when this runs.
    tree.startLabelEdit();
}

void CollectMenuMnemonics(const platform::ui::Node& menu, const QString& strSeparatorCaption,
                          std::vector<MnemonicRow>& rows)
{
    const std::vector<platform::ui::Node> children = menu->childNodes();
    QStringList reported;
    for (size_t a = 0; a < children.size(); ++a) {
        const std::optional<QString> mark = MnemonicMark(PlainCaption(children[a]->text()));
        if (!mark)
            continue;
        bool found = false;
        for (size_t b = a + 1; b < children.size(); ++b) {
            const QString key = children[b]->key();
            // Of three items marked "&F" the first leads and reports the other two. When the
            // second has its turn as leader, the third is already reported, so no second group
            // opens.
            if (!Contains(PlainCaption(children[b]->text()), *mark) || reported.contains(key))
                continue;
            reported << key;
            AddRow(rows, children[a]);
            AddRow(rows, children[b]);
            found = true;
        }
        if (found)
            rows.push_back({QString(), strSeparatorCaption, true});
    }
}

std::vector<MnemonicRow> CollectDuplicateMnemonics(const platform::ui::TreeView& tree,
                                                   const QString& strSeparatorCaption)
{
    std::vector<MnemonicRow> rows;
    for (const platform::ui::Node& node : tree.nodes())
        if (node->children() > 0 && !IsTag(node, "cb"))
            CollectMenuMnemonics(node, strSeparatorCaption, rows);
    return rows;
}

std::vector<MnemonicRow> CollectMissingMnemonics(const platform::ui::TreeView& tree)
{
    std::vector<MnemonicRow> rows;
    for (const platform::ui::Node& node : tree.nodes())
        if ((IsTag(node, "popup") || IsTag(node, "command")) && !MnemonicMark(PlainCaption(node->text())))
            AddRow(rows, node);
    return rows;
}

} // namespace drusk
