// Edit > Data File: adding, changing and removing the key definitions of
// the data file itself. They change the document only; File > Save Data
// File writes it.
#include "tamrel/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "tamrel/frmKeyDialogs.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace tamrel {

namespace {

const char* const kLineBreak = "\r\n";

// The element the selected key-list row stands for.
pugi::xml_node RowElement(const DataDocument& doc, const platform::ui::Item& row)
{
    // No row or a row already removed gives a null element, which the caller tests.
    if (!row || !row->isValid())
        return {};
    return doc.GetXmlNodeByID(row->key());
}

} // namespace

// The selected row decides where the definition goes: directly behind that row's element, under
// the same parent.
void frmMain::AddDataKeyDefinition()
{
    if (!m_Document || !m_Document->IsLoaded())
        return;
    const pugi::xml_node after = RowElement(*m_Document, mlvSelectedItem);
    // An element without a parent has no place for a sibling.
    if (!after || !after.parent())
        return;
    // 1.
    QPointer<frmAddNewDataKey> frm = new frmAddNewDataKey(this);
    frm->Init(530);
    platform::ui::showModal(frm);
    // 2.
    if (!frm || frm->txtName->text().isEmpty()) {
        // A dialog that was destroyed or left with an empty name adds nothing. Deleting a null
        // pointer is harmless.
        delete frm.data();
        return;
    }
    DataDocument& doc = *m_Document;
    // 4. The new element with a line break on either side.
    pugi::xml_node parent = after.parent();
    pugi::xml_node key;
    if (!after.next_sibling()) {
        parent.append_child(pugi::node_pcdata).set_value(kLineBreak);
        key = parent.append_child("key");
        parent.append_child(pugi::node_pcdata).set_value(kLineBreak);
    } else {
        // Each insertion hangs on the one before it, which gives the order: selected element,
        // break, new key, break, old next sibling.
        pugi::xml_node before = parent.insert_child_after(pugi::node_pcdata, after);
        before.set_value(kLineBreak);
        key = parent.insert_child_after("key", before);
        parent.insert_child_after(pugi::node_pcdata, key).set_value(kLineBreak);
    }
    // 3.
    StoreKeyDefinition(doc, key, *frm);
    // The "d" matters: the delete command, the drag check and the refresh in ToggleSortedList
    // recognise a key row by that first letter.
    doc.SetAttributeValue(key, QStringLiteral("pid"), doc.NewRunTimeId(QStringLiteral("d")));
    doc.SetAttributeValue(key, QStringLiteral("pistate"), QStringLiteral("2"));
    doc.SetAttributeValue(key, QStringLiteral("pcstate"), QStringLiteral("2"));
    // Not read from the host files: absent until the data file is loaded again.
    doc.SetAttributeValue(key, QStringLiteral("pvalue"), DataNotFoundString);
    doc.SetAttributeValue(key, QStringLiteral("pcolor"), QString::number(InactiveKeyColor));
    // The icon depends on the "default" attribute, so it can be worked out only after
    // StoreKeyDefinition has filled the element.
    doc.SetAttributeValue(key, QStringLiteral("picon"),
                          QString::number(GetCorrectIcon(doc.GetAttributeValue(key, QStringLiteral("default")), true)));
    // The find commands walk the document's list of key elements, which has to take in the new
    // one.
    doc.RefreshKeyElements();
    // 5. The description box stores what it is given as the new key's description.
    SelectKeyElement(key);
    // txtDescriptionBox_Change stores the text under the current key. The new key must therefore
    // be selected first, or its description would land on the key selected before.
    txtDescriptionBox->setPlainText(frm->txtDescription->toPlainText());
    MarkDataFileModified();
    doc.KeyDefinitionsAdded = true;
    // 6.
    delete frm.data();
}

// Changes the existing element instead of making a new one, so the key keeps its place among its
// siblings.
void frmMain::ModifyDataKeyDefinition()
{
    if (!m_Document || !m_CurrentKey || !mlvSelectedItem || !mlvSelectedItem->isValid())
        return;
    DataDocument& doc = *m_Document;
    const pugi::xml_node key = m_CurrentKey;
    // Taken before the dialog runs; the description is read and written back under this same id.
    const QString id = mlvSelectedItem->key();
    // 1.
    QPointer<frmAddNewDataKey> frm = new frmAddNewDataKey(this);
    frm->Init(529);
    KeyDefinition definition;
    definition.Name = doc.GetAttributeValue(key, QStringLiteral("name"));
    definition.File = doc.GetAttributeValue(key, QStringLiteral("file"));
    definition.Section = doc.GetAttributeValue(key, QStringLiteral("section"));
    definition.Version = doc.GetAttributeValue(key, QStringLiteral("version"));
    definition.Default = doc.GetAttributeValue(key, QStringLiteral("default"));
    definition.Advanced = doc.GetAttributeValue(key, QStringLiteral("advanced"));
    // The dialog kind is worked out for the current key and passed as a word, unlike the other
    // fields, which are read as they are stored.
    definition.Dialog = DialogKindWord(GetValueDialogKind());
    definition.Description = doc.GetDescription(id);
    frm->PreFill(definition);
    platform::ui::showModal(frm);
    // 2.
    if (frm && !frm->txtName->text().isEmpty()) {
        // Both calls work on the same element, so the removal has to come first; afterwards it
        // would take the new definition away.
        RemoveKeyDefinition(doc, key);
        StoreKeyDefinition(doc, key, *frm);
        doc.SetDescription(id, frm->txtDescription->toPlainText());
        // Selecting the key again brings the changed definition into the list and the description
        // box.
        SelectKeyElement(key);
        MarkDataFileModified();
    }
    // 3.
    delete frm.data();
}

// Refuses a row that is no key row and a key that carries a "psid".
void frmMain::DeleteDataKeyDefinition()
{
    // 1.
    if (!m_Document || !mlvSelectedItem || !mlvSelectedItem->isValid() || !mlvSelectedItem->key().startsWith(QLatin1Char('d')) ||
        !m_CurrentKey || !m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("psid")).isEmpty())
        return;
    DataDocument& doc = *m_Document;
    const pugi::xml_node key = m_CurrentKey;
    // 2.
    const QString question = GetResourceString(570).replace(QLatin1String("%s"), doc.GetAttributeValue(key, QStringLiteral("name")));
    if (platform::ui::msgBox(question, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 2) !=
        platform::ui::Answer::Yes)
        return;
    // Siblings are elements; the line breaks between them do not count.
    pugi::xml_node previousElement = key.previous_sibling();
    // The neighbours are looked up before the removal, because a removed element no longer leads
    // to its siblings.
    while (previousElement && previousElement.type() != pugi::node_element)
        previousElement = previousElement.previous_sibling();
    pugi::xml_node nextElement = key.next_sibling();
    while (nextElement && nextElement.type() != pugi::node_element)
        nextElement = nextElement.next_sibling();
    // Cleared before the removal, so that nothing run by the refresh or the new selection uses a
    // handle to a deleted element.
    m_CurrentKey = {};
    // With no neighbour left there is no key to select, so the selected tree node is filled again.
    if (!previousElement && !nextElement) {
        // 3.
        doc.RemoveElement(key);
        doc.RefreshKeyElements();
        SelectTreeNode(TreeView1->selectedItem());
    } else {
        // 4.
        const pugi::xml_node neighbour = nextElement ? nextElement : previousElement;
        // The next key is preferred: of A, B and C, deleting B selects C, and deleting C selects
        // B.
        doc.RemoveElement(key);
        doc.RefreshKeyElements();
        SelectKeyElement(neighbour);
    }
    // 5.
    MarkDataFileModified();
}

} // namespace tamrel
