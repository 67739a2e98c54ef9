#include "common/mCutOffSave.h"

#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

std::optional<CutOffSave> FindCutOffSave(const QString& strFile)
{
    if (strFile.isEmpty())
        return std::nullopt;
    const QStringList backups = platform::leftOverBackups(strFile);
    if (backups.isEmpty())
        return std::nullopt;
    return CutOffSave{strFile, backups.front()};
}

QString CutOffSaveText(const CutOffSave& found)
{
    return QStringLiteral("The last save of \"%1\" was cut off before it was finished (the program or the system "
                          "stopped during it): the file may be incomplete.")
               .arg(found.File)
        + kCrLf + kCrLf + QStringLiteral("Its content from before that save is kept in \"%1\".").arg(found.Backup);
}

void OfferCutOffSaveRestore(const QString& strFile)
{
    const std::optional<CutOffSave> found = FindCutOffSave(strFile);
    if (!found)
        return;
    using namespace platform::ui;
    if (msgBox(CutOffSaveText(*found) + kCrLf + kCrLf + QStringLiteral("Put that content back into the file?"),
               Buttons::YesNo, MessageIcon::Exclamation)
        != Answer::Yes)
        return;
    if (const platform::Result<> restored = platform::restoreLeftOverBackup(found->File, found->Backup); !restored)
        msgBox(restored.error(), Buttons::OK, MessageIcon::Critical);
}
