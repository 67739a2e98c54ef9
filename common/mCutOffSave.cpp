/*
 * Looks for backups that cut-off saves left beside a file, puts the finding into words and offers
 * to restore one. OfferCutOffSaveRestore runs the whole path: FindCutOffSave collects the backups,
 * CutOffSaveText describes them, and a message box asks about each until one is accepted. Finding
 * and restoring are done by the platform layer; the order in which it lists the backups is kept
 * throughout.
 */
#include "common/mCutOffSave.h"

#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString TimeText(const QDateTime& made)
{
    return made.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

std::optional<CutOffSave> FindCutOffSave(const QString& strFile)
{
    if (strFile.isEmpty())
        return std::nullopt;
    const std::vector<platform::LeftOverBackup> backups = platform::findLeftOverBackups(strFile);
    if (backups.empty())
        return std::nullopt;
    // The first backup is taken as the newest, so this relies on the platform's list being sorted
    // that way.
    CutOffSave found{strFile, backups.front().path, {}};
    for (const platform::LeftOverBackup& backup : backups)
        found.Backups.push_back({backup.path, backup.made});
    return found;
}

QString CutOffSaveText(const CutOffSave& found)
{
    // An empty list is allowed here: the text then leaves out the time.
    if (found.Backups.size() <= 1) {
        const QString made =
            found.Backups.empty() ? QString() : QStringLiteral(" (begun %1)").arg(TimeText(found.Backups.front().Made));
        return QStringLiteral("The last save of \"%1\" was cut off before it was finished (the program or the system "
                              "stopped during it): the file may be incomplete.")
                   .arg(found.File)
            + kCrLf + kCrLf
            + QStringLiteral("Its content from before that save%1 is kept in \"%2\".").arg(made, found.Backup);
    }
    // The count is filled in before the file name, so a "%1" inside the name is never taken for a
    // mark.
    QString text = QStringLiteral("The last %1 saves of \"%2\" were cut off before they were finished (the program or "
                                  "the system stopped during them): the file may be incomplete.")
                       .arg(found.Backups.size())
                       .arg(found.File)
        + kCrLf + kCrLf + QStringLiteral("Its content from before each of them is kept, the newest first:");
    for (const CutOffBackup& backup : found.Backups)
        text += kCrLf + QStringLiteral("begun %1: \"%2\"").arg(TimeText(backup.Made), backup.Path);
    return text;
}

void OfferCutOffSaveRestore(const QString& strFile)
{
    const std::optional<CutOffSave> found = FindCutOffSave(strFile);
    if (!found)
        return;
    using namespace platform::ui;
    const QString told = CutOffSaveText(*found);
    const std::size_t count = found->Backups.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CutOffBackup& backup = found->Backups[i];
        // Only the question about the oldest backup says what a final No means; before that, No
        // leads on to the next one.
        const bool last = i + 1 == count;
        const QString keep = count == 1
            ? QStringLiteral("No: keep the file as it is; the backup stays until the file is saved again, and the "
                             "next open asks again.")
            : QStringLiteral("No: keep the file as it is; the backups stay until the file is saved again, and the "
                             "next open asks again.");
        // With one backup the text above already names it. With several, each question has to say
        // which one it means.
        const QString question = count == 1 ? QStringLiteral("Put that content back into the file?")
                                            : QStringLiteral("Put back the content from before the save begun %1 (\"%2\")?")
                                                  .arg(TimeText(backup.Made), backup.Path);
        const QString no = last ? keep : QStringLiteral("No: ask about the next older backup.");
        // Any answer but Yes moves on to the next older backup; after the last one the loop ends
        // with nothing changed.
        if (msgBox(told + kCrLf + kCrLf + question + kCrLf + kCrLf + QStringLiteral("Yes: put it back. ") + no,
                   Buttons::YesNo, MessageIcon::Exclamation)
            != Answer::Yes)
            continue;
        // A failed restore is reported and also ends the questions: no older backup is offered
        // after it.
        if (const platform::Result<> restored = platform::restoreLeftOverBackup(found->File, backup.Path); !restored)
            msgBox(restored.error(), Buttons::OK, MessageIcon::Critical);
        return;
    }
}
