/*
 * Shows the keys in a wrapped list in a small tool window and passes the chosen row to the main
 * window's key box. A click, Space and Enter all go through List1_Click, which acts only while
 * m_AcceptClick is set; other keys clear that flag. Choosing, Esc and a lost focus end in
 * CloseKeysList, which gives the focus back and hides the window without destroying it. The size
 * is read from the settings in twips at each showing and written back by Form_Unload.
 */
#include "fennox/frmKeysList.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "fennox/Module1.h"
#include "fennox/frmMain.h"
#include "platform/ui/screen.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>

#include <cmath>

namespace fennox {

namespace {

constexpr int kRoom = 4096;

// A stored text that is no number, zero or negative gives the fallback, so a bad setting cannot
// shrink the list to nothing.
double StoredTwips(const QString& key, const QString& fallback)
{
    const QString text = ProgramProfile().ReadValue(ProgramSectionName, key, fallback, SuiteSettingsFile, kRoom);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value > 0 ? value : fallback.toDouble();
}

} // namespace

frmKeysList::frmKeysList(frmMain* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_Owner(owner)
{
    setObjectName(QStringLiteral("frmKeysList"));
    setModal(false);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // Columns side by side, the keys running down each.
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setResizeMode(QListView::Adjust);
    List1->move(platform::ui::twipsToPixelsX(45), platform::ui::twipsToPixelsY(45));
    List1->raise();
    List1->installEventFilter(this);
    installEventFilter(this);
    // The order matters: List1_MouseUp sets the flag again that an arrow key may have cleared, and
    // without it List1_Click would ignore the mouse.
    connect(List1, &QListWidget::itemClicked, this, [this] {
        List1_MouseUp();
        List1_Click();
    });
    Form_Activate();
}

void frmKeysList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// At 15 twips to the pixel the default width of 4400 makes a list 293 pixels wide, and the window
// adds 12 for the margins. The constructor calls this too, before the window shows, so the focus
// moves only when it is visible.
void frmKeysList::Form_Activate()
{
    const int width = platform::ui::twipsToPixelsX(StoredTwips(QStringLiteral("KeysListWidth"), QStringLiteral("4400")));
    const int height = platform::ui::twipsToPixelsY(StoredTwips(QStringLiteral("KeysListHeight"), QStringLiteral("3400")));
    List1->resize(width, height);
    setFixedSize(width + platform::ui::twipsToPixelsX(180), height + platform::ui::twipsToPixelsY(180));
    if (isVisible())
        List1->setFocus();
}

bool frmKeysList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List1 && event->type() == QEvent::FocusOut && isVisible())
        List1_LostFocus();
    // Keys may arrive at the list or at the window itself, so both are watched. Returning true
    // keeps Space, Enter and Esc from being handled a second time by the list or by QDialog.
    if ((watched == List1 || watched == this) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(platform::ui::keyCodeFromQt(key->key())))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool frmKeysList::Form_KeyDown(int KeyCode)
{
    switch (KeyCode) {
    case 32:
    case 13:
        m_AcceptClick = true;
        List1_Click();
        return true;
    case 27:
        CloseKeysList();
        return true;
    default:
        // The list's own navigation moves the selection without choosing.
        m_AcceptClick = false;
        return false;
    }
}

void frmKeysList::List1_Click()
{
    if (mblnSkipListClick || !m_AcceptClick)
        return;
    m_Owner->cboKeys->setCurrentIndex(List1->currentRow());
    m_Owner->cboKeys_Click();
    CloseKeysList();
}

void frmKeysList::List1_MouseUp()
{
    m_AcceptClick = true;
}

void frmKeysList::List1_LostFocus()
{
    CloseKeysList();
}

void frmKeysList::CloseKeysList()
{
    m_Owner->cboKeys->setFocus();
    hide();
}

// Sends QDialog's own way of dismissing the window through the same closing path, so the focus
// still returns to the key box.
void frmKeysList::reject()
{
    CloseKeysList();
}

// The height is written even when the width was refused. Nothing is flushed here; the main
// window's Form_Unload does that after its own writes.
platform::Result<> frmKeysList::Form_Unload()
{
    cProfile& profile = ProgramProfile();
    const auto twips = [](double value) { return QString::number(static_cast<qint64>(std::trunc(value))); };
    platform::FirstFailure stored;
    stored.keep(profile.WriteValue(ProgramSectionName, QStringLiteral("KeysListWidth"),
                                   twips(platform::ui::pixelsToTwipsX(List1->width())), SuiteSettingsFile));
    stored.keep(profile.WriteValue(ProgramSectionName, QStringLiteral("KeysListHeight"),
                                   twips(platform::ui::pixelsToTwipsY(List1->height())), SuiteSettingsFile));
    return stored.result();
}

} // namespace fennox
