/*
 * A modeless search window collects a text, a column and a whole-word choice, and passes itself to
 * the linked program's FindServices, which does the searching. A change of any of the three
 * fetches a new start position and tells the services. The window is built once and only hidden by
 * Cancel, Esc or the close box. Its history goes to the settings file with each new search text,
 * its options only when UnloadSearchWindow runs. CommandListFindStep, at the end, supplies the
 * columns and the search for a list of commands arranged in categories.
 */
#include "common/frmSearchFor.h"

#include "common/MainWindowServices.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

// Index of the chosen column button, in the order of FindColumns. It lives outside the window and
// so outlasts its unloading.
int SearchColumn = 0;

namespace {

// Entries are stored under Find1 to Find20, newest first; loading and clearing go through all
// twenty keys.
constexpr int kHistorySize = 20;

QPointer<frmSearchFor> g_Search;

FindServices* Find()
{
    return LinkedProgram ? LinkedProgram->Find() : nullptr;
}

QString Section()
{
    return LinkedProgram ? LinkedProgram->ProgramSection() : QString();
}

QString HistoryKey(int n)
{
    return QStringLiteral("Find") + QString::number(n);
}

int Twx(int twips)
{
    return platform::ui::twipsToPixelsX(twips);
}
int Twy(int twips)
{
    return platform::ui::twipsToPixelsY(twips);
}

template <class W>
W* Make(QWidget* parent, const char* name, const QString& text, int lngTextId)
{
    auto* w = new W(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    // A text id of 0 or less leaves the control without a tag.
    if (lngTextId > 0)
        platform::ui::setTag(w, lngTextId);
    return w;
}

// A whole number; false for anything else.
bool ToNumber(const QString& strText, int& value)
{
    bool ok = false;
    // A failed conversion sets value to 0, which is a valid index, so callers must test the result
    // before they use the number.
    value = strText.trimmed().toInt(&ok);
    return ok;
}

} // namespace

frmSearchFor::frmSearchFor(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSearchFor"));
    platform::ui::setFixedDialog(this);
    setWindowTitle(QStringLiteral("Find"));
    platform::ui::setTag(this, 253);
    setModal(false);

    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("&Find what:"), 254);
    Label1->setGeometry(Twx(135), Twy(195), Twx(1110), Twy(255));
    cboFindWhat = new QComboBox(this);
    cboFindWhat->setObjectName(QStringLiteral("cboFindWhat"));
    cboFindWhat->setEditable(true);
    cboFindWhat->setInsertPolicy(QComboBox::NoInsert);
    cboFindWhat->setGeometry(Twx(1305), Twy(150), Twx(2655), Twy(315));
    Label1->setBuddy(cboFindWhat);

    // The program's columns; a frame of three rows, further columns beside.
    const QList<FindServices::Column> columns =
        Find() ? Find()->FindColumns() : QList<FindServices::Column>{};
    const int rows = 3;
    // Rounds up: 3 columns give (3 + 2) / 3 = 1 frame column, 4 give 2. The max keeps one frame
    // column when no program supplies any.
    const int frameColumns = std::max(1, int((columns.size() + rows - 1) / rows));
    const int optionWidth = frameColumns > 1 ? 1500 : 2655;
    Frame1 = Make<QGroupBox>(this, "Frame1", QStringLiteral("Search in:"), 255);
    // One frame column makes 135 + 2715 = 2850 twips, two make 135 + 2 * 1560 = 3255.
    Frame1->setGeometry(Twx(135), Twy(570), Twx(std::max(2790, 135 + frameColumns * (optionWidth + 60))),
                        Twy(1005));
    for (int i = 0; i < columns.size(); ++i) {
        auto* option = new QRadioButton(columns.at(i).strDefault, Frame1);
        option->setObjectName(QStringLiteral("optColumn"));
        option->setProperty("index", i);
        platform::ui::setTag(option, columns.at(i).lngTextId);
        // Buttons run downwards first: index 4 lands in the second frame column (4 / 3 = 1) and
        // second row (4 % 3 = 1), at 1695 by 510 twips.
        option->setGeometry(Twx(135 + (i / rows) * (optionWidth + 60)), Twy(255 + (i % rows) * 255),
                            Twx(optionWidth), Twy(255));
        // clicked is sent for the user's clicks but not for setChecked, which is why
        // ReadFindOptions calls optColumn_Click itself.
        connect(option, &QRadioButton::clicked, this, [this, i] { optColumn_Click(i); });
        optColumn.push_back(option);
    }
    chkWholeWord = Make<QCheckBox>(this, "chkWholeWord", QStringLiteral("Match whole word &only"), 258);
    chkWholeWord->setGeometry(Twx(135), Twy(1650), Twx(3000), Twy(255));

    const int right = Frame1->geometry().right() + Twx(120);
    // The buttons stand at 4095 twips unless a wide frame pushes them to the right; the window's
    // width below follows from them.
    const int buttonX = std::max(Twx(4095), right);
    cmdFindNext = Make<QPushButton>(this, "cmdFindNext", QStringLiteral("Find &Next"), 252);
    cmdFindNext->setGeometry(buttonX, Twy(150), Twx(1440), Twy(345));
    cmdFindNext->setDefault(true);
    cmdCancel = Make<QPushButton>(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    cmdCancel->setGeometry(buttonX, Twy(570), Twx(1440), Twy(345));
    cmdCancel->setAutoDefault(false);
    cmdClearList = Make<QPushButton>(this, "cmdClearList", QStringLiteral("Clear List"), 109);
    cmdClearList->setGeometry(buttonX, Twy(990), Twx(1440), Twy(345));
    cmdClearList->setAutoDefault(false);
    // The outer 5700 by 2220 twips less the dialog border and caption.
    setFixedSize(std::max(Twx(5610), buttonX + Twx(1440) + Twx(135)), Twy(2010));

    connect(cboFindWhat, &QComboBox::editTextChanged, this, [this] { cboFindWhat_Change(); });
    connect(chkWholeWord, &QCheckBox::clicked, this, [this] { chkWholeWord_Click(); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { cmdFindNext_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdClearList, &QPushButton::clicked, this, [this] { cmdClearList_Click(); });

    // Runs after all controls and connections are in place, because filling the combo box already
    // sets off cboFindWhat_Change, which uses cmdFindNext.
    Form_Load();
}

void frmSearchFor::Form_Load()
{
    ApplyLanguageToForm(this);
    CenterForm(this);
    cmdClearList->setEnabled(false);

    cProfile& profile = ProgramProfile();
    for (int n = 1; n <= kHistorySize; ++n) {
        // DataNotFoundString tells a missing entry from a stored one. A gap in the numbering is
        // skipped and does not end the loading.
        const QString text = profile.ReadValue(Section(), HistoryKey(n), DataNotFoundString, SuiteSettingsFile, 4096);
        if (text != DataNotFoundString)
            cboFindWhat->addItem(text);
    }
    // Qt selects the first entry added to an empty combo box, so its text is taken out again here.
    // With no history the text was empty already and no signal comes, hence the direct call that
    // follows.
    cboFindWhat->setEditText(QString());
    cboFindWhat_Change();
    ReadFindOptions();
}

void frmSearchFor::ReadFindOptions()
{
    // Three fields: history index, column, whole word. "2,1,0" picks the third entry and the
    // second column with whole word off. Each field is checked by itself, so a bad or missing one
    // leaves the others in force. The history must be loaded before, since the index is tested
    // against its length.
    const QStringList parts =
        ProgramProfile()
            .ReadValue(Section(), QStringLiteral("FindOptions"), QStringLiteral("0,0,0"), SuiteSettingsFile, 4096)
            .split(QLatin1Char(','));
    int value = 0;
    if (parts.size() > 0 && ToNumber(parts.at(0), value) && value >= -1 && value < cboFindWhat->count()) {
        cboFindWhat->setCurrentIndex(value);
        // Selecting an entry is a change of the text, even to the same text.
        if (value == -1)
            cboFindWhat->setEditText(QString());
        cboFindWhat_Change();
    }
    if (parts.size() > 1 && ToNumber(parts.at(1), value) && value >= 0 && value < optColumn.size()) {
        optColumn.at(value)->setChecked(true);
        optColumn_Click(value);
    }
    if (parts.size() > 2 && ToNumber(parts.at(2), value) && value >= 0 && value <= 1)
        platform::ui::setCheckValue(chkWholeWord, value);
}

void frmSearchFor::SaveFindOptions()
{
    // Typing does not move the combo box's current index, so the entry's text is compared with the
    // box: after picking entry 2 and typing something else, -1 is stored.
    int index = cboFindWhat->currentIndex();
    // A typed text that no entry holds leaves no entry selected.
    if (index >= 0 && cboFindWhat->itemText(index) != cboFindWhat->currentText())
        index = -1;
    const QString value = QString::number(index) + QLatin1Char(',') + QString::number(SearchColumn) +
                          QLatin1Char(',') + QString::number(WholeWord());
    (void)ProgramProfile().WriteValue(Section(), QStringLiteral("FindOptions"), value, SuiteSettingsFile);
}

QString frmSearchFor::SearchText() const
{
    return cboFindWhat->currentText();
}

int frmSearchFor::WholeWord() const
{
    // Anything but a plain check counts as 0, so the stored value stays in the range
    // ReadFindOptions accepts.
    return platform::ui::checkValue(chkWholeWord) == 1 ? 1 : 0;
}

void frmSearchFor::FindNextString()
{
    if (FindServices* find = Find())
        find->FindNextString(*this);
}

void frmSearchFor::PreSelectText()
{
    if (QLineEdit* edit = cboFindWhat->lineEdit())
        edit->selectAll();
}

void frmSearchFor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cboFindWhat->setFocus();
    // Form_Load and clearing leave this button off; it comes on when the window is shown with a
    // history to clear.
    if (cboFindWhat->count() > 0)
        cmdClearList->setEnabled(true);
}

void frmSearchFor::cboFindWhat_Change()
{
    const bool any = !cboFindWhat->currentText().isEmpty();
    cmdFindNext->setEnabled(any);
    FindServices* find = Find();
    if (find) {
        // The main window's menu item follows the same rule as the button: no text, no search.
        if (QAction* item = find->FindNextMenuItem())
            item->setEnabled(any);
    }
    // A search for the new text must not go on from the last hit of the old one. Without a linked
    // program the position is 0.
    mlngSearchStartPosition = find ? find->FindStartPosition() : 0;
    if (find)
        find->SearchOptionsChanged();
}

void frmSearchFor::chkWholeWord_Click()
{
    mlngSearchStartPosition = Find() ? Find()->FindStartPosition() : 0;
    if (FindServices* find = Find())
        find->SearchOptionsChanged();
}

void frmSearchFor::optColumn_Click(int Index)
{
    mlngSearchStartPosition = Find() ? Find()->FindStartPosition() : 0;
    // Set before the services are told, so that they already find the new column when they react.
    SearchColumn = Index;
    if (FindServices* find = Find())
        find->SearchOptionsChanged();
}

void frmSearchFor::cmdFindNext_Click()
{
    FindNextString();
    const QString text = cboFindWhat->currentText();
    // MatchFixedString ignores case, so searching for "copy" adds nothing when "Copy" is listed.
    // The text cannot be empty here, as the button is disabled then.
    if (cboFindWhat->findText(text, Qt::MatchFixedString) < 0) {
        // The oldest entry makes room, so the list never outgrows the keys that Form_Load reads.
        if (cboFindWhat->count() >= kHistorySize)
            cboFindWhat->removeItem(cboFindWhat->count() - 1);
        // Without the blocker, the insertion and the text change would run cboFindWhat_Change and
        // throw away the position the search has just reached.
        const QSignalBlocker quiet(cboFindWhat);
        cboFindWhat->insertItem(0, text);
        // The new entry keeps the typed text in the box.
        cboFindWhat->setEditText(text);
        SaveHistory();
    }
    PreSelectText();
}

void frmSearchFor::SaveHistory()
{
    cProfile& profile = ProgramProfile();
    // All entries are written again because an insertion at the top moves each one to the next
    // key. No key is left over, since the list shrinks for good only in cmdClearList_Click, which
    // deletes them.
    for (int n = 1; n <= cboFindWhat->count(); ++n)
        (void)profile.WriteValue(Section(), HistoryKey(n), cboFindWhat->itemText(n - 1), SuiteSettingsFile);
}

void frmSearchFor::cmdClearList_Click()
{
    using namespace platform::ui;
    const QString title = LinkedProgramTitle();
    if (msgBox(GetResourceString(3009), Buttons::YesNo, MessageIcon::Question, 1, title) != Answer::Yes)
        return;
    cProfile& profile = ProgramProfile();
    // Goes through all twenty keys, whatever number of entries the box holds.
    for (int n = 1; n <= kHistorySize; ++n)
        (void)profile.DeleteValue(Section(), HistoryKey(n), SuiteSettingsFile);
    cboFindWhat->clear();
    cboFindWhat->setEditText(QString());
    cboFindWhat_Change();
    cmdFindNext->setEnabled(false);
    cmdClearList->setEnabled(false);
}

void frmSearchFor::cmdCancel_Click()
{
    hide();
    // Gives the keyboard back to the program's list, if it names one, so the user can go on from
    // the hit.
    if (FindServices* find = Find())
        if (QWidget* list = find->FindFocusList())
            list->setFocus();
}

void frmSearchFor::reject()
{
    cmdCancel_Click();
}

void frmSearchFor::closeEvent(QCloseEvent* event)
{
    // The close box hides the window; it stays loaded for the run.
    event->ignore();
    cmdCancel_Click();
}

QList<FindServices::Column> CommandListFindStep::FindColumns() const
{
    // The order matters: the position in this list becomes SearchColumn and reaches FindString as
    // 0, 1 or 2.
    return {{3241, QStringLiteral("&Description")}, {3242, QStringLiteral("Co&mmand")}, {3243, QStringLiteral("&Code")}};
}

void CommandListFindStep::FindNextString(frmSearchFor& frm)
{
    // The button's state stands for "there is a text to find", so a call that does not come from
    // the button is turned down as well.
    if (!frm.cmdFindNext->isEnabled()) {
        platform::ui::beep();
        return;
    }
    const QString text = frm.SearchText();
    for (int pass = 0; pass < 2; ++pass) {
        // The result is both the answer and the place where the next search starts. With 10 lines,
        // 11 is still a hit, on the last line; 12 or more means nothing was found.
        frm.mlngSearchStartPosition = FindString(text, frm.mlngSearchStartPosition, SearchColumn, frm.WholeWord());
        // A hit on the last line gives LinesCount + 1.
        if (frm.mlngSearchStartPosition <= LinesCount() + 1)
            return;
        // The second pass starts from the top of the widened list. After a failed search the 0
        // stays, so the next Find Next begins at the top again.
        frm.mlngSearchStartPosition = 0;
        // Widen once to all categories; with no category row selected there is nothing to widen.
        if (pass == 1 || ShownCategories() != CategoryShown::One)
            break;
        ShowAllCategory();
    }
    const QString title = LinkedProgramTitle();
    platform::ui::msgBox(GetResourceString(259) + QStringLiteral(" \"") + text + QLatin1Char('"'),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1, title);
}

frmSearchFor& SearchWindow()
{
    // Built hidden, with the main window as parent, which destroys it if it is still loaded then;
    // the QPointer turns null in that case.
    if (!g_Search)
        g_Search = new frmSearchFor(LinkedProgram ? LinkedProgram->MainWindow() : nullptr);
    return *g_Search;
}

void ShowSearchWindow()
{
    frmSearchFor& frm = SearchWindow();
    // Each opening searches from the top, even when the window was only hidden or is still open.
    frm.mlngSearchStartPosition = 0;
    frm.PreSelectText();
    frm.show();
    // show() changes nothing for a window that is already visible, so it is brought to the front
    // and activated explicitly.
    frm.raise();
    frm.activateWindow();
}

void UnloadSearchWindow()
{
    if (!g_Search)
        return;
    // The options are read from the controls, so they must be saved before the window is deleted.
    // If it was never loaded, the stored options stay as they are.
    g_Search->SaveFindOptions();
    delete g_Search.data();
    g_Search = nullptr;
}
