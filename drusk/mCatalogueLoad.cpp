/*
 * Reloads the command catalogue from its source files in a fixed order, then brings the window
 * and, on a refresh, the open menu into line with it. The check for the command file comes before
 * any change to them, so a false return leaves catalogue, window and document untouched. The
 * choice is altered only on that failure.
 */
#include "drusk/mCatalogueLoad.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "platform/ui/responder.h"

namespace drusk {

namespace {
constexpr int kCannotFindText = 3021; // "Cannot find this file"
constexpr int kVerifyPathText = 3022; // "Please verify that the correct path and file name are given."
} // namespace

bool ReadTCinternalCommands(bool blnRefresh, cIncFile& catalogue, MenuDocument& document, MenuWindow& window,
                            CommandFileChoice& choice)
{
    const QString commandFile = choice.ReadOtherTCincFile == 1 ? ExpandPath(choice.OtherTCincFilePath)
                                                                : FindTotalcmdInc();
    if (!FileExists(commandFile)) {
        platform::ui::msgBox(GetResourceString(kCannotFindText) + QLatin1Char(' ') + commandFile
                                 + QStringLiteral("\r\n\r\n") + GetResourceString(kVerifyPathText),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        // Nothing is retried here: the caller gets false, and the host's own file is looked up at
        // the next call.
        choice.ReadOtherTCincFile = 0;
        // Without a Profile the fallback holds in memory only; a failed write does not alter the
        // result, which is false either way.
        if (Profile)
            (void)Profile->WriteValue(QStringLiteral("Drusk"), QStringLiteral("ReadOtherTCincFile"),
                                      QStringLiteral("0"), SuiteSettingsFile);
        return false;
    }

    // The open menu's items name rows of the old table: note their commands first.
    const auto noted = blnRefresh ? document.NoteCommandItems()
                                  : std::vector<std::pair<platform::ui::Node, QString>>();
    const QString companion = GetHostMenuOrLanguageFile(true, false);
    catalogue.ReadTotalcmdInc(commandFile);
    catalogue.RemoveCommandsWithParameters();
    catalogue.ReadExtendedCommand(GetFolderFromPath(WincmdIni) + QStringLiteral("Usercmd.ini"));
    catalogue.ReadExtendedCommand(companion);
    catalogue.CreateCategoryList();
    catalogue.TranslateTotalcmdIncFile(RemoveExtension(GetHostMenuOrLanguageFile(false, true)) + QStringLiteral(".inc"));
    window.FillCategoryList();
    if (blnRefresh) {
        // Rebinding waits until all sources are read, because the items take their row numbers
        // from the finished table; decorating follows so that it works on items already bound to
        // the new rows.
        document.RebindCommandItems(noted);
        document.DecorateMenuTree();
    }
    return true;
}

} // namespace drusk
