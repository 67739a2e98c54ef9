/*
 * Builds and runs a modal dialog that collects two settings file paths, each from a recent list,
 * typing or a file dialog. AskIniFilePair drives one whole use: it constructs the form, puts in
 * the starting texts and the check, shows it, and copies the result out before deleting it. Every
 * change of text passes through UpdateOKButton, and OK ends the dialog only when CheckPair, if
 * set, accepts the trimmed pair. The export flag is static and so is shared by all instances.
 */
#include "tamrel/shared/frmSelectIniFile.h"

#include "common/cCommonDialog.h"
#include "common/cRecentFiles.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace tamrel {

bool frmSelectIniFile::mblnExport = false;

namespace {

// The box must be editable: Browse and SelectField use lineEdit() without a test, and it is null
// for a box that is not.
QComboBox* MakePathBox(QWidget* parent, const char* name)
{
    auto* box = platform::ui::makeControl<QComboBox>(parent, name);
    box->setEditable(true);
    // A chosen or typed path is the box's text only, never a new list line.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int lngTextId)
{
    auto* button = platform::ui::makeControl<QPushButton>(parent, name);
    button->setText(text);
    // An id of 0 means no text id, as for the ">>" buttons, which stay untagged.
    if (lngTextId > 0)
        platform::ui::setTag(button, lngTextId);
    // With auto-default off, Enter goes to the dialog's default button, cmdOK, even while another
    // button has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmSelectIniFile::frmSelectIniFile(const QStringList& recentPairs, const QPixmap& wincmdIcon,
                                   const QPixmap& wcxftpIcon, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectIniFile"));
    // Fixed, no minimise or maximise box; owned, so not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Sizes and positions are in twips; at 15 twips per pixel the form is 420 by 134 pixels.
    setFixedSize(twipsToPixelsX(6300), twipsToPixelsY(2010));

    Picture1 = platform::ui::makeControl<QLabel>(this, "Picture1");
    Picture1->setPixmap(wincmdIcon);
    platform::ui::placeTwips(Picture1, 120, 150, 240, 240);
    Picture2 = platform::ui::makeControl<QLabel>(this, "Picture2");
    Picture2->setPixmap(wcxftpIcon);
    platform::ui::placeTwips(Picture2, 120, 690, 240, 240);
    for (QLabel* picture : {Picture1, Picture2})
        picture->adjustSize(); // self-sizing, borderless

    lblWincmd = platform::ui::makeControl<QLabel>(this, "lblWincmd");
    lblWincmd->setText(QStringLiteral("&Wincmd.ini"));
    platform::ui::placeTwips(lblWincmd, 450, 180, 1050, 255);
    lblWcxftp = platform::ui::makeControl<QLabel>(this, "lblWcxftp");
    lblWcxftp->setText(QStringLiteral("W&cx_ftp.ini"));
    platform::ui::placeTwips(lblWcxftp, 450, 720, 1050, 255);

    cboWincmd = MakePathBox(this, "cboWincmd");
    platform::ui::placeTwips(cboWincmd, 1530, 120, 4185, 315);
    cboWcxftp = MakePathBox(this, "cboWcxftp");
    platform::ui::placeTwips(cboWcxftp, 1530, 660, 4185, 315);
    // The "&" in a label works as a shortcut only through its buddy: Alt+W goes to the main file's
    // box and Alt+C to the FTP one.
    lblWincmd->setBuddy(cboWincmd);
    lblWcxftp->setBuddy(cboWcxftp);

    cmdBrowseForWincmdFile = MakeButton(this, "cmdBrowseForWincmdFile", QStringLiteral(">>"), 0);
    platform::ui::placeTwips(cmdBrowseForWincmdFile, 5760, 120, 420, 315);
    cmdBrowseForWcxftpFile = MakeButton(this, "cmdBrowseForWcxftpFile", QStringLiteral(">>"), 0);
    platform::ui::placeTwips(cmdBrowseForWcxftpFile, 5760, 660, 420, 315);

    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), 1008);
    platform::ui::placeTwips(cmdOK, 3540, 1440, 1215, 375);
    cmdOK->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    platform::ui::placeTwips(cmdCancel, 4965, 1440, 1215, 375);

    // Typing, choosing a line and assignments all change the text.
    connect(cboWincmd, &QComboBox::editTextChanged, this, [this] { UpdateOKButton(); });
    connect(cboWcxftp, &QComboBox::editTextChanged, this, [this] { UpdateOKButton(); });
    connect(cmdBrowseForWincmdFile, &QPushButton::clicked, this, [this] { cmdBrowseForWincmdFile_Click(); });
    connect(cmdBrowseForWcxftpFile, &QPushButton::clicked, this, [this] { cmdBrowseForWcxftpFile_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Loading comes last because it fills and clears the boxes and sets the state of cmdOK, all of
    // which must exist by then.
    Form_Load(recentPairs);
}

frmSelectIniFile::~frmSelectIniFile() = default;

void frmSelectIniFile::Form_Load(const QStringList& recentPairs)
{
    mblnOKPressed = false;
    CenterForm(this);
    ApplyLanguageToForm(this);
    for (const QString& entry : recentPairs) {
        // An entry without the separator is a single path for the main list. The lists can then
        // differ in length, so equal row numbers do not mark a pair. The test for an empty
        // separator keeps such a text out of split.
        if (RecentFilesSeparator.isEmpty() || !entry.contains(RecentFilesSeparator, Qt::CaseInsensitive)) {
            cboWincmd->addItem(entry);
            continue;
        }
        // The entry contains the separator, and empty parts are kept, so at least two parts exist
        // and at(1) is valid even when nothing follows the separator. Parts after the second are
        // ignored.
        const QStringList parts = entry.split(RecentFilesSeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
        cboWincmd->addItem(parts.at(0));
        cboWcxftp->addItem(parts.at(1));
    }
    // Filling the lists must not put a line into either box.
    cboWincmd->setEditText(QString());
    cboWcxftp->setEditText(QString());
    // Called directly because clearing a box that is already empty emits no signal, which would
    // leave cmdOK enabled with both lists empty.
    UpdateOKButton();
}

// One filled field is enough, so CheckPair has to cope with an empty path.
void frmSelectIniFile::UpdateOKButton()
{
    cmdOK->setEnabled(!cboWincmd->currentText().isEmpty() || !cboWcxftp->currentText().isEmpty());
}

void frmSelectIniFile::Browse(QComboBox* box, int lngFilter)
{
    // The dialog object is shared by the program, so its result is read right after the call. A
    // cancel leaves the box as it was.
    cCommonDialog& dialog = ProgramCommonDialog();
    // No start folder: the open dialog starts where the last file was chosen.
    dialog.ShowOpenDialog(this, QString(), GetFileNameFromPath(box->currentText()), lngFilter, windowTitle(),
                          !mblnExport);
    if (!dialog.Success)
        return;
    box->setEditText(dialog.FileName);
    // The cursor goes to the end so that the file name of a long path is in view.
    box->lineEdit()->setCursorPosition(int(dialog.FileName.size()));
}

void frmSelectIniFile::cmdBrowseForWincmdFile_Click()
{
    Browse(cboWincmd, 1);
}

void frmSelectIniFile::cmdBrowseForWcxftpFile_Click()
{
    Browse(cboWcxftp, 2);
}

void frmSelectIniFile::cmdOK_Click()
{
    // The trimmed texts are written back because AskIniFilePair later reads the result from the
    // boxes.
    cboWincmd->setEditText(cboWincmd->currentText().trimmed());
    cboWcxftp->setEditText(cboWcxftp->currentText().trimmed());
    if (CheckPair) {
        if (const platform::Result<> usable = CheckPair(cboWincmd->currentText(), cboWcxftp->currentText()); !usable) {
            platform::ui::msgBox(usable.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
            // The field of the file refused, to be typed over.
            const auto named = [&](const QComboBox* box) {
                // Every string contains the empty one, so without the first test an empty box
                // would count as named.
                return !box->currentText().isEmpty() && usable.error().contains(box->currentText(), Qt::CaseInsensitive);
            };
            // The FTP field is chosen only when the message names it alone; if it names both or
            // neither, the main field is selected.
            SelectField(named(cboWcxftp) && !named(cboWincmd) ? cboWcxftp : cboWincmd);
            return;
        }
    }
    mblnOKPressed = true;
    done(QDialog::Accepted);
}

void frmSelectIniFile::SelectField(QComboBox* box)
{
    box->setFocus();
    box->lineEdit()->selectAll();
}

// AskIniFilePair sets the texts before showing the form, so the selection made here covers the
// starting path.
void frmSelectIniFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SelectField(cboWincmd);
}

void frmSelectIniFile::cmdCancel_Click()
{
    mblnOKPressed = false;
    done(QDialog::Rejected);
}

// Esc arrives here. cmdCancel_Click ends with done() and not reject(), which would call this
// override again without end.
void frmSelectIniFile::reject()
{
    cmdCancel_Click();
}

void frmSelectIniFile::closeEvent(QCloseEvent* event)
{
    // The close box: a cancel.
    mblnOKPressed = false;
    done(QDialog::Rejected);
    event->accept();
}

QStringList RecentPairs(const cRecentFiles& recent)
{
    QStringList pairs;
    // Positions run from 1 to Max() inclusive. Unused ones are skipped, so the result can be
    // shorter than Max().
    for (int i = 1; i <= recent.Max(); ++i) {
        const QString entry = recent.ListItems(i);
        if (!IsDataNotFound(entry) && !entry.isEmpty())
            pairs << entry;
    }
    return pairs;
}

IniFilePair AskIniFilePair(QWidget* owner, const QStringList& recentPairs, const QPixmap& wincmdIcon,
                           const QPixmap& wcxftpIcon, const QString& strWincmd, const QString& strWcxftp,
                           int lngCaptionId, std::optional<bool> blnExport, frmSelectIniFile::PairCheck check)
{
    // The form is a child of owner and would be destroyed with it during the modal loop. QPointer
    // then turns null, and the untouched pair reports a cancel.
    QPointer<frmSelectIniFile> frm = new frmSelectIniFile(recentPairs, wincmdIcon, wcxftpIcon, owner);
    // The starting texts must follow construction, since Form_Load empties both boxes.
    frm->cboWincmd->setEditText(strWincmd);
    frm->cboWcxftp->setEditText(strWcxftp);
    frm->CheckPair = std::move(check);
    // Without a value the flag keeps what an earlier use set, and Browse goes by that.
    if (blnExport)
        frmSelectIniFile::mblnExport = *blnExport;
    frm->setWindowTitle(GetResourceString(lngCaptionId));
    platform::ui::showModal(frm);
    IniFilePair pair;
    if (frm) {
        // After a cancel both paths stay empty, even if starting paths were given, so callers must
        // test blnOK first.
        pair.blnOK = frm->mblnOKPressed;
        if (pair.blnOK) {
            pair.strWincmd = frm->cboWincmd->currentText();
            pair.strWcxftp = frm->cboWcxftp->currentText();
        }
        delete frm.data();
    }
    return pair;
}

} // namespace tamrel
