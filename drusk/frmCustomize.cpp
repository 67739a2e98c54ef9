/*
 * Runs a modal dialog that turns a command catalogue and a menu tree into a customised command
 * file, shown first as a preview. The controls hold the input: BuildLines completes the style
 * texts, CurrentSettings takes a snapshot of the controls and m_Lines builds both the preview
 * lines and the file lines from it. Check boxes fire when code sets them too, so m_SuppressPreview
 * holds builds back while a view sets several of them. Saving builds once more, encodes and writes
 * the file, and stores the style texts only after that has worked.
 */
#include "drusk/frmCustomize.h"

#include "common/AnsiText.h"
#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "drusk/cIncFile.h"
#include "platform/core/fileio.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace drusk {

namespace {

// Section of the suite's settings file that holds the separator style texts.
const QString kSection = QStringLiteral("Drusk");
constexpr int kIncFilesFilter = 3;

// Positions in this form are twips, so the layout follows the screen's resolution. At 15 twips to
// the pixel a width of 6735 becomes 449 pixels.
void PlaceTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

// Creates a named child that its parent owns. The text id goes into the tag only when it is above
// 0, so style boxes and the list carry none. The two constexpr branches are compiled only for
// types that have the call, which lets one template serve widgets without a text or a title.
template <class W>
W* Make(QWidget* parent, const QString& name, int lngTextId = 0, const QString& text = QString())
{
    auto* w = new W(parent);
    w->setObjectName(name);
    if (lngTextId > 0)
        platform::ui::setTag(w, lngTextId);
    if constexpr (std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(text);
    return w;
}

} // namespace

// Keeps a reference to the catalogue and hands all three sources to m_Lines, so the catalogue must
// outlive the dialog.
frmCustomizeTotalcmdinc::frmCustomizeTotalcmdinc(const cIncFile& catalogue, const platform::ui::ListView& commandList,
                                                 const platform::ui::Node& root, QWidget* owner)
    : QDialog(owner), m_Catalogue(catalogue), m_Lines(catalogue, commandList, root)
{
    setObjectName(QStringLiteral("frmCustomizeTotalcmdinc"));
    setWindowTitle(QStringLiteral("Customize Totalcmd.inc"));
    platform::ui::setTag(this, 1201);
    // A fixed dialog border without minimise and maximise boxes; owned, so
    // not in the task bar.
    platform::ui::setFixedDialog(this);
    setModal(true);
    setFixedSize(twipsToPixelsX(6855), twipsToPixelsY(7530));

    TabStrip1 = Make<platform::ui::TabStrip>(this, QStringLiteral("TabStrip1"));
    PlaceTwips(TabStrip1, 60, 60, 6735, 360);
    const std::pair<const char*, int> tabs[] = {{"Categorized", 1202}, {"Alphabetic", 1203}, {"As it is", 1204}};
    // The order of the tabs fixes the view numbers, counted from 1, that the rest of the form
    // tests: 1 categorized, 2 alphabetic, 3 host order.
    for (const auto& [caption, id] : tabs) {
        const int index = TabStrip1->addTab(0, QString(), QString::fromLatin1(caption));
        TabStrip1->setTabTag(index, id);
    }

    fraStyle = Make<QGroupBox>(this, QStringLiteral("fraStyle"), 1211, QStringLiteral("Separator style:"));
    PlaceTwips(fraStyle, 120, 480, 6615, 1800);
    // Index i is separator row i + 1. The rows are 360 twips apart, so row 4 has its check box at
    // 270 + 3 * 360 = 1350, inside the 1800 of the frame.
    for (int i = 0; i < 4; ++i) {
        chkSepLineNo[i] = Make<QCheckBox>(fraStyle, QStringLiteral("chkSepLineNo(%1)").arg(i));
        PlaceTwips(chkSepLineNo[i], 120, 270 + i * 360, 255, 300);
    }
    // The boxes must be direct children of fraStyle, because eventFilter tests the parent before
    // it gives a box the arrow keys.
    auto box = [this](const char* name, int left, int row, int width) {
        auto* edit = Make<QLineEdit>(fraStyle, QString::fromLatin1(name));
        PlaceTwips(edit, left, 240 + row * 360, width, 315);
        return edit;
    };
    txtSepLine1 = box("txtSepLine1", 420, 0, 2040);
    txtSepLine2L = box("txtSepLine2L", 420, 1, 2040);
    Text1[0] = box("Text1(0)", 2500, 1, 1560);
    txtSepLine2R = box("txtSepLine2R", 4100, 1, 2040);
    txtSepLine3 = box("txtSepLine3", 420, 2, 2040);
    txtSepLine4L = box("txtSepLine4L", 420, 3, 2040);
    Text1[1] = box("Text1(1)", 2500, 3, 1560);
    txtSepLine4R = box("txtSepLine4R", 4100, 3, 2040);
    // The two boxes in the middle of rows 2 and 4 only show a sample caption, so they can neither
    // be edited nor take the focus.
    for (QLineEdit* sample : Text1) {
        sample->setReadOnly(true);
        sample->setFocusPolicy(Qt::NoFocus);
    }
    // Set before the signals are connected, so no preview is built on the half-made form.
    chkSepLineNo[1]->setChecked(true);

    fraOptions = Make<QGroupBox>(this, QStringLiteral("fraOptions"), 1000, QStringLiteral("Options:"));
    PlaceTwips(fraOptions, 120, 2340, 6615, 1080);
    chkAddSubmenuSep = Make<QCheckBox>(fraOptions, QStringLiteral("chkAddSubmenuSep"), 1214,
                                       QStringLiteral("&Add separator for each submenu"));
    PlaceTwips(chkAddSubmenuSep, 120, 240, 6300, 255);
    chkUseMenuCaption = Make<QCheckBox>(fraOptions, QStringLiteral("chkUseMenuCaption"), 1212,
                                        QStringLiteral("&Use menu caption for description"));
    PlaceTwips(chkUseMenuCaption, 120, 510, 6300, 255);
    chkAddCodeToDescription = Make<QCheckBox>(fraOptions, QStringLiteral("chkAddCodeToDescription"), 1213,
                                              QStringLiteral("Add command &code to description"));
    PlaceTwips(chkAddCodeToDescription, 120, 780, 6300, 255);

    fraPreview = Make<QGroupBox>(this, QStringLiteral("fraPreview"), 408, QStringLiteral("Preview:"));
    PlaceTwips(fraPreview, 120, 3480, 6615, 3240);
    List1 = Make<QListWidget>(fraPreview, QStringLiteral("List1"));
    PlaceTwips(List1, 120, 270, 6375, 2850);

    ProgressBar1 = Make<platform::ui::ProgressBar>(this, QStringLiteral("ProgressBar1"));
    PlaceTwips(ProgressBar1, 120, 6900, 2400, 255);
    cmdSave = Make<QPushButton>(this, QStringLiteral("cmdSave"), 1205, QStringLiteral("Save..."));
    PlaceTwips(cmdSave, 2700, 6840, 1260, 375);
    cmdClose = Make<QPushButton>(this, QStringLiteral("cmdClose"), 1206, QStringLiteral("Close"));
    PlaceTwips(cmdClose, 4050, 6840, 1260, 375);
    cmdPreview = Make<QPushButton>(this, QStringLiteral("cmdPreview"), 1207, QStringLiteral("Preview"));
    PlaceTwips(cmdPreview, 5400, 6840, 1260, 375);
    // Without this a focused Save or Close would become the default button and Enter would press
    // it; now Enter runs the preview from there too.
    for (QPushButton* button : {cmdSave, cmdClose})
        button->setAutoDefault(false);
    cmdPreview->setDefault(true);

    connect(TabStrip1, &platform::ui::TabStrip::click, this, [this] { TabStrip1_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // stateChanged also fires for changes made by code, unlike clicked. The views depend on that
    // when they untick this box and expect row 4 to follow.
    connect(chkAddSubmenuSep, &QCheckBox::stateChanged, this, [this] { chkAddSubmenuSep_Click(); });
    connect(chkUseMenuCaption, &QCheckBox::stateChanged, this, [this] { cmdPreview_Click(); });
    connect(chkAddCodeToDescription, &QCheckBox::stateChanged, this, [this] { cmdPreview_Click(); });
    for (int i = 0; i < 4; ++i)
        connect(chkSepLineNo[i], &QCheckBox::stateChanged, this, [this, i] { chkSepLineNo_Click(i); });

    // The window sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Comes last because it needs the finished controls, their connections and the key filter.
    Form_Load();
}

frmCustomizeTotalcmdinc::~frmCustomizeTotalcmdinc() = default;

void frmCustomizeTotalcmdinc::Form_Load()
{
    ApplyLanguageToForm(this);
    ApplyFontToControl(List1, false, 8);
    // Row 4 unticked and disabled; no preview is built before the view's own.
    m_SuppressPreview = true;
    // Called directly because the box starts unticked, so no change signal would bring row 4 into
    // line with it.
    chkAddSubmenuSep_Click();
    m_SuppressPreview = false;
    ProgressBar1->hide();
    CenterForm(this);
    // No tab has the number 4, so the call below cannot take the selected tab for the one already
    // shown.
    m_LastTab = 4;
    TabStrip1_Click();
    TabStrip1->lower();
    UpdateStyleBoxes();
}

// ---- Views --------------------------------------------------------------------

void frmCustomizeTotalcmdinc::SetCheck(QCheckBox* box, bool on)
{
    const bool suppressed = m_SuppressPreview;
    m_SuppressPreview = true;
    box->setChecked(on);
    m_SuppressPreview = suppressed;
}

void frmCustomizeTotalcmdinc::TabStrip1_Click()
{
    const int tab = TabStrip1->selectedIndex();
    // A click on the tab already shown must do nothing: setting a view up again would replace the
    // texts typed into the boxes.
    if (tab == m_LastTab)
        return;
    m_LastTab = tab;
    if (tab == 1)
        ShowCategorizedView();
    else if (tab == 2)
        ShowAlphabeticView();
    else
        cmdPreview_Click(); // the host-order view sets itself up at each build
}

void frmCustomizeTotalcmdinc::ShowCategorizedView()
{
    // Each box that changes below would otherwise build a preview of its own from half-set
    // controls. The single build comes at the end.
    m_SuppressPreview = true;
    chkAddSubmenuSep->setEnabled(true);
    // Row 4 is left out, since its state belongs to chkAddSubmenuSep_Click.
    for (int i = 0; i < 3; ++i)
        chkSepLineNo[i]->setEnabled(true);
    chkSepLineNo[1]->setChecked(true);
    m_SuppressPreview = false;
    Text1[0]->setText(GetResourceString(1209));
    Text1[1]->setText(GetResourceString(1210));
    // Brings back the stored texts, because the other two views fill or clear the same boxes.
    ReadSeparatorStyles();
    UpdateStyleBoxes();
    cmdPreview_Click();
}

void frmCustomizeTotalcmdinc::ShowAlphabeticView()
{
    m_SuppressPreview = true;
    // Unticking also unticks and disables row 4 through chkAddSubmenuSep_Click, which is why the
    // loop below stops at row 3.
    chkAddSubmenuSep->setChecked(false);
    chkAddSubmenuSep->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        chkSepLineNo[i]->setEnabled(true);
    SeparatorStyles fixed;
    fixed.Line1 = fixed.Line3 = QStringLiteral("[_]");
    // Sixteen underscores after the bracket make a left half of 17 characters; the right half
    // below has 15 and its bracket, 16 in all.
    fixed.Line2L = QLatin1Char('[') + QString(16, QLatin1Char('_'));
    fixed.Line2R = QString(15, QLatin1Char('_')) + QLatin1Char(']');
    SetBoxStyles(fixed);
    Text1[0]->setText(QStringLiteral("A"));
    // The catalogue does not change through this dialog, so the sorted store is made at the first
    // visit and used again later. Until then BuildLines passes an empty one.
    if (!m_AlphabeticFilled) {
        m_Alphabetic = MakeAlphabeticStore(m_Catalogue);
        m_AlphabeticFilled = true;
    }
    chkSepLineNo[1]->setChecked(true);
    m_SuppressPreview = false;
    UpdateStyleBoxes();
    cmdPreview_Click();
}

void frmCustomizeTotalcmdinc::UpdateStyleBoxes()
{
    // The colours come from the dialog's palette and not from a box, because earlier calls have
    // already changed the palettes of the boxes.
    const QColor window = palette().color(QPalette::Active, QPalette::Base);
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    const std::vector<QLineEdit*> rows[4] = {{txtSepLine1},
                                             {txtSepLine2L, Text1[0], txtSepLine2R},
                                             {txtSepLine3},
                                             {txtSepLine4L, Text1[1], txtSepLine4R}};
    for (int i = 0; i < 4; ++i) {
        const bool on = chkSepLineNo[i]->isChecked();
        for (QLineEdit* edit : rows[i]) {
            // The sample boxes follow their row in colour only; they stay enabled whether the row
            // is ticked or not.
            if (edit != Text1[0] && edit != Text1[1])
                edit->setEnabled(on);
            QPalette p = edit->palette();
            // A disabled box draws with its own colour group, so the colour has to be set in all
            // three groups to show in each state.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                p.setColor(group, QPalette::Base, on ? window : face);
            edit->setPalette(p);
        }
    }
}

// ---- Check boxes ----------------------------------------------------------------

void frmCustomizeTotalcmdinc::chkAddSubmenuSep_Click()
{
    const bool on = chkAddSubmenuSep->isChecked();
    // Row 4 can be ticked only while this option is on. The user may still untick the row by
    // itself.
    chkSepLineNo[3]->setEnabled(on);
    // Row 4's own click rebuilds the preview when its state changes.
    chkSepLineNo[3]->setChecked(on);
}

// The row number is not needed, as a build reads all four rows again.
void frmCustomizeTotalcmdinc::chkSepLineNo_Click(int)
{
    // Whoever set the flag builds the preview and calls UpdateStyleBoxes when its changes are
    // complete.
    if (m_SuppressPreview)
        return;
    cmdPreview_Click();
    UpdateStyleBoxes();
}

// ---- Keys -----------------------------------------------------------------------

void frmCustomizeTotalcmdinc::Form_KeyDown(int& KeyCode, int Shift)
{
    // Key code 9 is Tab. The modifiers must equal Ctrl exactly, so Ctrl+Shift+Tab passes through
    // unhandled.
    if (KeyCode != 9 || Shift != platform::ui::CtrlMask)
        return;
    KeyCode = 0;
    // Tabs count from 1: with three of them, 1 gives 1 % 3 + 1 = 2 and 3 gives 3 % 3 + 1 = 1.
    const int next = TabStrip1->selectedIndex() % TabStrip1->count() + 1;
    TabStrip1->setSelectedIndex(next);
}

// Up and Down take their targets from the table, Left and Right are worked out from the caret.
// With row 2 unticked, Down in txtSepLine1 skips the disabled txtSepLine2L and lands in
// txtSepLine3. When no target is enabled the result is false and the box handles the key itself.
bool frmCustomizeTotalcmdinc::StyleBoxKeyDown(QLineEdit* box, int KeyCode)
{
    // Each key's targets in order; the first enabled one takes the focus.
    struct Move {
        QLineEdit* from;
        int key;
        std::vector<QLineEdit*> to;
        bool caretAtStart;
    };
    enum { Left = 37, Up = 38, Right = 39, Down = 40 };
    const bool atEnd = box->cursorPosition() == box->text().size();
    const bool atStart = box->cursorPosition() == 0;
    // Targets are listed from the nearest row to the farthest, and a vertical move always lands in
    // the left box of a divided row.
    const Move moves[] = {
        {txtSepLine1, Down, {txtSepLine2L, txtSepLine3, txtSepLine4L}, false},
        {txtSepLine2L, Down, {txtSepLine3, txtSepLine4L}, false},
        {txtSepLine2L, Up, {txtSepLine1}, false},
        {txtSepLine2R, Down, {txtSepLine3, txtSepLine4L}, false},
        {txtSepLine2R, Up, {txtSepLine1}, false},
        {txtSepLine3, Down, {txtSepLine4L}, false},
        {txtSepLine3, Up, {txtSepLine2L, txtSepLine1}, false},
        {txtSepLine4L, Up, {txtSepLine3, txtSepLine2L, txtSepLine1}, false},
        {txtSepLine4R, Up, {txtSepLine3, txtSepLine2L, txtSepLine1}, false},
    };
    std::vector<QLineEdit*> targets;
    bool caretAtStart = false;
    bool sideways = false;
    for (const Move& move : moves)
        if (move.from == box && move.key == KeyCode)
            targets = move.to;
    // Right leaves the left half only when the caret stands after its last character, and Left
    // leaves the right half only from before its first. The two halves so behave like one text.
    if (KeyCode == Right && atEnd && (box == txtSepLine2L || box == txtSepLine4L)) {
        targets = {box == txtSepLine2L ? txtSepLine2R : txtSepLine4R};
        caretAtStart = true;
        sideways = true;
    } else if (KeyCode == Left && atStart && (box == txtSepLine2R || box == txtSepLine4R)) {
        targets = {box == txtSepLine2R ? txtSepLine2L : txtSepLine4L};
        sideways = true;
    }
    for (QLineEdit* target : targets) {
        if (!target->isEnabled())
            continue;
        target->setFocus(Qt::OtherFocusReason);
        // Only a sideways move places the caret, at the edge it came across; a vertical move
        // leaves the target's caret where it was.
        if (sideways)
            target->setCursorPosition(caretAtStart ? 0 : int(target->text().size()));
        return true;
    }
    return false;
}

bool frmCustomizeTotalcmdinc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A local copy, because Form_KeyDown sets it to 0 to report that it has used the key.
        // Returning true then keeps the key from the control.
        int keyCode = platform::ui::keyCodeFromQt(key->key());
        Form_KeyDown(keyCode, platform::ui::shiftState(key->modifiers()));
        if (keyCode == 0)
            return true;
        auto* box = qobject_cast<QLineEdit*>(watched);
        const bool moved = box && box->parentWidget() == fraStyle && box != Text1[0] && box != Text1[1]
                           && StyleBoxKeyDown(box, keyCode);
        // A move between the boxes ends the key there: the box that lost the
        // focus must not move its caret as well.
        if (moved)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Building and saving ----------------------------------------------------------

SeparatorStyles frmCustomizeTotalcmdinc::BoxStyles() const
{
    // The texts are matched by position, so this order must stay that of the fields in
    // SeparatorStyles.
    return {txtSepLine1->text(), txtSepLine2L->text(), txtSepLine2R->text(),
            txtSepLine3->text(), txtSepLine4L->text(), txtSepLine4R->text()};
}

void frmCustomizeTotalcmdinc::SetBoxStyles(const SeparatorStyles& styles)
{
    txtSepLine1->setText(styles.Line1);
    txtSepLine2L->setText(styles.Line2L);
    txtSepLine2R->setText(styles.Line2R);
    txtSepLine3->setText(styles.Line3);
    txtSepLine4L->setText(styles.Line4L);
    txtSepLine4R->setText(styles.Line4R);
}

CustomisedFileSettings frmCustomizeTotalcmdinc::CurrentSettings() const
{
    CustomisedFileSettings s;
    const int tab = TabStrip1->selectedIndex();
    // A tab number other than 2 or 3 counts as the categorized view.
    s.view = tab == 2   ? CustomisedFileSettings::Alphabetic
             : tab == 3 ? CustomisedFileSettings::HostOrder
                        : CustomisedFileSettings::Categorized;
    for (int i = 0; i < 4; ++i)
        s.Rows[i] = chkSepLineNo[i]->isChecked();
    s.Styles = BoxStyles();
    s.AddSubmenuSep = chkAddSubmenuSep->isChecked();
    s.UseMenuCaption = chkUseMenuCaption->isChecked();
    s.AddCodeToDescription = chkAddCodeToDescription->isChecked();
    s.OutOfMenuText = GetResourceString(1208);
    return s;
}

void frmCustomizeTotalcmdinc::BuildLines()
{
    // The completed texts go back into the boxes, so the user sees what the build really used, and
    // a later save stores the same.
    SeparatorStyles styles = BoxStyles();
    CompleteBrackets(styles);
    SetBoxStyles(styles);
    if (TabStrip1->selectedIndex() == 3) {
        // The host-order view: rows 2 and 4 have no part in it.
        m_SuppressPreview = true;
        // Unticking this takes row 4 with it. Without the flag, the change of a row would call
        // cmdPreview_Click and enter this method again in the middle of its work.
        chkAddSubmenuSep->setChecked(false);
        chkAddSubmenuSep->setEnabled(false);
        chkSepLineNo[1]->setChecked(false);
        chkSepLineNo[1]->setEnabled(false);
        m_SuppressPreview = false;
        UpdateStyleBoxes();
        // The cleared texts are not lost from the settings: in this view SaveSeparatorStyles
        // writes only the texts of rows 1 and 3, and the categorized view reads the others back.
        for (QLineEdit* edit : {txtSepLine2L, txtSepLine2R, txtSepLine4L, txtSepLine4R})
            edit->clear();
    }
    // Must follow the changes above, as CurrentSettings reads the controls at this moment.
    m_Lines.Build(CurrentSettings(), m_Alphabetic);
}

void frmCustomizeTotalcmdinc::cmdPreview_Click()
{
    // Taken before the list is cleared, which drops the selection. It is -1 when no line was
    // selected.
    const int selected = List1->currentRow();
    List1->hide();
    BuildLines();
    List1->clear();
    List1->addItems(m_Lines.PreviewLines);
    List1->show();
    // The same line number again; a shorter preview selects its last line.
    if (selected >= 0 && List1->count() > 0)
        List1->setCurrentRow(std::min(selected, List1->count() - 1));
}

void frmCustomizeTotalcmdinc::cmdSave_Click()
{
    // Built again here because style texts can have been edited since the last preview; typing
    // alone does not start a build.
    BuildLines();
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowSaveDialog(this, GetCommanderPath(), QStringLiteral("Totalcmd.inc"), kIncFilesFilter,
                          GetResourceString(1606));
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;

    // The lines are encoded with the bar counting them, then written in one
    // replacement: a failure leaves the old file whole. Window events run
    // meanwhile, but no input reaches the dialog.
    const int total = int(m_Lines.FileLines.size());
    // The upper end is kept at 1 or more, so that a build without lines still gives a valid range.
    ProgressBar1->setRange(1, std::max(1, total));
    ProgressBar1->setValue(1);
    ProgressBar1->show();
    QString missing;
    const QByteArray bytes = m_Lines.Encode(
        [this](int written) {
            ProgressBar1->setValue(written);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &missing);
    ProgressBar1->hide();
    // Encode fills missing. If the answer here is no, the method ends before the target file has
    // been touched.
    if (!ConfirmAnsiLoss(missing, file, LinkedProgramTitle()))
        return;
    const platform::Result<> result = platform::writeFileAtomic(file, bytes);
    if (!result.has_value()) {
        platform::ui::msgBox(QStringLiteral("Cannot save the file ") + file + QStringLiteral("\r\n\r\n") + result.error(),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
        return;
    }
    // Reached only after the file was written. A failure to store the styles does not undo the
    // file.
    cmdClose->setFocus(Qt::OtherFocusReason);
    (void)SaveSeparatorStyles(); // a refusal is told there
}

void frmCustomizeTotalcmdinc::cmdClose_Click()
{
    done(QDialog::Rejected);
}

// Qt calls this for Esc and for the window's close box. cmdClose_Click ends in done and not in
// reject, so the two cannot call each other in a circle.
void frmCustomizeTotalcmdinc::reject()
{
    cmdClose_Click();
}

// ---- Stored styles --------------------------------------------------------------

void frmCustomizeTotalcmdinc::ReadSeparatorStyles()
{
    SeparatorStyles styles;
    // Each table entry names a settings key, its default text and the field it fills through a
    // member pointer. Without a profile the defaults are used alone.
    for (const SeparatorStyleKey& k : SeparatorStyleKeys)
        styles.*k.text = Profile ? Profile->ReadValue(kSection, QString::fromLatin1(k.key),
                                                      QString::fromLatin1(k.defaultText), SuiteSettingsFile, 4096)
                                 : QString::fromLatin1(k.defaultText);
    SetBoxStyles(styles);
}

bool frmCustomizeTotalcmdinc::SaveSeparatorStyles()
{
    if (!Profile)
        return false;
    // The keys the selected view uses: all six, rows 1 to 3, or rows 1 and 3.
    const int tab = TabStrip1->selectedIndex();
    // The counts rely on the order of SeparatorStyleKeys: entry 0 is row 1, entries 1 and 2 are
    // row 2, entry 3 is row 3 and the last two are row 4. The host-order view therefore picks
    // entries 0 and 3.
    const int count = tab == 1 ? 6 : tab == 2 ? 4 : 2;
    const SeparatorStyles styles = BoxStyles();
    const int hostOrderKeys[] = {0, 3};
    platform::Result<> written;
    // The first refused write ends the loop and skips the flush, so the user gets one message,
    // about the first failure.
    for (int n = 0; n < count && written.has_value(); ++n) {
        const SeparatorStyleKey& k = SeparatorStyleKeys[tab == 3 ? hostOrderKeys[n] : n];
        written = Profile->WriteValue(kSection, QString::fromLatin1(k.key), styles.*k.text, SuiteSettingsFile);
    }
    if (written.has_value())
        written = Profile->Flush();
    if (!written.has_value()) {
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             LinkedProgramTitle());
        return false;
    }
    return true;
}

} // namespace drusk
