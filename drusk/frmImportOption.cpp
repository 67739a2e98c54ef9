/*
 * Asks which command items an import should cover and reports OK through a callback.
 * SetIntialValues must run before each showing, since the constructor gives the controls only text
 * ids. The radio buttons hold the answer, which the callback's owner reads from the dialog.
 */
#include "drusk/frmImportOption.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QPushButton>
#include <QRadioButton>

using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace drusk {

namespace {

void PlaceTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

} // namespace

frmImportOption::frmImportOption(std::function<void()> onOK, QWidget* owner) : QDialog(owner), m_OnOK(std::move(onOK))
{
    setObjectName(QStringLiteral("frmImportOption"));
    platform::ui::setFixedDialog(this);
    setModal(true);
    setFixedSize(twipsToPixelsX(7200), twipsToPixelsY(1800));

    optImportAll = new QRadioButton(this);
    optImportAll->setObjectName(QStringLiteral("optImportAll"));
    platform::ui::setTag(optImportAll, 3342);
    PlaceTwips(optImportAll, 240, 180, 6720, 300);
    optImportSelectedMenu = new QRadioButton(this);
    optImportSelectedMenu->setObjectName(QStringLiteral("optImportSelectedMenu"));
    platform::ui::setTag(optImportSelectedMenu, 3343);
    PlaceTwips(optImportSelectedMenu, 240, 540, 6720, 300);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::setTag(cmdOK, 1008);
    PlaceTwips(cmdOK, 4440, 1140, 1200, 375);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    platform::ui::setTag(cmdCancel, 1009);
    PlaceTwips(cmdCancel, 5760, 1140, 1200, 375);
    cmdCancel->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Set only here, so a dialog that was merely hidden keeps the user's last choice.
    optImportAll->setChecked(true);
}

void frmImportOption::SetIntialValues(const QString& strMenuName)
{
    // The tags still hold the ids, so "%s" is there again at every opening.
    ApplyLanguageToForm(this);
    CenterForm(this);
    setWindowTitle(LinkedProgramTitle());
    // Must follow ApplyLanguageToForm, which puts the text with its placeholder back; a second
    // name would otherwise find nothing to replace.
    optImportSelectedMenu->setText(InsertText(optImportSelectedMenu->text(), strMenuName));
}

void frmImportOption::cmdOK_Click()
{
    // The dialog does not close itself here; that is left to the callback.
    if (m_OnOK)
        m_OnOK();
}

void frmImportOption::cmdCancel_Click()
{
    done(QDialog::Rejected);
    // Deletion waits for the event loop, because the button's click handler is still running
    // inside this object. Pointers to the dialog must allow for its disappearance.
    deleteLater();
}

void frmImportOption::reject()
{
    // Esc and the close box so delete the dialog just as Cancel does.
    cmdCancel_Click();
}

} // namespace drusk
