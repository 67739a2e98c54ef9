// The host's bar appearance keys in their pane, the View switches and the
// main toolbar's buttons.
#include "velmot/frmMain.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mCommonSubsLines.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "velmot/mProgramSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>

#include <cmath>

namespace velmot {

namespace {
const QString kBarSection = QStringLiteral("Buttonbar");

// The number a text begins with, 0 when none.
double NumberOf(const QString& text)
{
    return LeadingNumber(text).value_or(0);
}

QString Plain(double number)
{
    return QString::number(qint64(std::nearbyint(number)));
}

// The check box takes 0, 1 or 2; any other value leaves it as it is.
void SetCheck(QCheckBox* box, const QString& value)
{
    const double rounded = std::nearbyint(NumberOf(value)); // halves to the even neighbour
    if (rounded == 0)
        box->setCheckState(Qt::Unchecked);
    else if (rounded == 1)
        box->setCheckState(Qt::Checked);
    else if (rounded == 2)
        box->setCheckState(Qt::PartiallyChecked);
}

QString CheckText(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

platform::Result<> WriteSwitch(const char* key, int value)
{
    platform::Result<> written =
        Profile->WriteValue(QStringLiteral("Velmot"), QString::fromLatin1(key), QString::number(value), SuiteSettingsFile);
    if (written)
        written = Profile->Flush();
    return written;
}

void Report(const platform::Result<>& result)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             Title());
}
} // namespace

void frmMain::ReadBarAppearance()
{
    m_ReadingAppearance = true;
    const auto read = [](const char* key, const QString& fallback) {
        return Profile->ReadValue(kBarSection, QString::fromLatin1(key), fallback, WincmdIni, 4096);
    };
    cboIconSize->setEditText(Plain(NumberOf(read("Buttonheight", QStringLiteral("29"))) - 5));
    cboIconSizeSmall->setEditText(read("SmallIconSize", QStringLiteral("16")));
    const QString popup = read("PopupIconSize", DataNotFoundString);
    m_PopupIconSizeInFile = !IsDataNotFound(popup);
    cboPopupIconSize->setEditText(m_PopupIconSizeInFile ? popup : cboIconSize->currentText());
    SetCheck(chkXP, read("XPstyle", QStringLiteral("1")));
    SetCheck(chkFlatIcons, read("FlatIcons", QStringLiteral("1")));
    SetCheck(chkSmallIcons, read("SmallIcons", QStringLiteral("1")));
    cboIconSizeSmall->setEnabled(chkSmallIcons->checkState() == Qt::Checked);
    m_ReadingAppearance = false;
    m_AppearanceAsRead = Profile->SectionLines(kBarSection, WincmdIni);
    m_AppearanceBase = AppearanceValues();
}

void frmMain::AppearanceChanged()
{
    if (m_ReadingAppearance)
        return;
    SetDocumentChanged(true);
    mblnAppearanceChanged = true;
}

std::vector<std::pair<QString, QString>> frmMain::AppearanceValues() const
{
    return {
        {QStringLiteral("Buttonheight"), Plain(NumberOf(cboIconSize->currentText()) + 5)},
        {QStringLiteral("PopupIconSize"), cboPopupIconSize->currentText()},
        {QStringLiteral("SmallIconSize"), cboIconSizeSmall->currentText()},
        {QStringLiteral("XPstyle"), CheckText(chkXP)},
        {QStringLiteral("FlatIcons"), CheckText(chkFlatIcons)},
        {QStringLiteral("SmallIcons"), CheckText(chkSmallIcons)},
    };
}

SectionAlongside frmMain::AppearanceSection() const
{
    // Only the keys the user changed: another program's value of any other
    // key (the host writes them too) stays.
    const std::vector<std::pair<QString, QString>> now = AppearanceValues();
    std::vector<std::pair<QString, QString>> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
        bool write = i >= m_AppearanceBase.size() || now[i].second != m_AppearanceBase[i].second;
        // A popup size the file lacks follows the button size: where the
        // button size the save writes would give the host another one than
        // the pane shows, the shown one is written.
        if (!write && now[i].first == QLatin1String("PopupIconSize") && !m_PopupIconSizeInFile)
            write = now[i].second != Plain(NumberOf(now.front().second) - 5);
        if (write)
            changed.push_back({now[i].first, QuoteValueIfNeeded(now[i].second)});
    }
    return SectionAlongside{kBarSection, WincmdIni, m_AppearanceAsRead, LinesWithValues(m_AppearanceAsRead, changed)};
}

void frmMain::AppearanceSaved()
{
    mblnAppearanceChanged = false;
    // What the host reads now, also where another program's lines were
    // merged in or a value was written in the file's form.
    ReadBarAppearance();
}

void frmMain::mnuViewShowBarOptions_Click()
{
    ButtonBarOptionsVisible = ButtonBarOptionsVisible == 1 ? 0 : 1;
    picBarOptions->setVisible(ButtonBarOptionsVisible == 1);
    mnuViewShowBarOptions->setChecked(ButtonBarOptionsVisible == 1);
    Form_Resize();
    Report(WriteSwitch("ButtonBarOptionsVisible", ButtonBarOptionsVisible));
}

void frmMain::mnuViewToolbar_Click()
{
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    Toolbar1->setVisible(ToolbarVisible == 1);
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    // The client area takes the toolbar's room now, not at the next event.
    if (layout())
        layout()->activate();
    Form_Resize();
    Report(WriteSwitch("ToolbarVisible", ToolbarVisible));
}

void frmMain::mnuViewAlwaysOnTop_Click()
{
    AlwaysOnTop = AlwaysOnTop != 0 ? 0 : 1;
    mnuViewAlwaysOnTop->setChecked(AlwaysOnTop != 0);
    // A change of the window's flags shows it anew: only when it changes.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != (AlwaysOnTop != 0))
        platform::ui::setAlwaysOnTop(this, AlwaysOnTop != 0);
    Report(WriteSwitch("AlwaysOnTop", AlwaysOnTop));
}

void frmMain::mnuViewPreviewButtons_Click()
{
    if (ButtonBarVisible == 1) {
        ButtonBarVisible = 0;
        mnuViewPreviewButtons->setChecked(false);
        picBarFrame->setVisible(false);
        // Never both hidden: the tree comes back.
        if (ButtonBarTreeVisible == 0)
            mnuViewShowTreeView_Click();
    } else {
        ButtonBarVisible = 1;
        mnuViewPreviewButtons->setChecked(true);
        picBarFrame->setVisible(true);
    }
    Report(WriteSwitch("ButtonBarVisible", ButtonBarVisible));
    Form_Resize();
}

void frmMain::mnuViewShowTreeView_Click()
{
    if (ButtonBarTreeVisible == 1) {
        ButtonBarTreeVisible = 0;
        mnuViewShowTreeView->setChecked(false);
        PlaceTree();
        m_RememberedHeight = height();
        if (ButtonBarVisible == 0)
            mnuViewPreviewButtons_Click();
    } else {
        ButtonBarTreeVisible = 1;
        mnuViewShowTreeView->setChecked(true);
        PlaceTree();
        // At start-up (2 added to ButtonBarVisible) the stored placement holds.
        if (ButtonBarVisible < 2) {
            if (isMaximized() || isMinimized())
                showNormal();
            if (m_RememberedHeight <= height()) {
                const int twipsY = TwipsPerPixelY > 0 ? TwipsPerPixelY : 15;
                m_RememberedHeight = height() + 4000 / twipsY;
            }
            resize(width(), m_RememberedHeight);
        }
    }
    TreeView1->setVisible(true);
    Report(WriteSwitch("ButtonBarTreeVisible", ButtonBarTreeVisible));
    Form_Resize();
    FocusTreeOrPreview();
}

void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& button)
{
    const QString key = button->key().toLower();
    if (key == QLatin1String("a"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("b"))
        (void)mnuFileSave_Click();
    else if (key == QLatin1String("c"))
        mnuEditAddSubBar_Click();
    else if (key == QLatin1String("d"))
        mnuEditAddCommand_Click();
    else if (key == QLatin1String("e"))
        mnuEditAddseparator_Click();
    else if (key == QLatin1String("f"))
        mnuEditAddLineBreak_Click();
    else if (key == QLatin1String("g"))
        mnuSearchFind_Click();
    else if (key == QLatin1String("h"))
        DeleteSelectedItem();
    else if (key == QLatin1String("i"))
        mnuEditRename_Click();
    else if (key == QLatin1String("j"))
        MoveItem(false);
    else if (key == QLatin1String("k"))
        MoveItem(true);
    else if (key == QLatin1String("l"))
        mnuEditMoveTo_Click();
    else if (key == QLatin1String("m"))
        mnuViewOptions_Click();
}

void frmMain::Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry)
{
    if (button->key().compare(QLatin1String("b"), Qt::CaseInsensitive) == 0
        && entry.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0)
        mnuFileSavenRestartTC_Click();
    // The open button's entries are the recent files' own (cRecentFiles).
}

} // namespace velmot
