/*
 * Shows the open, save, colour and font dialogs through one shared object, which keeps the last
 * choice in its fields. Success tells whether the latest call was accepted, so a caller checks it
 * before it uses FileName, Color or the font fields. Both file dialogs build a request, pass it to
 * Choose and then remember the chosen folder, each its own. The functions at the end create, hand
 * out and release the single object; Setup has to run before a filter can be looked up.
 */
#include "common/cCommonDialog.h"

#include "common/ProgramServices.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QColorDialog>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using platform::ui::FileRequest;
using platform::ui::FileResult;

constexpr int kMinFontSize = 8;
constexpr int kMaxFontSize = 72;
constexpr int kMaxFaceLength = 31;
constexpr int kCustomColors = 16;

const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*");

// Owns the one dialog object; the functions at the end of the file give out references to it.
std::unique_ptr<cCommonDialog> g_CommonDialog;

// Tenths of a point to whole points, a half going to the even one.
int TenthsToPoints(int lngTenths)
{
    int points = lngTenths / 10;
    const int rest = lngTenths % 10;
    // 85 tenths stay at 8 points because 8 is even, while 95 tenths go from 9 up to 10.
    if (rest > 5 || (rest == 5 && points % 2 != 0))
        ++points;
    return points;
}

// "R G B" as the colour settings store it; nothing unless it is three numbers.
std::optional<QColor> ParseRegistryColor(const QString& strValue)
{
    // Empty parts are skipped, so several blanks between two numbers do no harm.
    const QStringList parts = strValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
        // Numbers out of range are pulled in rather than refused: "300 -5 12" gives 255, 0, 12.
        rgb[i] = std::clamp(rgb[i], 0, 255);
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// Both file dialogs preselect the first pair of their filter.
FileRequest MakeFileRequest(FileRequest::Kind kind, const QString& strFolder, const QString& strFileName,
                            const QString& strFilter, const QString& strTitle)
{
    FileRequest request;
    request.kind = kind;
    request.title = strTitle;
    request.filter = strFilter;
    request.filterIndex = 1;
    request.initialFolder = strFolder;
    request.fileName = strFileName;
    return request;
}

} // namespace

void cCommonDialog::Setup(const QString& strInitDir)
{
    // Makes a filter of two pairs, the given one first and all files second, so the given type is
    // preselected.
    const QString one = QStringLiteral("%1|%2|") + kAllFiles;
    // The position in this list, counted from 0, is the filter number callers pass, so a new
    // filter belongs at the end; one put in between would shift those after it. The programs
    // filter, number 9, names all files first and therefore starts with every file shown.
    m_Filters = {
        kAllFiles,
        one.arg(QStringLiteral("Wincmd.ini (*.ini)"), QStringLiteral("*.ini")),
        one.arg(QStringLiteral("Wcx_ftp.ini (*.ini)"), QStringLiteral("*.ini")),
        one.arg(QStringLiteral("TC Internal Command File (*.inc)"), QStringLiteral("*.inc")),
        one.arg(QStringLiteral("TC Main Menu File (*.mnu)"), QStringLiteral("*.mnu")),
        one.arg(QStringLiteral("Language File (*.lng)"), QStringLiteral("*.lng")),
        one.arg(QStringLiteral("Configuration Data File(*.vorq)"), QStringLiteral("*.vorq")),
        one.arg(QStringLiteral("Default Hotkeys Data File(*.hky)"), QStringLiteral("*.hky")),
        one.arg(QStringLiteral("Picture File (*.ico;*.bmp)"), QStringLiteral("*.ico;*.bmp")),
        kAllFiles + QStringLiteral("|Programs (*.EXE;*.COM;*.BAT;*.PIF)|*.EXE;*.COM;*.BAT;*.PIF"),
        one.arg(QStringLiteral("Icon Files (*.exe;*.dll;*.ico;*.icl)"), QStringLiteral("*.exe;*.dll;*.ico;*.icl")),
        QStringLiteral("Text File (*.txt)|*.txt"),
        QStringLiteral("HTML File (*.htm;*.html)|*.htm;*.html"),
        QStringLiteral("Icon Library (*.icl;*.dll;*.exe)|*.icl;*.dll;*.exe"),
        QStringLiteral("Button Bar (*.bar)|*.bar"),
    };
    // Both folders start alike and part with the first accepted open or save.
    m_OpenFolder = strInitDir;
    m_SaveFolder = strInitDir;
    // The colour dialog keeps its custom colours for the whole run, as this object does.
    for (int i = 0; i < kCustomColors; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
}

QString cCommonDialog::Filter(int lngFilter) const
{
    // A number outside the list gives an empty filter instead of an invalid access.
    return m_Filters.value(lngFilter);
}

void cCommonDialog::ShowOpenDialog(QWidget* /*lngOwnerFormHwnd*/, const QString& strInitDir,
                                   const QString& strFileName, int lngFilter, const QString& strTitle,
                                   bool blnFileMustExist, const QString& strExtension)
{
    // A folder from the caller goes before the remembered one, and an empty title is replaced by
    // the standard text.
    FileRequest request = MakeFileRequest(FileRequest::Open, strInitDir.isEmpty() ? m_OpenFolder : strInitDir,
                                          strFileName, Filter(lngFilter),
                                          strTitle.isEmpty() ? GetResourceString(1605) : strTitle);
    request.fileMustExist = blnFileMustExist;
    if (!Choose(request))
        return;
    // A new file named without the caller's extension gets it; an existing
    // file is taken as it is.
    if (!strExtension.isEmpty() && !blnFileMustExist && !FileExists(FileName)
        && GetFileExtension(FileName).compare(strExtension, Qt::CaseInsensitive) != 0)
        FileName += QLatin1Char('.') + strExtension;
    // Reached only after an accepted choice, so a cancelled dialog leaves the remembered folder
    // alone.
    m_OpenFolder = GetFolderFromPath(FileName);
}

void cCommonDialog::ShowSaveDialog(QWidget* /*lngOwnerFormHwnd*/, const QString& strInitDir,
                                   const QString& strFileName, int lngFilter, const QString& strTitle,
                                   const QString& strExtension)
{
    FileRequest request = MakeFileRequest(FileRequest::Save, strInitDir.isEmpty() ? m_SaveFolder : strInitDir,
                                          strFileName, Filter(lngFilter),
                                          strTitle.isEmpty() ? GetResourceString(1606) : strTitle);
    // The user is asked before an existing file is replaced: by the dialog,
    // unless an extension is added afterwards; then of the final name here,
    // so the question never names a file other than the one written.
    request.overwritePrompt = strExtension.isEmpty();
    request.defaultExtension = strExtension;
    if (!Choose(request))
        return;
    if (!strExtension.isEmpty()) {
        // The extension is added, not exchanged: with "bar" asked for, "main" becomes "main.bar"
        // and "main.txt" becomes "main.txt.bar".
        if (GetFileExtension(FileName).compare(strExtension, Qt::CaseInsensitive) != 0)
            FileName += QLatin1Char('.') + strExtension;
        if (FileExists(FileName)
            && platform::ui::msgBox(FileName + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                                    platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2,
                                    LinkedProgramTitle())
                   != platform::ui::Answer::Yes) {
            // Choose has already set Success, so a refusal must take it back. FileName keeps the
            // refused name, which is one more reason to check Success first, and the save folder
            // stays as it was.
            Success = false;
            return;
        }
    }
    m_SaveFolder = GetFolderFromPath(FileName);
}

bool cCommonDialog::Choose(const platform::ui::FileRequest& request)
{
    // Cleared before the dialog opens, so a success from an earlier call cannot be mistaken for
    // this one. On a cancel FileName still holds the earlier choice.
    Success = false;
    const FileResult result = request.kind == FileRequest::Save ? platform::ui::showSave(request)
                                                                : platform::ui::showOpen(request);
    // An empty path counts as cancelled.
    if (!result.accepted || result.fileName.isEmpty())
        return false;
    FileName = result.fileName;
    Success = true;
    return true;
}

void cCommonDialog::ShowColorDialog(QWidget* /*lngOwnerFormHwnd*/, qint32 lngIntialColor,
                                    const QString& strRegName)
{
    QColor initial = platform::ui::colorFromValue(lngIntialColor);
    // A system colour starts on the colour the user set for it, when one is stored.
    if (!strRegName.isEmpty() && platform::ui::isSystemColorValue(lngIntialColor)) {
        const QVariant stored =
            cRegistry().ReadValue(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Colors"), strRegName);
        // A value that is missing, not a string or not three numbers leaves the colour derived
        // from the argument in place.
        if (stored.typeId() == QMetaType::QString && !IsDataNotFound(stored.toString()))
            if (const auto color = ParseRegistryColor(stored.toString()))
                initial = *color;
    }

    Success = false;
    platform::ui::ColorRequest request;
    request.initial = initial;
    const platform::ui::ColorResult result = platform::ui::showColor(request);
    if (!result.accepted || !result.color.isValid())
        return;
    // The colour is kept as decimal text. Masking off the top bit makes sure the number is not
    // negative.
    Color = QString::number(platform::ui::colorToValue(result.color) & 0x7FFFFFFF);
    Success = true;
}

void cCommonDialog::ShowFontDialog(QWidget* /*lngOwnerFormHwnd*/)
{
    platform::ui::FontRequest request;
    request.initial.name = FontName.left(kMaxFaceLength);
    request.initial.size = FontSize;
    // FontStyle is a sum of flags: 1 bold, 2 italic, 4 strikeout, 8 underline. The result is put
    // together with the same values below, and the two places must agree.
    request.initial.bold = (FontStyle & 1) != 0;
    request.initial.italic = (FontStyle & 2) != 0;
    request.initial.strikeout = (FontStyle & 4) != 0;
    request.initial.underline = (FontStyle & 8) != 0;
    request.initial.charset = FontScript;

    Success = false;
    const platform::ui::FontResult result = platform::ui::showFont(request);
    if (!result.accepted)
        return;

    const platform::ui::FontSpec& font = result.font;
    // The size is taken in tenths and then rounded to whole points: 10.5 becomes 10, 11.5 becomes
    // 12, and 6 is raised to 8.
    FontName = font.name;
    // The dialog offers 8 to 72 points only.
    FontSize = std::clamp(TenthsToPoints(qRound(font.size * 10)), kMinFontSize, kMaxFontSize);
    FontScript = font.charset;
    // Bold is weight 700 exactly: a semi-bold or black face is stored plain.
    const bool bold = font.weight == 0 ? font.bold : font.weight == 700;
    // Bold and underlined together give 1 + 8 = 9.
    FontStyle = (bold ? 1 : 0) + (font.italic ? 2 : 0) + (font.strikeout ? 4 : 0) + (font.underline ? 8 : 0);
    Success = true;
}

cCommonDialog& CreateCommonDialog(const QString& strInitDir)
{
    // An object from an earlier call is destroyed here, so references to it must not be used
    // afterwards; its folders and last choices are gone as well.
    g_CommonDialog = std::make_unique<cCommonDialog>();
    g_CommonDialog->Setup(strInitDir);
    return *g_CommonDialog;
}

cCommonDialog& ProgramCommonDialog()
{
    // Made on first use when nobody has created it, with no start folder.
    if (!g_CommonDialog)
        return CreateCommonDialog(QString());
    return *g_CommonDialog;
}

void ReleaseCommonDialog()
{
    // References handed out before are invalid from here on. A later ProgramCommonDialog call
    // would make a fresh object.
    g_CommonDialog.reset();
}
