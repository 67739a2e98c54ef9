// The main window's input panel: the key box and its pop-up list, the
// modifier boxes, the alias box, the input mode, the window's key previews
// and the edit toolbar.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "fennox/Module1.h"
#include "fennox/frmKeysList.h"
#include "fennox/frmMain.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace fennox {

namespace {

using platform::ui::Item;

constexpr int kRoom = 4096;
// Sub-item numbers of the two list columns that CurrentModeCell picks between, depending on the
// input mode.
constexpr int SubUser = 4;
constexpr int SubAlias = 5;

// Windows key codes.
constexpr int vkBack = 8, vkTab = 9, vkEnter = 13, vkShift = 16, vkCtrl = 17, vkAlt = 18, vkEsc = 27, vkRight = 39,
              vkInsert = 45, vkDelete = 46, vkApps = 93, vkF12 = 123;

// The comma separates the names but is also part of one of them, OEM_, and so FillKeyList rewrites
// that name before it splits the text.
const QString kDefaultKeysList = QStringLiteral(
    "F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11,F12,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,0,1,2,3,4,5,6,7,8,"
    "9,Ins,Del,Home,End,PgUp,PgDn,Space,Back,Tab,+,-,*,/,Enter,Esc,Left,Right,Up,Down,Pause,OEM_,,OEM_.,OEM_+,OEM_-,"
    "OEM_<\\>,OEM_US`~,OEM_US[{,OEM_US]},OEM_US\\|,OEM_US;:,OEM_US'\",OEM_US/?,OEM_FR!");
// Each name pairs by position with the same place in resource string 430, so a name added or moved
// here needs the same change in the language texts.
const QString kEnglishGrayKeys = QStringLiteral("Ins|Del|Home|End|PgUp|PgDn|Space|Back|Tab|Enter|Esc|Left|Right|Up|Down");

// A row counts as a command when its tag holds an int. An empty item fails the first test, so
// callers can pass m_CurrentItem without checking it.
bool IsCommandRow(const Item& item)
{
    return item && item->isValid() && item->tag().typeId() == QMetaType::Int;
}

// Base is the palette role behind the text of entry widgets; a disabled box gets the button-face
// colour there so that it looks inactive.
void SetBoxBackground(QWidget* box, bool blnEnabled)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(
                                         blnEnabled ? platform::ui::Window : platform::ui::ButtonFace)));
    box->setPalette(palette);
}

// The modifier bit a modifier key itself stands for while it is pressed.
int OwnModifierBit(int KeyCode)
{
    // PreviewEvent adds this bit on a key press, so Form_KeyDown can look for modifiers in Shift
    // alone: Ctrl pressed by itself arrives with CtrlMask set even where Qt's modifier state does
    // not include it yet.
    switch (KeyCode) {
    case vkShift: return platform::ui::ShiftMask;
    case vkCtrl: return platform::ui::CtrlMask;
    case vkAlt: return platform::ui::AltMask;
    default: return 0;
    }
}

// Hands the window every event of the application first.
class KeyPreview : public QObject {
public:
    // The filter sits on the application and therefore also sees events of other windows;
    // PreviewEvent lets those pass.
    explicit KeyPreview(frmMain* owner) : QObject(owner), m_Owner(owner) { qApp->installEventFilter(this); }
    ~KeyPreview() override { qApp->removeEventFilter(this); }

protected:
    // A true result ends the event here, and the widget it was meant for does not receive it.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_Owner->PreviewEvent(watched, event); }

private:
    frmMain* m_Owner;
};

} // namespace

// Call this once, when the panel's controls exist. A second call would add another filter and
// double the connections, and the toggles in Form_KeyUp would then flip twice for one release.
void frmMain::ConnectInputPanel()
{
    m_KeyPreview = new KeyPreview(this);
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
    // The clicked and activated signals answer to the user, not to setChecked or setCurrentIndex,
    // so code that changes these controls calls the handlers itself, as Form_KeyUp and
    // ResetHotkeyInput do. The editTextChanged signal also reports changes made by code.
    connect(optHotkey, &QRadioButton::clicked, this, &frmMain::optHotkey_Click);
    connect(optAlias, &QRadioButton::clicked, this, &frmMain::optAlias_Click);
    connect(cboKeys, &QComboBox::activated, this, &frmMain::cboKeys_Click);
    connect(cboAlias, &QComboBox::editTextChanged, this, &frmMain::cboAlias_Change);
    // A command chosen while an alias is typed (Save, Find Next) sets it
    // first, as Enter does.
    platform::ui::whenTypingEnds(cboAlias, [this] {
        // Typing can also end with nothing to set, so the mode, the row and the text are all
        // tested before the alias is stored.
        if (m_AliasMode && IsCommandRow(m_CurrentItem) && !EnteredAlias().isEmpty())
            SetHotkeyOrAlias();
    });
    connect(cmdAllList, &QPushButton::clicked, this, &frmMain::cmdAllList_Click);
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar2_ButtonClick);
    connect(Toolbar2, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::Toolbar2_ButtonDropDown);
    connect(Toolbar2, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar2_ButtonMenuClick);
}

// ---- The key box ------------------------------------------------------------------

void frmMain::FillKeyList()
{
    // The pop-up list is created at the first fill and kept; a later fill replaces its rows.
    if (!m_KeysList)
        m_KeysList = new frmKeysList(this);
    const QString stored = ProgramProfile().ReadValue(ProgramSectionName, QStringLiteral("KeysList"), kDefaultKeysList,
                                                      SuiteSettingsFile, kRoom);
    QStringList keys;
    if (!stored.isEmpty()) {
        // The comma key's own comma would split it.
        QString text = stored;
        // For example, "Pause,OEM_,,OEM_." becomes "Pause,OEM_A,OEM_." and splits into three
        // names; the loop then turns OEM_A back into the comma key's name. Without this the split
        // would give OEM_ and an empty name.
        text.replace(QStringLiteral("OEM_,"), QStringLiteral("OEM_A"), Qt::CaseInsensitive);
        for (const QString& part : text.split(QLatin1Char(','))) {
            const QString key = part.trimmed();
            keys << (key.compare(QLatin1String("OEM_A"), Qt::CaseInsensitive) == 0 ? QStringLiteral("OEM_,") : key);
        }
    }
    // Gray keys under the language's names; a name the language lacks stays English.
    QStringList language = GetResourceString(430).split(QLatin1Char('|'));
    for (QString& name : language)
        name = name.trimmed();
    const QStringList english = kEnglishGrayKeys.split(QLatin1Char('|'));
    for (QString& key : keys)
        for (int j = 0; j < english.size() && j < language.size(); ++j)
            if (key.compare(english.at(j), Qt::CaseInsensitive) == 0 && !language.at(j).isEmpty()) {
                // Leaving the inner loop here matters: a translated name could equal a later
                // English name and would then be translated a second time.
                key = language.at(j);
                break;
            }
    // Both lists get the same names in the same order, because cboKeys_Click and cmdAllList_Click
    // carry a bare row number from one to the other.
    cboKeys->clear();
    m_KeysList->List1->clear();
    cboKeys->addItems(keys);
    m_KeysList->List1->addItems(keys);
    // Filling an empty combo box selects its first row, which Form_KeyDown would take for a key
    // the user chose.
    cboKeys->setCurrentIndex(-1);
}

void frmMain::cboKeys_Click()
{
    if (m_KeysList) {
        // The flag is up just while the row is copied, since setCurrentRow raises the list's
        // change signals as a choice by the user does.
        m_KeysList->mblnSkipListClick = true;
        m_KeysList->List1->setCurrentRow(cboKeys->currentIndex());
        m_KeysList->mblnSkipListClick = false;
    }
    // Without a chosen key the index is -1 and there is nothing to set, so the button goes off.
    if (const platform::ui::Button set = Toolbar2->button(1))
        set->setEnabled(cboKeys->currentIndex() >= 0);
}

void frmMain::cboKeys_GotFocus()
{
    m_KeyBoxFocused = true;
}

void frmMain::cboKeys_LostFocus()
{
    m_KeyBoxFocused = false;
}

void frmMain::FocusKeyBox()
{
    // The modifier branches of Form_KeyDown call this at each press, repeats included; the flag
    // spares the box a new focus request each time. It is also set by hand below, because
    // PreviewEvent passes over focus events until m_Activated is true.
    if (m_KeyBoxFocused)
        return;
    cboKeys->setFocus();
    m_KeyBoxFocused = true;
}

void frmMain::cboAlias_Change()
{
    if (const platform::ui::Button set = Toolbar2->button(1))
        set->setEnabled(!cboAlias->currentText().trimmed().isEmpty());
}

void frmMain::cmdAllList_Click()
{
    if (!m_KeysList)
        return;
    // Below the key box's row, its left edge near the button.
    const QPoint panel = Picture1->mapTo(this, QPoint(0, 0));
    const QRect frame = frameGeometry();
    // Subtracting the list's height makes this sum place its lower edge, so a taller list grows
    // upwards. At 15 twips a pixel, 1100 twips are about 73 pixels.
    const int top = frame.top() + panel.y() - m_KeysList->height() + platform::ui::twipsToPixelsY(1100);
    const int left = frame.left() + cmdAllList->x() + 2 * cmdAllList->width() - platform::ui::twipsToPixelsX(90);
    m_KeysList->move(left, top);
    if (m_KeysList->isVisible()) {
        m_KeysList->hide();
    } else {
        // The row is copied again before showing, because code may have changed the key box's
        // index without running cboKeys_Click, as FillKeyList does.
        m_KeysList->List1->setCurrentRow(cboKeys->currentIndex());
        m_KeysList->show();
    }
    m_KeysList->raise();
    if (m_KeysList->isVisible()) {
        m_KeysList->activateWindow();
        m_KeysList->List1->setFocus();
    } else {
        FocusKeyBox();
    }
}

// ---- Enabling ---------------------------------------------------------------------

void frmMain::EnableInputPanel(bool blnEnabled)
{
    // This touches the current mode's side alone. The option handlers switch the other side off
    // themselves before they change m_AliasMode.
    if (m_AliasMode)
        EnableAliasInput(blnEnabled);
    else
        EnableHotkeyInput(blnEnabled);
}

void frmMain::EnableHotkeyInput(bool blnEnabled)
{
    SetBoxBackground(cboKeys, blnEnabled);
    for (QCheckBox* box : chkCtrlAlt)
        box->setEnabled(blnEnabled);
    cboKeys->setEnabled(blnEnabled);
    cmdAllList->setEnabled(blnEnabled);
    if (const platform::ui::Button set = Toolbar2->button(1))
        set->setEnabled(blnEnabled && cboKeys->currentIndex() >= 0);
    // Button 1, button 3 and the two option buttons serve both modes, so whichever of
    // EnableHotkeyInput and EnableAliasInput runs last decides their state.
    if (const platform::ui::Button remove = Toolbar2->button(3))
        remove->setEnabled(blnEnabled);
    SetDummyColmunWidth();
    optHotkey->setEnabled(blnEnabled);
    optAlias->setEnabled(blnEnabled);
}

void frmMain::EnableAliasInput(bool blnEnabled)
{
    SetBoxBackground(cboAlias, blnEnabled);
    cboAlias->setEnabled(blnEnabled);
    optHotkey->setEnabled(blnEnabled);
    optAlias->setEnabled(blnEnabled);
    // Blanks alone are no alias (the Enter and Insert keys test the same).
    if (const platform::ui::Button set = Toolbar2->button(1))
        set->setEnabled(blnEnabled && !cboAlias->currentText().trimmed().isEmpty());
    if (const platform::ui::Button remove = Toolbar2->button(3))
        remove->setEnabled(blnEnabled);
}

void frmMain::ArrangeModifiersCheckBox()
{
    const QString on = ProgramProfile().ReadValue(ProgramSectionName, QStringLiteral("ArrangeModifiersCheckBox"),
                                                  QStringLiteral("0"), SuiteSettingsFile, kRoom);
    bool isNumber = false;
    // Text that is no number converts to 0 and leaves the boxes where they are, just as "0" does;
    // "1" arranges them.
    if (on.trimmed().toDouble(&isNumber) == 0 || !isNumber)
        return;
    const double twipsPerPixel = platform::ui::twipsPerPixelX();
    // One step is a box's width plus a gap of two pixels. With a box of 50 pixels and 15 twips a
    // pixel that is 750 + 30 = 780, which puts the boxes at 1380, 2160, 2940 and 3720 twips.
    const double step = std::round(platform::ui::pixelsToTwipsX(chkCtrlAlt[0]->width()) + 2 * twipsPerPixel);
    const QStringList parts = ModifiersKeySequence.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size(); ++i) {
        bool valid = false;
        // The place in the sequence gives the position and the number gives the box: 0 Ctrl, 1
        // Alt, 2 Shift, 3 F12, as in Form_KeyDown. "2|0|1|3" puts the Shift box first. An invalid
        // entry is skipped but its place stays empty, since i still advances.
        const int box = parts.at(i).trimmed().toInt(&valid);
        if (!valid || box < 0 || box > 3)
            continue;
        chkCtrlAlt[box]->move(platform::ui::twipsToPixelsX(step * i + 1380), chkCtrlAlt[box]->y());
    }
}

// ---- The input mode ---------------------------------------------------------------

void frmMain::ShowInputMode()
{
    const bool alias = optAlias->isChecked();
    if (const platform::ui::Button set = Toolbar2->button(1); set && set->menuCount() >= 1) {
        platform::ui::ButtonMenu entry = set->menuEntry(1);
        // The entry is a local copy, so the new text takes effect through setMenuEntry. The tab
        // splits the caption from the key shown beside it.
        entry.text = GetResourceString(alias ? 3222 : 3202) + QStringLiteral("\tInsert");
        set->setMenuEntry(1, entry);
    }
    if (const platform::ui::Button remove = Toolbar2->button(3); remove && remove->menuCount() >= 1) {
        platform::ui::ButtonMenu entry = remove->menuEntry(1);
        entry.text = GetResourceString(alias ? 3223 : 3205);
        remove->setMenuEntry(1, entry);
    }
    QWidget* box = alias ? static_cast<QWidget*>(cboAlias) : static_cast<QWidget*>(cboKeys);
    // The one toolbar serves both rows and moves level with the box of the mode being shown.
    Toolbar2->move(Toolbar2->x(), box->y() - 2);
    if (alias)
        cboAlias->setFocus();
    else
        chkCtrlAlt[0]->setFocus();
    ResetHotkeyInput();
}

void frmMain::optAlias_Click()
{
    // Ctrl+Tab reaches this handler through Form_KeyUp without a mouse click, and ShowInputMode
    // reads the mode from the option button, so the button has to be checked here.
    optAlias->setChecked(true);
    if (!IsCommandRow(m_CurrentItem)) {
        EnableHotkeyInput(false);
        EnableAliasInput(false);
    } else {
        // Off first, on last: both calls set the shared toolbar and option buttons, and in the
        // reverse order those would end up disabled in a usable mode.
        EnableHotkeyInput(false);
        m_AliasMode = true;
        EnableAliasInput(true);
    }
    ShowInputMode();
}

void frmMain::optHotkey_Click()
{
    optHotkey->setChecked(true);
    if (!IsCommandRow(m_CurrentItem)) {
        EnableHotkeyInput(false);
        EnableAliasInput(false);
    } else {
        // The same order as in optAlias_Click, for the same reason: the side being enabled has the
        // last word on the shared buttons.
        EnableAliasInput(false);
        m_AliasMode = false;
        EnableHotkeyInput(true);
    }
    ShowInputMode();
}

void frmMain::ResetHotkeyInput()
{
    ListView1->setFocus();
    // A toggle of 1 means that the next press ticks the box. Ctrl: the press ticks it, the release
    // flips the toggle to 0, the next press unticks it. Alt starts at 0 when UseContextMenuKey is
    // 0, because Timer1_Timer flips the toggle first and then sets the box; the first release thus
    // gives 1 and a tick.
    m_KeyToggles = {1, UseContextMenuKey != 0 ? 1 : 0, 1, 1};
    for (QCheckBox* box : chkCtrlAlt)
        box->setChecked(false);
    cboKeys->setCurrentIndex(-1);
    if (QLineEdit* edit = cboAlias->lineEdit())
        edit->deselect();
    // Setting the index by code raises no activated signal, so the handler is called to clear the
    // list's row and turn off the Set button. In alias mode the typed text stays and decides the
    // button.
    if (m_AliasMode)
        cboAlias_Change();
    else
        cboKeys_Click();
}

// ---- Key previews -------------------------------------------------------------------

bool frmMain::Form_KeyDown(int KeyCode, int Shift)
{
    // 1. No command row: Enter, Insert and Delete move on to the next command.
    if (!IsCommandRow(m_CurrentItem)) {
        // A true result means the key is used up and goes no further; PreviewEvent passes it on as
        // the filter's answer.
        if (KeyCode == vkEnter || KeyCode == vkInsert || KeyCode == vkDelete) {
            SelectNextCommand();
            // Only the box of the input mode is enabled, so the focus ends there.
            cboAlias->setFocus();
            cboKeys->setFocus();
            return true;
        }
        return false;
    }
    // 2.
    if (m_AliasMode) {
        const bool blank = cboAlias->currentText().trimmed().isEmpty();
        switch (KeyCode) {
        case vkDelete:
            // Delete is taken here even while the alias box has the focus, so it removes a stored
            // alias and not a typed character.
            DeleteLastHotkeyOrAlias();
            return true;
        case vkEnter:
            if (!blank)
                SetHotkeyOrAlias();
            else
                SelectNextCommand();
            return true;
        case vkInsert:
            if (blank)
                return true;
            // A cell that still shows the undefined text has nothing to add to, so the first value
            // is set and later ones are added. CurrentModeCell picks the column.
            if (CurrentModeCell().compare(UndefinedHotkey, Qt::CaseInsensitive) == 0)
                SetHotkeyOrAlias();
            else
                AddHotkeyOrAlias();
            return true;
        default:
            return false;
        }
    }
    // 3.
    const bool chosen = cboKeys->currentIndex() >= 0;
    switch (KeyCode) {
    case vkDelete:
        DeleteLastHotkeyOrAlias();
        return true;
    case vkEnter:
        if (!chosen) {
            SelectNextCommand();
        } else {
            SetHotkeyOrAlias();
            // The reset makes the entry ready for the next hotkey: boxes unticked, no key chosen,
            // toggles back at their start.
            ResetHotkeyInput();
        }
        return true;
    case vkInsert:
        if (chosen) {
            if (CurrentModeCell().compare(UndefinedHotkey, Qt::CaseInsensitive) == 0)
                SetHotkeyOrAlias();
            else
                AddHotkeyOrAlias();
            ResetHotkeyInput();
        }
        return true;
    case vkBack:
        ResetHotkeyInput();
        return true;
    case vkEsc:
        // Esc goes on: in the list it may also close the window.
        ResetHotkeyInput();
        return false;
    default:
        break;
    }
    // 4. The modifiers tick their boxes at the press.
    bool swallowed = false;
    // Repeated presses while a key is held set the same state again, because the toggles flip on
    // release. The focus then moves to the key box so that the next key typed lands there.
    if (Shift & platform::ui::CtrlMask) {
        chkCtrlAlt[0]->setChecked(m_KeyToggles[0] == 1);
        FocusKeyBox();
    }
    if (UseContextMenuKey == 0) {
        if (Shift & platform::ui::AltMask) {
            chkCtrlAlt[1]->setChecked(m_KeyToggles[1] == 1);
            FocusKeyBox();
            // Clearing both values keeps the Shift and F12 tests below from matching while Alt is
            // down; Ctrl has been dealt with above. The press itself is swallowed.
            if (UseAltKeyOldBehavior == 0) {
                KeyCode = 0;
                Shift = 0;
                swallowed = true;
            }
        }
    } else if (KeyCode == vkApps) {
        // With this setting the context menu key takes the place of Alt and ticks its box at the
        // press, as the other modifiers do.
        chkCtrlAlt[1]->setChecked(m_KeyToggles[1] == 1);
        FocusKeyBox();
    }
    if (Shift & platform::ui::ShiftMask) {
        chkCtrlAlt[2]->setChecked(m_KeyToggles[2] == 1);
        FocusKeyBox();
    }
    if (KeyCode == vkF12) {
        chkCtrlAlt[3]->setChecked(m_KeyToggles[3] == 1);
        FocusKeyBox();
    }
    return swallowed;
}

void frmMain::Form_KeyUp(int KeyCode, int Shift)
{
    if (!IsCommandRow(m_CurrentItem)) {
        if (KeyCode == vkApps)
            platform::ui::popupMenu(mnuCategoryList);
        return;
    }
    // The mode changes when Tab is released with Ctrl still down. Returning at once keeps this
    // release away from the toggles.
    if (KeyCode == vkTab && (Shift & platform::ui::CtrlMask)) {
        if (m_AliasMode)
            optHotkey_Click();
        else
            optAlias_Click();
        return;
    }
    if (m_AliasMode)
        return;
    if (KeyCode == vkCtrl)
        m_KeyToggles[0] ^= 1;
    // Releasing Alt merely starts the timer; Timer1_Timer flips the toggle and sets the box. The
    // context menu key, when it stands for Alt, flips the toggle directly and has no menu here.
    if (UseContextMenuKey == 0) {
        if (KeyCode == vkAlt)
            Timer1->setEnabled(true);
        if (KeyCode == vkApps)
            platform::ui::popupMenu(mnuCategoryList);
    } else if (KeyCode == vkApps) {
        m_KeyToggles[1] ^= 1;
    }
    if (KeyCode == vkShift)
        m_KeyToggles[2] ^= 1;
    if (KeyCode == vkF12)
        m_KeyToggles[3] ^= 1;
}

void frmMain::Timer1_Timer()
{
    // The timer turns itself off first, so one release of Alt gives one flip.
    Timer1->setEnabled(false);
    m_KeyToggles[1] ^= 1;
    chkCtrlAlt[1]->setChecked(m_KeyToggles[1] == 1);
    FocusKeyBox();
}

bool frmMain::PreviewEvent(QObject* watched, QEvent* event)
{
    // Events of dialogs and of other windows stop at this test, as do those that come before
    // m_Activated is set. The cast relies on isWidgetType being tested first.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this || !m_Activated)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == cboKeys)
            cboKeys_GotFocus();
        // An option button passes the focus on to its row.
        else if (watched == optHotkey)
            chkCtrlAlt[0]->setFocus();
        else if (watched == optAlias)
            cboAlias->setFocus();
        return false;
    case QEvent::FocusOut:
        if (watched == cboKeys)
            cboKeys_LostFocus();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // An event travels up from the control to its parents: preview it once.
    if (event == m_PreviewedEvent && m_PreviewedWidget
        && static_cast<QWidget*>(watched) == m_PreviewedWidget->parentWidget()) {
        // Moving on to the parent lets each further step up match as well. The parent test is
        // needed beside the pointer test, since a later event can reuse the address of an earlier
        // one.
        m_PreviewedWidget = static_cast<QWidget*>(watched);
        return false;
    }
    m_PreviewedEvent = event;
    m_PreviewedWidget = static_cast<QWidget*>(watched);
    const int code = platform::ui::keyCodeFromQt(key->key());
    int shift = platform::ui::shiftState(key->modifiers());
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Alt alone never wakes the menu bar; an Alt+key that the hotkey
        // entry takes starts no menu either.
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta
            || (IsCommandRow(m_CurrentItem) && !m_AliasMode && UseContextMenuKey == 0 && UseAltKeyOldBehavior == 0
                && (shift & platform::ui::AltMask) && code != vkDelete && code != vkEnter && code != vkInsert
                && code != vkBack && code != vkEsc)) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary press and
            // not as a shortcut, so Form_KeyDown still gets to see it.
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        // Key releases do not get this bit, so in Form_KeyUp the mask describes the modifiers that
        // Qt reports as held.
        shift |= OwnModifierBit(code);
        if (Form_KeyDown(code, shift))
            return true;
        // The key box's own key-down: Right opens or closes the key list.
        if (watched == cboKeys && code == vkRight) {
            cmdAllList_Click();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease:
        // A held key sends repeated releases; counting them would flip the toggles again and
        // again.
        if (!key->isAutoRepeat())
            Form_KeyUp(code, shift);
        return false;
    default:
        return false;
    }
}

// ---- The edit toolbar -------------------------------------------------------------------

void frmMain::Toolbar2_ButtonClick(const platform::ui::Button& Button)
{
    if (Button && Button->index() == 1)
        SetHotkeyOrAlias();
    else
        DeleteLastHotkeyOrAlias();
}

void frmMain::Toolbar2_ButtonDropDown(const platform::ui::Button& Button)
{
    if (!Button || Button->index() != 1 || Button->menuCount() < 1)
        return;
    platform::ui::ButtonMenu entry = Button->menuEntry(1);
    // The row is tested first because CurrentModeCell returns an empty string without a command
    // row, and that could pass for a defined value. The entry adds to an existing value, so an
    // undefined cell turns it off.
    entry.enabled = IsCommandRow(m_CurrentItem) && CurrentModeCell().compare(UndefinedHotkey, Qt::CaseInsensitive) != 0;
    Button->setMenuEntry(1, entry);
}

void frmMain::Toolbar2_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu)
{
    Q_UNUSED(Button);
    // The key "a" marks the entry that adds; another key means removing all.
    if (ButtonMenu.key.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0)
        AddHotkeyOrAlias();
    else
        DeleteAllHotkeysOrAliases();
}

QString frmMain::CurrentModeCell() const
{
    return IsCommandRow(m_CurrentItem) ? m_CurrentItem->subItem(m_AliasMode ? SubAlias : SubUser) : QString();
}

} // namespace fennox
