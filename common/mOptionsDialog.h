#pragma once

// The options dialog's shared parts: its frame, tab strip and pages, its
// keys, and its font choice. The program's dialog is found through
// ProgramServices::OptionsDialog().

#include <QPointer>

#include <array>
#include <span>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QRect;
class QEvent;
class QObject;
class QWidget;

namespace platform::ui {
class TabStrip;
} // namespace platform::ui

// The options page shown last (from 0), so that the options dialog opens on
// it again; 0 at start.
extern int SelectedOptionsPage;

// Shows the options dialog's page of the selected tab, hides the others, and
// remembers it in SelectedOptionsPage.
void ShowSelectedOptionsPage();

// Lets the user choose the user font from the options dialog; OK enables its
// cmdApply and takes the font into memory (written when the options are applied).
void ShowOptionsFontDialog();

// Gives an options dialog its object name "frmOptions", its text tag and its
// title bar with only a close button.
void SetUpOptionsDialog(QDialog* dialog);

// A tab of an options dialog: the text id of its caption and tag, and its
// key (none when null).
struct OptionsTab {
    int textId;
    const char* key = nullptr;
};

// Makes the dialog's tab strip tbsOptions across its top, a tab for each of
// tabs, and beneath it a page picOptions for each (pages holds as many),
// pageHeight high and numbered by its "index" property.
platform::ui::TabStrip* BuildOptionsTabs(QDialog* dialog, std::span<const OptionsTab> tabs, std::span<QWidget*> pages,
                                         int pageHeight);

// The same with the five tabs of most programs, texts 1002 to 1006.
platform::ui::TabStrip* BuildOptionsTabs(QDialog* dialog, std::array<QWidget*, 5>& pages, int pageHeight);

// Names the dialog in its owner's slot, where the program's OptionsDialog()
// finds it, and lets the dialog's event filter see the events of the whole
// application, so that keys and clicks reach it from every control (the
// filter keeps to its own window through IsOptionsDialogEvent).
void RegisterOptionsDialog(QDialog* dialog, QPointer<QWidget>& slot);

// Undoes RegisterOptionsDialog; the slot is cleared only while it still
// names this dialog.
void UnregisterOptionsDialog(QDialog* dialog, QPointer<QWidget>& slot);

// Whether an event the application's filter sees belongs to the dialog's
// own window.
bool IsOptionsDialogEvent(const QDialog* dialog, QObject* watched);

// Ctrl+Tab on every page goes to the next tab, the last to the first;
// true when the event was that key.
bool OptionsTabKey(platform::ui::TabStrip* tabs, QEvent* event);

// On focus, a text box offers its whole text to be typed over.
void SelectTextOnFocus(QObject* watched, QEvent* event);

// Names a control of an options dialog and gives it its text tag (none for
// textId 0).
void NameOptionsControl(QWidget* control, const char* name, int textId);

// A control of an options dialog, named and with its text tag.
template <class T>
T* OptionsControl(QWidget* parent, const char* name, int textId = 0)
{
    auto* control = new T(parent);
    NameOptionsControl(control, name, textId);
    return control;
}

// A frame of an options page, named and with its text tag, at its place.
QGroupBox* OptionsFrame(QWidget* page, const char* name, int textId, const QRect& place);

// A check box of an options frame, named and with its text tag, one row high
// at top, width wide from the frame's left margin.
QCheckBox* OptionsCheck(QWidget* parent, const char* name, int textId, int top, int width);

// A colour swatch lblColorChange of the options, numbered by its "index"
// property, framed and painting its own background.
QLabel* OptionsSwatch(QWidget* parent, int index, const QRect& place);

// The index of the swatch an event clicks (a mouse release on a swatch of
// OptionsSwatch), or -1 when it clicks none.
int ClickedOptionsSwatch(QObject* watched, const QEvent* event);
