/*
 * Shows a modal dialog in which the user ticks categories and key options for an import or an
 * export. Construction builds bare controls; Init then has to run to set the texts, the stored
 * position and the copied tree. A tick travels from TreeView1_NodeCheck down its branch and ends
 * in UpdateOKButton, which the option boxes reach as well. OK, Cancel and the close box set
 * mblnOKPressed and end the dialog, whose tree stays filled so that CheckedNodeKeys can still be
 * asked. The destructor writes the position.
 */
#include "tamrel/frmImportExport.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/NumberText.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using platform::ui::Node;
using platform::ui::Relation;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace tamrel {

namespace {

const QString kSection = QStringLiteral("Tamrel");
const QString kPositionKey = QStringLiteral("ImportExportWindowPosition");
// Order is top, left, height, width in twips, so the default is a window 5600 wide and 8000 high
// at the screen's corner. Restore and Save both rely on that order.
const QString kDefaultPosition = QStringLiteral("0,0,8000,5600");
constexpr int kMinimumWidth = 3000;  // twips
constexpr int kMinimumHeight = 5000; // twips
constexpr int kButtonWidth = 1215, kButtonHeight = 375, kFrameHeight = 1425;

} // namespace

frmImportExport::frmImportExport(const platform::ui::TreeView& mainTree, QWidget* owner)
    : QDialog(owner), m_mainTree(mainTree)
{
    setObjectName(QStringLiteral("frmImportExport"));
    // Sizeable, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setMinimumSize(twipsToPixelsX(kMinimumWidth), twipsToPixelsY(kMinimumHeight));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TreeView1 = new platform::ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Tag ids, texts and chkImportExport share one index: option 2 has tag 1617 and the
    // redirection text. UpdateOKButton relies on 0 and 1 being the two key options.
    const int optionIds[] = {1615, 1616, 1617};
    const char* optionTexts[] = {"Active keys", "Inactive keys", "Exclude redirection keys (Recommended)"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QCheckBox(QString::fromLatin1(optionTexts[i]), this);
        option->setObjectName(QStringLiteral("chkImportExport(%1)").arg(i));
        platform::ui::setTag(option, optionIds[i]);
        // clicked, unlike toggled, is not emitted by setChecked, so ticking the boxes in Init does
        // not run the handler.
        connect(option, &QCheckBox::clicked, this, [this, i] { chkImportExport_Click(i); });
        chkImportExport[std::size_t(i)] = option;
    }
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    platform::ui::setTag(cmdCancel, 1009);
    cmdCancel->setAutoDefault(false);

    connect(TreeView1, &platform::ui::TreeView::nodeCheck, this, [this](const Node& node) { TreeView1_NodeCheck(node); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmImportExport::~frmImportExport()
{
    // Unloading stores the position, after OK or Cancel alike.
    SaveImportExportWindowPosition();
}

void frmImportExport::Init(bool blnFormIsExport, const QString& strSelectedNodeKey)
{
    mblnOKPressed = false;
    // The general texts come first, so that the direction's own texts set further down have the
    // last word.
    ApplyLanguageToForm(this);
    if (QWidget* owner = parentWidget())
        setWindowIcon(owner->window()->windowIcon());
    for (QCheckBox* option : chkImportExport)
        option->setChecked(true);
    RestoreImportExportWindowPosition();
    // Stays off on the early returns below; otherwise TreeView1_NodeCheck turns it on, as both key
    // options were ticked above.
    cmdOK->setEnabled(false);

    setWindowTitle(GetResourceString(blnFormIsExport ? 1604 : 1603));
    Label1->setText(GetResourceString(blnFormIsExport ? 1612 : 1611));
    Frame1->setTitle(GetResourceString(blnFormIsExport ? 1614 : 1613));
    cmdOK->setText(GetResourceString(blnFormIsExport ? 112 : 113));

    ApplyFontToControl(TreeView1, true, 0);
    TreeView1->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
    TreeView1->setFrameShadow(FlatUserInterface != 0 ? QFrame::Plain : QFrame::Sunken);
    // The selection stays visible without the focus.
    QPalette palette = TreeView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(palette);
    TreeView1->setIndentation(twipsToPixelsX(100));
    TreeView1->setCheckboxes(true);
    TreeView1->setLabelEdit(platform::ui::ItemView::Manual);
    // CopyTreeNode carries image numbers over from the main tree, and they mean the same pictures
    // only with the same list.
    TreeView1->setImageList(m_mainTree.imageList());

    CopyCategoryTree();

    if (strSelectedNodeKey.startsWith(QLatin1Char('e')))
        return;
    const Node selected = TreeView1->node(strSelectedNodeKey);
    if (!selected)
        return; // nothing selected in an empty main tree
    // The handler reads the node's own check state, so the tick has to be set before the call.
    selected->setChecked(true);
    TreeView1_NodeCheck(selected);
    TreeView1->setSelectedItem(selected);
    selected->ensureVisible();
}

void frmImportExport::CopyCategoryTree()
{
    TreeView1->clear();
    // Only roots start a copy, because CopyTreeBranch brings their descendants; taking each node
    // here would add the lower ones again.
    for (const Node& node : m_mainTree.nodes())
        if (!node->parent())
            CopyTreeBranch(node, {});
}

void frmImportExport::CopyTreeBranch(const Node& source, const Node& parent)
{
    // The parent is added first, since children need its copy to hang on. A skipped separator
    // comes back empty and its branch is left out with it.
    const Node copy = CopyTreeNode(source, parent);
    if (!copy)
        return;
    for (const Node& child : source->childNodes()) {
        if (child->children() > 0)
            CopyTreeBranch(child, copy);
        else
            (void)CopyTreeNode(child, copy);
    }
}

Node frmImportExport::CopyTreeNode(const Node& source, const Node& parent)
{
    // Separators below the roots are no categories to choose.
    if (parent && source->key().startsWith(QLatin1Char('e')))
        return {};
    // The key is kept, so Init finds the selected category by the main tree's key and
    // CheckedNodeKeys returns keys the main tree knows.
    const Node copy = TreeView1->add(parent, parent ? Relation::Child : Relation::Last, source->key(), source->text(),
                                     source->image(), source->selectedImage());
    if (copy && !parent)
        copy->setExpanded(true);
    return copy;
}

void frmImportExport::TreeView1_NodeCheck(const Node& node)
{
    if (node->children() > 0) {
        TreeView1->beginUpdate();
        if (node->parent())
            node->setExpanded(node->checked());
        // The expansion is read after it was set: ticking a closed lower branch opens it and the
        // nodes beneath, clearing it closes them. A root keeps its own state and passes that on.
        SetBranchChecked(node, node->checked(), node->expanded());
        node->ensureVisible();
        TreeView1->endUpdate();
    }
    UpdateOKButton();
}

void frmImportExport::SetBranchChecked(const Node& node, bool blnChecked, bool blnExpanded)
{
    for (const Node& child : node->childNodes()) {
        child->setChecked(blnChecked);
        child->setExpanded(blnExpanded);
        SetBranchChecked(child, blnChecked, blnExpanded);
    }
}

void frmImportExport::UpdateOKButton()
{
    // Without a ticked node, or with neither key option, a run has nothing to do.
    bool anyNode = false;
    for (const Node& node : TreeView1->nodes())
        if (node->checked()) {
            anyNode = true;
            break;
        }
    // Option 2 only leaves keys out, so ticked alone it does not enable OK, however many nodes are
    // ticked.
    cmdOK->setEnabled(anyNode && (chkImportExport[0]->isChecked() || chkImportExport[1]->isChecked()));
}

void frmImportExport::chkImportExport_Click(int lngIndex)
{
    (void)lngIndex;
    UpdateOKButton();
}

QStringList frmImportExport::CheckedNodeKeys() const
{
    QStringList keys;
    // A std::function, because the lambda calls itself by name. It goes on below unticked nodes,
    // so a ticked child of a cleared parent is still listed.
    std::function<void(const Node&)> walk = [&](const Node& node) {
        if (node->checked())
            keys << node->key();
        for (const Node& child : node->childNodes())
            walk(child);
    };
    for (const Node& node : TreeView1->nodes())
        if (!node->parent())
            walk(node);
    return keys;
}

void frmImportExport::cmdOK_Click()
{
    mblnOKPressed = true;
    done(QDialog::Accepted);
}

void frmImportExport::cmdCancel_Click()
{
    mblnOKPressed = false;
    done(QDialog::Rejected);
}

void frmImportExport::reject()
{
    cmdCancel_Click();
}

void frmImportExport::closeEvent(QCloseEvent* event)
{
    mblnOKPressed = false;
    done(QDialog::Rejected);
    event->accept();
}

// Lays the controls out in twips, measured from the right and bottom edges. With 5600 by 8000 the
// buttons start at height 7505, Cancel at 4265 and OK at 2930 from the left, the frame at height
// 5960, and the tree gets 5960 - 120 - 405 = 5435 of height.
void frmImportExport::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const double innerWidth = platform::ui::pixelsToTwipsX(width());
    const double innerHeight = platform::ui::pixelsToTwipsY(height());
    auto place = [](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(std::max(0.0, width)),
                       twipsToPixelsY(std::max(0.0, height)));
    };
    const double treeWidth = innerWidth - 180;
    const double buttonTop = innerHeight - 120 - kButtonHeight;
    place(cmdCancel, innerWidth - 120 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    place(cmdOK, innerWidth - 240 - 2 * kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    const double frameTop = innerHeight - kButtonHeight - kFrameHeight - 240;
    place(Frame1, 90, frameTop, treeWidth, kFrameHeight);
    for (int i = 0; i < 3; ++i)
        place(chkImportExport[std::size_t(i)], 290, frameTop + 330 + i * (255 + 30), treeWidth - 400, 255);
    place(Label1, 90, 90, treeWidth, 255);
    place(TreeView1, 90, 405, treeWidth, frameTop - 120 - 405);
}

void frmImportExport::RestoreImportExportWindowPosition()
{
    // Missing or unreadable parts count as 0. The default gives top 0, left 0 and, at 15 twips a
    // pixel, a size of 373 by 533 pixels.
    const QStringList parts =
        ProgramProfile().ReadValue(kSection, kPositionKey, kDefaultPosition, SuiteSettingsFile, 4096).split(QLatin1Char(','));
    auto part = [&](int i) { return i < parts.size() ? LeadingNumber(parts.at(i)).value_or(0) : 0.0; };
    move(twipsToPixelsX(part(1)), twipsToPixelsY(part(0)));
    // The minimum size raises a smaller stored one.
    resize(twipsToPixelsX(part(3)), twipsToPixelsY(part(2)));
}

void frmImportExport::SaveImportExportWindowPosition()
{
    // x() and y() include the window frame and width() and height() do not, which matches what
    // move() and resize() expect on restoring.
    const QString value = QStringList{QString::number(int(platform::ui::pixelsToTwipsY(y()))),
                                      QString::number(int(platform::ui::pixelsToTwipsX(x()))),
                                      QString::number(int(platform::ui::pixelsToTwipsY(height()))),
                                      QString::number(int(platform::ui::pixelsToTwipsX(width())))}
                              .join(QLatin1Char(','));
    (void)ProgramProfile().WriteValue(kSection, kPositionKey, value, SuiteSettingsFile);
}

} // namespace tamrel
