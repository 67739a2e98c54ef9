/*
 * Checks the mnemonic functions on two levels: plain caption strings, and menu trees built in a
 * TreeView by the fixture. The tree tests add tagged nodes under one root, then call the rename
 * check or the duplicate and missing collectors and compare the message or the rows that come
 * back. Expected lists are written in the order the nodes were added, so the order of the add
 * calls is part of those tests.
 */
#include "drusk/mMnemonics.h"
#include "drusk/tests/DruskTest.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/treeview.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using namespace drusk;
using platform::ui::Node;
using platform::ui::Relation;
using platform::ui::TreeView;

// Builds menu trees the way the menu file reader tags them.
class MnemonicsTest : public drusk::test::DruskTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the root is then the first node added, so it gets the key k1
        // and exists before a test body starts.
        DruskTest::SetUp();
        root = add({}, "root", QStringLiteral("Total Commander Main Menu"));
    }
    // A null parent makes a top-level node, otherwise the node becomes a child of the parent. The
    // counter is raised before use, so keys run k1, k2 and so on and stay distinct even when
    // captions repeat.
    Node add(const Node& parent, const char* tag, const QString& text)
    {
        const Node node = tree.add(parent, parent ? Relation::Child : Relation::Last,
                                   QStringLiteral("k%1").arg(++m_keys), text);
        node->setTag(QString::fromLatin1(tag));
        return node;
    }
    Node menu(const Node& parent, const QString& text) { return add(parent, "popup", text); }
    Node command(const Node& parent, const QString& text) { return add(parent, "command", text); }
    // Separator rows become "--" whatever text they hold, so the list comparisons check where they
    // stand and not the caption passed to the collector.
    static QStringList texts(const std::vector<MnemonicRow>& rows)
    {
        QStringList out;
        for (const MnemonicRow& row : rows)
            out << (row.Separator ? QStringLiteral("--") : row.Text);
        return out;
    }

    TreeView tree;
    Node root;

private:
    int m_keys = 0;
};

TEST(Mnemonics, PlainCaptionsAndMarks)
{
    // The hotkey part can start with the two characters backslash and t, as here, with a capital
    // T, or with a real tab character. The cut falls at the first of them: in the next line "\TF7"
    // goes together with the tab behind it.
    EXPECT_EQ(StripHotkeyText(QStringLiteral("&Find\\tCtrl + F")), QStringLiteral("&Find"));
    EXPECT_EQ(StripHotkeyText(QStringLiteral("&Find\\TF7\tx")), QStringLiteral("&Find"));
    EXPECT_EQ(StripHotkeyText(QStringLiteral("&Find\tF7")), QStringLiteral("&Find"));
    // The hotkey part goes first and leaves "A&&&B"; the pair then gives one literal "&" and the
    // third "&" is a mark that is dropped, which makes "A&B".
    EXPECT_EQ(PlainCaption(QStringLiteral("A&&&B\\tx")), QStringLiteral("A&B"));
    EXPECT_EQ(MnemonicMark(QStringLiteral("Sho&w")), QStringLiteral("&w"));
    // The literal "&" of a caption must not be taken for a mnemonic once the caption is plain.
    EXPECT_FALSE(MnemonicMark(PlainCaption(QStringLiteral("Save && Exit"))));
    // A caption ending in its first "&" has none.
    EXPECT_FALSE(MnemonicMark(QStringLiteral("Ends&")));
}

TEST_F(MnemonicsTest, RenameCheckNamesTheOtherItemAndTheFreeLetters)
{
    const QString warning = QStringLiteral(
        "Duplicate mnemonic found: '%1'\r\nIt is already used in: '%2'\r\n\r\nThe following mnemonics are available "
        "for use: %3");
    const QString noneFree = QStringLiteral(
        "Duplicate mnemonic found: '%1'\r\nIt is already used in: '%2'\r\n\r\nNo unique mnemonic is available for use.");
    struct Case {
        const char* what;
        std::initializer_list<const char*> siblings; // before the renamed item
        const char* renamed;
        QString expected;
    };
    // The letter is compared without case, but reported as the renamed item has it. Free letters
    // are those of the renamed caption that no item uses: "copy" beside "&Cut" leaves o,p,y. In
    // "Fi&nd &Print" both n and P count as used, so "Print" keeps r,i,t.
    const Case cases[] = {
        {"&copy beside &Cut", {"&Cut"}, "&copy", warning.arg(QStringLiteral("c"), QStringLiteral("&Cut"),
                                                             QStringLiteral("o,p,y"))},
        {"every letter used", {"&Cut", "&Up", "&Tab"}, "&cut", noneFree.arg(QStringLiteral("c"), QStringLiteral("&Cut"))},
        {"only literal pairs", {"&Cut", "C&&ut"}, "Cu&&t", QString()},
        {"a free mnemonic", {"&Cut"}, "&Paste", QString()},
        {"the hotkey text is ignored", {"&Find\\tCtrl + &P"}, "&Print", QString()},
        {"a second single & shares the mark", {"Fi&nd &Print"}, "&Print",
         warning.arg(QStringLiteral("P"), QStringLiteral("Fi&nd &Print"), QStringLiteral("r,i,t"))},
        {"the first sharing item is named, blanks and repeats skipped", {"&Mark", "&Move"}, "&mama mia",
         warning.arg(QStringLiteral("m"), QStringLiteral("&Mark"), QStringLiteral("a,i"))},
        {"a caption ending in &", {"&Cut"}, "Cut&", QString()},
    };
    for (const Case& c : cases) {
        // A new parent per case keeps the siblings of earlier cases out of the comparison, since
        // mnemonics are compared among the children of one menu.
        const Node parent = menu(root, QStringLiteral("&Edit"));
        for (const char* sibling : c.siblings)
            command(parent, QString::fromLatin1(sibling));
        const Node renamed = command(parent, QString::fromLatin1(c.renamed));
        command(parent, QStringLiteral("-")); // after it, it takes part too
        EXPECT_EQ(RenamedItemMnemonicMessage(renamed), c.expected) << c.what;
    }
}

TEST_F(MnemonicsTest, RenameCheckWarnsAndEditsTheCaptionAgain)
{
    program.title = QStringLiteral("Drusk");
    const Node edit = menu(root, QStringLiteral("&Edit"));
    command(edit, QStringLiteral("&Cut"));
    const Node renamed = command(edit, QStringLiteral("&copy"));
    // Takes the letter p, so of "copy" just o and y are left for the message expected below.
    const Node fine = command(edit, QStringLiteral("&Paste"));
    tree.show();
    tree.setSelectedItem(renamed);
    int edits = 0;
    QObject::connect(&tree, &TreeView::beforeLabelEdit, [&edits](bool&) { ++edits; });

    platform::ui::ScriptedResponder user;
    // This is the tail of the message, not its whole text. The answer has to be queued before the
    // call that shows the message.
    user.expectMessage(QStringLiteral("The following mnemonics are available for use: o,y"),
                       platform::ui::Answer::OK);
    CheckRenamedItemMnemonic(tree, renamed);
    // Lets queued events run, so that an edit started through the event loop is counted before the
    // checks.
    QApplication::processEvents();
    EXPECT_EQ(user.pending(), 0);
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].icon, platform::ui::MessageIcon::Exclamation);
    EXPECT_EQ(user.messages()[0].title, QStringLiteral("Drusk"));
    EXPECT_EQ(edits, 1);
    // The duplicate is reported and the edit opened again, but the caption itself is left for the
    // user to change.
    EXPECT_EQ(renamed->text(), QStringLiteral("&copy"));

    // A free mnemonic: no message, no new edit.
    tree.setSelectedItem(fine);
    CheckRenamedItemMnemonic(tree, fine);
    QApplication::processEvents();
    EXPECT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(edits, 1);
}

TEST_F(MnemonicsTest, DuplicateGroupsFollowTheCollectionOrder)
{
    // Groups form within one menu: "&File" and "&Full" share a letter but have different parents.
    // The root's own children come first, so "&Files", added last, still stands in the first
    // group.
    const Node file = menu(root, QStringLiteral("&File"));
    command(file, QStringLiteral("&Open"));
    command(file, QStringLiteral("&Save"));
    command(file, QStringLiteral("&Options"));
    command(file, QStringLiteral("&Other\\tCtrl + O"));
    command(file, QStringLiteral("&Save All"));
    const Node view = menu(root, QStringLiteral("&View"));
    command(view, QStringLiteral("&Brief"));
    command(view, QStringLiteral("&Full"));
    command(view, QStringLiteral("&Brief again"));
    // Comment nodes are left out: both texts below mark the letter a, yet no group is expected for
    // them.
    const Node block = add(view, "cb", QStringLiteral("Comments"));
    add(block, "ci", QStringLiteral("; &a"));
    add(block, "ci", QStringLiteral("; &a too"));
    menu(root, QStringLiteral("&Files"));

    EXPECT_EQ(texts(CollectDuplicateMnemonics(tree, QStringLiteral("---"))),
              (QStringList{QStringLiteral("&File"), QStringLiteral("&Files"), QStringLiteral("--"),
                           QStringLiteral("&Open"), QStringLiteral("&Options"), QStringLiteral("&Other\\tCtrl + O"),
                           QStringLiteral("--"), QStringLiteral("&Save"), QStringLiteral("&Save All"),
                           QStringLiteral("--"), QStringLiteral("&Brief"), QStringLiteral("&Brief again"),
                           QStringLiteral("--")}));

    // Moving the View menu to the front changes what is shown, not the
    // collection order the check follows.
    view->setParent(root);
    // The row count is 2 + 3 + 2 + 2 items plus a separator after each of the four groups, 13 in
    // all. Row 3 is still "&Open"; had the View menu been taken first, "&Brief" would stand there.
    const std::vector<MnemonicRow> rows = CollectDuplicateMnemonics(tree, QStringLiteral("---"));
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[3].Key, file->child()->key());
    EXPECT_TRUE(rows[2].Separator);
    EXPECT_EQ(rows[2].Text, QStringLiteral("---"));
    EXPECT_TRUE(rows[2].Key.isEmpty());
}

TEST_F(MnemonicsTest, MissingListsOnlyMenusAndCommands)
{
    const Node edit = menu(root, QStringLiteral("Edit"));
    // A pair "&&" is a literal character, so this command counts as having no mnemonic.
    command(edit, QStringLiteral("Cut && Paste"));
    command(edit, QStringLiteral("&Copy"));
    add(edit, "MENUITEM SEPARATOR", QStringLiteral("----"));
    const Node block = add(edit, "cb", QStringLiteral("Comments"));
    add(block, "ci", QStringLiteral("; note"));
    add(edit, "ci", QStringLiteral("; loose"));
    // Special entries such as this one and the break below have no mnemonic either, but their tags
    // keep them out of the list, as does the tag of the root.
    add(root, "STARTMENU", QStringLiteral("STARTMENU"));
    add(root, "HELP_BREAK", QStringLiteral("Help_Break"));
    // The mark stands in the hotkey part, which does not count, so the command is listed with its
    // full text.
    command(edit, QStringLiteral("Find\\t&F7"));

    EXPECT_EQ(texts(CollectMissingMnemonics(tree)),
              (QStringList{QStringLiteral("Edit"), QStringLiteral("Cut && Paste"), QStringLiteral("Find\\t&F7")}));
}

} // namespace
