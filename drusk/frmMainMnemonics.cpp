// File > Check Mnemonics: the whole-tree checks run from the shared option
// dialog, their findings listed in the shared result window and highlighted
// in the tree until the highlight is removed.
#include "drusk/frmMain.h"

#include "common/ProgramServices.h"
#include "common/frmMnemonics.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "drusk/mMnemonics.h"
#include "platform/ui/responder.h"

#include <QRadioButton>

namespace drusk {

using platform::ui::Node;

namespace {

// The window as the shared mnemonic windows see it.
class MainWindowMnemonics : public MnemonicServices {
public:
    explicit MainWindowMnemonics(frmMain& frm) : m_frm(frm) {}
    void DoMnemonicsCheck() override { m_frm.DoMnemonicsCheck(); }
    void RemoveHighLight() override { m_frm.RemoveHighLight(); }
    platform::ui::TreeView* TreeView1() const override { return m_frm.TreeView1; }
    Node& mtvSelectedNode() override { return m_frm.Document->mtvSelectedNode; }
    QString GroupRowTag() const override { return TagSeparator; }
    bool MarksListedItems() const override { return true; }

private:
    frmMain& m_frm;
};

bool IsMenuItem(const Node& node)
{
    const QString tag = node->tag().toString();
    return tag.compare(TagPopup, Qt::CaseInsensitive) == 0 || tag.compare(TagCommand, Qt::CaseInsensitive) == 0;
}

} // namespace

MnemonicServices* frmMain::MnemonicChecks()
{
    if (!m_MnemonicChecks)
        m_MnemonicChecks = std::make_shared<MainWindowMnemonics>(*this);
    return m_MnemonicChecks.get();
}

void frmMain::mnuFileCheckMnemonics_Click()
{
    ShowMnemonicsOption();
}

void frmMain::DoMnemonicsCheck()
{
    // Hiding ends the option dialog's modal show; it keeps the user's choice.
    frmMnemonicsOption& option = MnemonicsOptionWindow();
    option.hide();
    const bool duplicates = option.optDuplicate->isChecked();

    ProgressStart(QStringLiteral(" "), TreeView1->count());
    RemoveHighLight();
    std::vector<MnemonicRow> rows;
    if (duplicates) {
        for (const Node& node : TreeView1->nodes()) {
            if (node->children() > 0 && node->tag().toString().compare(TagCommentBlock, Qt::CaseInsensitive) != 0) {
                CollectMenuMnemonics(node, Document->Settings.SeparatorCaption, rows);
                ProgressIncrease();
            }
        }
    } else {
        rows = CollectMissingMnemonics(*TreeView1);
    }
    ProgressFinish();

    if (rows.empty()) {
        UnloadDuplicateMnemonics();
        platform::ui::msgBox(GetResourceString(duplicates ? 3322 : 3327), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information, 1,
                             LinkedProgramTitle());
    } else {
        frmDuplicateMnemonics& frm = DuplicateMnemonicsWindow();
        for (const MnemonicRow& row : rows) {
            const platform::ui::Item item = frm.ListView1->add(0, row.Key, row.Text);
            if (item && row.Separator)
                item->setTag(TagSeparator);
        }
        frm.ShowResult(duplicates);
        frm.show();
    }
    if (!duplicates)
        SetAllExpanded(true);
}

void frmMain::RemoveHighLight()
{
    if (DuplicateMnemonicsLoaded()) {
        DuplicateMnemonicsWindow().hide();
        DuplicateMnemonicsWindow().ListView1->clear();
    }
    for (const Node& node : TreeView1->nodes())
        if (IsMenuItem(node)) {
            node->setForeColor(Document->Settings.ForegroundColor);
            node->setBackColor(Document->Settings.BackgroundColor);
        }
}

} // namespace drusk
