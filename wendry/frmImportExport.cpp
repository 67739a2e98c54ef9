/*
 * Asks for a second pair of files and copies the checked sections to it or from it, in the
 * direction fixed by mblnFormIsExport at construction. Form_Load has to run before the dialog is
 * shown, as it prepares the tree, restores the checks and sets m_list. cmdOK_Click then gets the
 * pair and hands over to CopyCheckedSections. From there ExportSections writes to disk through the
 * program's profile, one section at a time, while ImportSections changes the history list and
 * enables Save. FileOf decides which file of the pair a section belongs to.
 */
#include "wendry/frmImportExport.h"

#include "common/cProfile.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "wendry/HistoryList.h"
#include "wendry/SectionChecks.h"
#include "wendry/cSectionsData.h"
#include "wendry/frmMain.h"
#include "wendry/mModule1.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

using platform::ui::Node;

namespace wendry {

namespace {

// The same fact is held by number in cSectionsData::InFtpFile, where OldConnections is slot 18;
// the two have to agree.
bool IsFtpSection(const QString& section)
{
    return section.compare(QLatin1String("OldConnections"), Qt::CaseInsensitive) == 0;
}

// The file of the pair a section lives in.
QString FileOf(const QString& section, const QString& wincmd, const QString& wcxftp)
{
    return IsFtpSection(section) ? wcxftp : wincmd;
}

void Tell(const QString& text, platform::ui::MessageIcon icon)
{
    platform::ui::msgBox(text, platform::ui::Buttons::OK, icon);
}

// The files of the pair that the sections would be imported from and that
// are not there, each named once (an empty path by the file's own name).
QStringList MissingFiles(const QStringList& sections, const QString& strWincmd, const QString& strWcxftp)
{
    // Several sections share a file, so names are collected without repeats. With Selection,
    // Searches and OldConnections checked, an absent first path and an empty second one, the
    // result has two entries: the first path once, and "Wcx_ftp.ini".
    QStringList missing;
    for (const QString& section : sections) {
        const QString file = FileOf(section, strWincmd, strWcxftp);
        if (!file.isEmpty() && FileExists(file))
            continue;
        const QString name = file.isEmpty() ? (IsFtpSection(section) ? QStringLiteral("Wcx_ftp.ini")
                                                                     : QStringLiteral("Wincmd.ini"))
                                            : file;
        // Case is ignored because Windows paths that differ only in case name the same file.
        if (!missing.contains(name, Qt::CaseInsensitive))
            missing << name;
    }
    return missing;
}

// Puts the whole list into one message, one line for each file, so the user has a single box to
// close.
void TellMissing(const QStringList& missing)
{
    QStringList lines;
    for (const QString& file : missing)
        lines << GetResourceString(3021) + QLatin1Char(' ') + file;
    Tell(lines.join(QStringLiteral("\r\n")), platform::ui::MessageIcon::Exclamation);
}

} // namespace

frmImportExport::frmImportExport(frmMain& owner, bool blnFormIsExport)
    : QDialog(&owner), mblnFormIsExport(blnFormIsExport), m_main(owner)
{
    setObjectName(QStringLiteral("frmImportExport"));
    // Fixed border, no minimise or maximise box, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = platform::ui::makeControl<QLabel>(this, "Label1");
    TreeView1 = platform::ui::makeControl<platform::ui::TreeView>(this, "TreeView1");
    cmdOK = platform::ui::makeControl<QPushButton>(this, "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = platform::ui::makeControl<QPushButton>(this, "cmdCancel");
    cmdCancel->setAutoDefault(false);

    platform::ui::placeTwips(Label1, 120, 120, 4455, 255);
    platform::ui::placeTwips(TreeView1, 120, 420, 4455, 4620);
    platform::ui::placeTwips(cmdOK, 1980, 5160, 1215, 375);
    platform::ui::placeTwips(cmdCancel, 3360, 5160, 1215, 375);
    // The height is the buttons' bottom edge plus 135 twips: 5160 + 375 + 135 = 5670. It has to be
    // worked out again when a row is moved.
    setFixedSize(platform::ui::twipsToPixelsX(4695), platform::ui::twipsToPixelsY(5670));

    connect(TreeView1, &platform::ui::TreeView::nodeCheck, this, &frmImportExport::TreeView1_NodeCheck);
    connect(cmdOK, &QPushButton::clicked, this, &frmImportExport::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImportExport::cmdCancel_Click);
}

frmImportExport::~frmImportExport() = default;

void frmImportExport::Form_Load()
{
    // 1. to 3.
    ApplyLanguageToForm(this);
    CenterForm(this);
    (void)SectionChecks::Prepare(*TreeView1, m_main);
    // 4.
    setWindowTitle(GetResourceString(mblnFormIsExport ? 1604 : 1603));
    Label1->setText(GetResourceString(mblnFormIsExport ? 1602 : 1601));
    cmdOK->setText(GetResourceString(mblnFormIsExport ? 112 : 113));
    // Each direction has its own key, so the checks of an export do not overwrite those of an
    // import.
    RestoreCheckedSections(mblnFormIsExport ? QStringLiteral("ExportSelection") : QStringLiteral("ImportSelection"),
                           *TreeView1);
    cmdCancel->setText(GetResourceString(1009));
    // 5.
    m_list = m_main.HistoryList1;
    // Needed after the restore: with no section checked, OK has to start disabled.
    SetOKButtonState();
    // Sections with nothing to export look grey; they can still be checked.
    if (mblnFormIsExport && m_list) {
        // The disabled text colour of the palette is used, so the grey fits the user's colour
        // scheme. A negative start from GetStartEnd marks a section without entries.
        const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
        if (const Node root = TreeView1->node(1))
            for (const Node& section : root->childNodes())
                if (m_list->ListView2().GetStartEnd(section->key()).first < 0)
                    section->setForeColor(grey);
    }
}

void frmImportExport::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    TreeView1->setFocus();
}

void frmImportExport::TreeView1_NodeCheck(const Node& node)
{
    // The rule runs first, so that the button state is taken from the checks it leaves behind.
    SectionChecks::ApplyCheckRule(*TreeView1, node);
    SetOKButtonState();
}

void frmImportExport::SetOKButtonState()
{
    cmdOK->setEnabled(!SectionChecks::CheckedSections(*TreeView1).isEmpty());
}

void frmImportExport::cmdOK_Click()
{
    // The list can be gone although the dialog is open; the QPointer is then null and nothing is
    // asked or copied.
    if (!m_list || !cmdOK->isEnabled())
        return;
    // 1. to 3. A cancelled pair keeps this dialog open with its checks.
    const tamrel::IniFilePair pair = tamrel::AskIniFilePair(
        this, tamrel::RecentPairs(*m_main.RecentFiles()), m_main.ilsTreeIcons->picture(QStringLiteral("root")),
        m_main.ilsTreeIcons->picture(QStringLiteral("ftp")), m_main.mstrImportExportWincmd,
        m_main.mstrImportExportWcxftp, mblnFormIsExport ? 1604 : 1603, mblnFormIsExport);
    if (!pair.blnOK)
        return;
    // A mistyped path is named, this dialog stays open with its checks, and
    // the pair is not offered again: only a pair that worked is.
    if (!mblnFormIsExport) {
        // Only import needs files that exist. Export goes on without this test, and ExportSections
        // deals with an empty path itself.
        if (const QStringList missing =
                MissingFiles(SectionChecks::CheckedSections(*TreeView1), pair.strWincmd, pair.strWcxftp);
            !missing.isEmpty()) {
            TellMissing(missing);
            return;
        }
    }
    // Stored only now, after the cancel and missing-file exits, so the next call of the pair
    // dialog starts from the last accepted pair.
    m_main.mstrImportExportWincmd = pair.strWincmd;
    m_main.mstrImportExportWcxftp = pair.strWcxftp;
    // 4. to 7.
    hide();
    m_main.ShowProgressBar(GetResourceString(mblnFormIsExport ? 3253 : 3252), 500);
    SaveCheckedSections(mblnFormIsExport ? QStringLiteral("ExportSelection") : QStringLiteral("ImportSelection"),
                        *TreeView1);
    // Has to come before m_list is cleared, since both directions work through it. The tree can
    // still be read because hide() leaves its nodes and checks in place.
    CopyCheckedSections(pair.strWincmd, pair.strWcxftp);
    m_main.HideProgressBar();
    m_list = nullptr;
    accept();
}

void frmImportExport::cmdCancel_Click()
{
    m_list = nullptr;
    reject();
}

void frmImportExport::CopyCheckedSections(const QString& strWincmd, const QString& strWcxftp)
{
    // The checks are read once here, so export and import work on a fixed list of names.
    const QStringList sections = SectionChecks::CheckedSections(*TreeView1);
    if (mblnFormIsExport)
        ExportSections(sections, strWincmd, strWcxftp);
    else
        ImportSections(sections, strWincmd, strWcxftp);
}

void frmImportExport::ExportSections(const QStringList& sections, const QString& strWincmd, const QString& strWcxftp)
{
    cHistoryStore& store = m_list->ListView2();
    cProfile& profile = ProgramProfile();
    // Changes queued before are not part of this export.
    if (const platform::Result<> earlier = profile.Flush(); !earlier) {
        Tell(earlier.error(), platform::ui::MessageIcon::Exclamation);
        return;
    }
    QStringList unnamed;
    for (const QString& section : sections) {
        const QString file = FileOf(section, strWincmd, strWcxftp);
        // An empty path skips only the sections of that file. With no second path, OldConnections
        // is put on the list for the closing message and the others are still written.
        if (file.isEmpty()) {
            unnamed << section;
            continue;
        }
        // Each section reaches the disk before the next: a failure keeps
        // what was written and stops.
        platform::Result<> written = store.SaveHistorySection(section, strWincmd, strWcxftp);
        // A section counts as written only when both the save and the flush succeed; the flush is
        // not tried after a failed save.
        if (written)
            written = profile.Flush();
        if (!written) {
            // Drops what the failed section left in the queue, so that a later flush does not
            // write half of it. Sections flushed in earlier rounds are already on disk and stay
            // there.
            profile.Discard();
            if (written.error().isEmpty())
                return; // cancelled at the question: nothing written
            Tell(file + QStringLiteral("\r\n\r\n") + written.error(), platform::ui::MessageIcon::Critical);
            return;
        }
    }
    if (!unnamed.isEmpty())
        Tell(QStringLiteral("No file was given for these sections; they were not exported:\r\n") +
                 unnamed.join(QStringLiteral("\r\n")),
             platform::ui::MessageIcon::Exclamation);
}

void frmImportExport::ImportSections(const QStringList& sections, const QString& strWincmd, const QString& strWcxftp)
{
    // Stays false when every section is skipped, so Save is not enabled for an import that changed
    // nothing.
    bool imported = false;
    for (const QString& section : sections) {
        // A file that is not there would empty the section and the next
        // Save would erase it from the open pair.
        if (!MissingFiles({section}, strWincmd, strWcxftp).isEmpty())
            continue;
        m_list->ImportSection(section, strWincmd, strWcxftp);
        imported = true;
    }
    // Nothing is written to the open pair here; enabling Save leaves that step to the user. The
    // missing files are named afterwards, when the sections that could be read are already in.
    if (imported)
        m_main.SetSaveButtonState(true);
    // A file gone since the dialog looked.
    if (const QStringList missing = MissingFiles(sections, strWincmd, strWcxftp); !missing.isEmpty())
        TellMissing(missing);
}

} // namespace wendry
