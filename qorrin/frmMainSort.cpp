// Sort All Menus and Sort Selected Menu: the items of a menu in the order of
// their captions, without ampersands and surrounding blanks; a separator
// keeps to the item it followed.
#include "qorrin/frmMain.h"

namespace qorrin {

using platform::ui::Node;

namespace {

bool TagIs(const Node& node, const char* tag)
{
    return node && node->isValid() && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// The children of one item in ascending order of their texts, letter case
// ignored, as the tree sorts them; items with equal texts keep their order.
void SortChildren(const Node& menu)
{
    if (menu && menu->children() > 1)
        menu->sortChildren();
}

} // namespace

void frmMain::SaveNodeTexts()
{
    m_SortTexts.clear();
    m_SortKeys.clear();
    for (const Node& node : TreeView1->nodes()) {
        m_SortTexts << node->text();
        m_SortKeys << node->key();
    }
}

void frmMain::PrepareSortTexts()
{
    // The whole captions decide, not the shortened ones the tree shows; the
    // shown texts come back before the tree paints again.
    const MenuDocument& doc = *m_Document;
    for (const Node& node : TreeView1->nodes()) {
        QString text = doc.Caption(node);
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        // A separator sorts right behind the item it follows.
        if (TagIs(node, "t1"))
            if (const Node previous = node->previous())
                text = doc.Caption(previous) + text;
        node->setText(text);
    }
}

void frmMain::RestoreNodeTexts()
{
    for (qsizetype i = 0; i < m_SortKeys.size(); ++i)
        if (const Node node = TreeView1->node(m_SortKeys[i]))
            node->setText(m_SortTexts[i]);
    m_SortTexts.clear();
    m_SortKeys.clear();
}

void frmMain::mnuEditSortAllMenu_Click()
{
    MenuDocument& doc = *m_Document;
    TreeView1->setUpdatesEnabled(false);
    SaveNodeTexts();
    PrepareSortTexts();
    if (Mode == 3) {
        for (const char* file : {"Usercmd.ini", "Wcmd_Eng.ini"})
            SortChildren(TreeView1->node(QString::fromLatin1(file)));
    } else {
        for (const Node& node : TreeView1->nodes())
            SortChildren(node);
    }
    if (Mode == 3) {
        SetDocumentChanged(true, QStringLiteral("Usercmd.ini"));
        SetDocumentChanged(true, QStringLiteral("Wcmd_Eng.ini"));
    } else {
        SetDocumentChanged(true, CurrentMenu() ? CurrentMenu()->key() : QString());
    }
    RestoreNodeTexts();
    TreeView1->setUpdatesEnabled(true);
    if (doc.mtvSelectedNode && doc.mtvSelectedNode->isValid())
        TreeView1->setSelectedItem(doc.mtvSelectedNode);
}

void frmMain::mnuEditSortSelectedMenu_Click()
{
    MenuDocument& doc = *m_Document;
    const Node selected = doc.mtvSelectedNode;
    if (!selected || !selected->isValid())
        return;
    TreeView1->setUpdatesEnabled(false);
    SaveNodeTexts();
    PrepareSortTexts();
    // A menu sorts its items, a command or separator the menu that holds it.
    SortChildren(CurrentMenu());
    SetDocumentChanged(true, CurrentMenu() ? CurrentMenu()->key() : QString());
    RestoreNodeTexts();
    TreeView1->setUpdatesEnabled(true);
    TreeView1->setSelectedItem(selected);
}

} // namespace qorrin
