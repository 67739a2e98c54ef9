/*
 * Lets the user check sections in a tree and empties them in the history list on OK.
 * RestoreSelection has to run before the dialog is shown, since it prepares the tree and sets
 * m_list, without which cmdOK_Click does nothing. Changes to the checks end in SetControlsState,
 * which derives the state of OK and of the locked-tabs box from the tree. OK and Cancel both let
 * go of m_list, so another round needs RestoreSelection again.
 */
#include "wendry/frmDeleteAll.h"

#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "wendry/HistoryList.h"
#include "wendry/SectionChecks.h"
#include "wendry/cSectionsData.h"
#include "wendry/frmMain.h"
#include "wendry/mModule1.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using platform::ui::Node;

namespace wendry {

namespace {

const QString kSelectionKey = QStringLiteral("DelAllSelection");

// These names are slots 10 and 11 of cSectionsData, the two rows of kind Tabs; a renamed row has
// to be changed here as well.
bool IsTabSection(const QString& section)
{
    return section.compare(QLatin1String("LeftTabs"), Qt::CaseInsensitive) == 0 ||
           section.compare(QLatin1String("RightTabs"), Qt::CaseInsensitive) == 0;
}

} // namespace

frmDeleteAll::frmDeleteAll(frmMain& owner) : QDialog(&owner), m_main(owner)
{
    setObjectName(QStringLiteral("frmDeleteAll"));
    // Fixed border, no minimise or maximise box, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    platform::ui::setTag(this, 1650);
    setWindowTitle(QStringLiteral("Delete All"));

    Label1 = platform::ui::makeControl<QLabel>(this, "Label1");
    platform::ui::setTag(Label1, 1651);
    Label1->setText(QStringLiteral("Check section(s) you want delete."));
    TreeView1 = platform::ui::makeControl<platform::ui::TreeView>(this, "TreeView1");
    Check1 = platform::ui::makeControl<QCheckBox>(this, "Check1");
    platform::ui::setTag(Check1, 1652);
    Check1->setText(QStringLiteral("&Also delete locked tabs"));
    cmdOK = platform::ui::makeControl<QPushButton>(this, "cmdOK");
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = platform::ui::makeControl<QPushButton>(this, "cmdCancel");
    platform::ui::setTag(cmdCancel, 1009);
    cmdCancel->setText(QStringLiteral("Cancel"));
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    cmdCancel->setAutoDefault(false);

    platform::ui::placeTwips(Label1, 120, 120, 4455, 255);
    platform::ui::placeTwips(TreeView1, 120, 420, 4455, 4380);
    platform::ui::placeTwips(Check1, 120, 4920, 4455, 285);
    platform::ui::placeTwips(cmdOK, 1980, 5400, 1215, 375);
    platform::ui::placeTwips(cmdCancel, 3360, 5400, 1215, 375);
    // The width is the tree's right edge plus the left margin again: 120 + 4455 + 120 = 4695
    // twips. Moving a control means working out this size anew, as no layout does it.
    setFixedSize(platform::ui::twipsToPixelsX(4695), platform::ui::twipsToPixelsY(5910));

    // Mouse events of a scrolling view arrive at its viewport, so a filter on the tree itself
    // would miss the middle click.
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &platform::ui::TreeView::nodeCheck, this, &frmDeleteAll::TreeView1_NodeCheck);
    connect(cmdOK, &QPushButton::clicked, this, &frmDeleteAll::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDeleteAll::cmdCancel_Click);
}

frmDeleteAll::~frmDeleteAll() = default;

void frmDeleteAll::RestoreSelection(bool blnRestore)
{
    // 1. to 4.
    CenterForm(this);
    const QString selectedKey = SectionChecks::Prepare(*TreeView1, m_main);
    ApplyLanguageToForm(this);
    m_list = m_main.HistoryList1;
    // 5.
    if (blnRestore) {
        RestoreCheckedSections(kSelectionKey, *TreeView1);
        // The controls follow the restored checks; if none came back, OK is disabled.
        SetControlsState();
        return;
    }
    // 6.
    const Node node = TreeView1->node(selectedKey);
    if (!node)
        return;
    node->setChecked(true);
    TreeView1->setSelectedItem(node);
    // Called directly so that the check rule and the control states apply to the preset node as
    // they do after a click.
    TreeView1_NodeCheck(node);
}

void frmDeleteAll::TreeView1_NodeCheck(const Node& node)
{
    SectionChecks::ApplyCheckRule(*TreeView1, node);
    if (SectionChecks::IsRoot(node))
        Check1->setEnabled(true);
    SetControlsState();
}

void frmDeleteAll::SetControlsState()
{
    const QStringList checked = SectionChecks::CheckedSections(*TreeView1);
    const bool tabs = std::any_of(checked.begin(), checked.end(), IsTabSection);
    // The box matters only while a tab section is checked. It is also cleared when the last one is
    // unchecked, so a choice made earlier does not silently return when LeftTabs is checked again.
    Check1->setEnabled(tabs);
    if (!tabs)
        Check1->setChecked(false);
    cmdOK->setEnabled(!checked.isEmpty());
}

void frmDeleteAll::cmdOK_Click()
{
    // m_list is a QPointer, so this also stops when the history list has been destroyed in the
    // meantime.
    if (!m_list || !cmdOK->isEnabled())
        return;
    // 1.
    for (const QString& section : SectionChecks::CheckedSections(*TreeView1)) {
        // For a tab section the box decides: LeftTabs gives 0 with the box clear, which keeps
        // locked tabs, and 1 with it checked. The other sections, such as Searches, get 1 whatever
        // the box says.
        const int lockOption = IsTabSection(section) ? (Check1->isChecked() ? 1 : 0) : 1;
        m_list->DeleteSelectedSection(section, lockOption);
        m_list->SetSaveFlag(section);
    }
    // 2. A single section is no selection worth remembering.
    if (SectionChecks::CheckedNodes(*TreeView1) > 1)
        SaveCheckedSections(kSelectionKey, *TreeView1);
    // 3. and 4.
    m_main.SetSaveButtonState(true);
    m_list = nullptr;
    accept();
}

void frmDeleteAll::cmdCancel_Click()
{
    m_list = nullptr;
    reject();
}

bool frmDeleteAll::eventFilter(QObject* watched, QEvent* e)
{
    // The middle button brings the remembered selection back.
    if (watched == TreeView1->viewport() && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
        RestoreCheckedSections(kSelectionKey, *TreeView1);
        SetControlsState();
    }
    // The event is passed on after the restore, so the tree still gets its own mouse handling.
    return QDialog::eventFilter(watched, e);
}

} // namespace wendry
