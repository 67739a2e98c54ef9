#pragma once

#include <QString>
#include <QStringList>

class QWidget;
namespace platform::ui {
struct FileRequest;
}

// The file-open, file-save, colour and font dialogs of the suite, shown
// through the platform responder. Holds the suite's table of fifteen file
// filters (callers name one by its index, 0 to 14), remembers the folder of
// the last open and of the last save separately, and hands results back in
// its public fields. Each editor makes one object at start-up and calls Setup
// once with its start folder.
//
// The owner argument of every dialog is the window the dialog belongs to;
// the responder parents a dialog to the active window, which is the owner
// when the owner asks. Callers test Success before reading a result field:
// the fields keep their values between calls.
class cCommonDialog {
public:
    // Font face: input and result of ShowFontDialog.
    QString FontName;
    // Character set (0 to 255): input and result of ShowFontDialog.
    int FontScript = 0;
    // Sum of 1 bold, 2 italic, 4 strikeout, 8 underline: input and result of ShowFontDialog.
    int FontStyle = 0;
    // Points: input and result of ShowFontDialog.
    int FontSize = 0;
    // Full path chosen in the last open or save dialog that ended with OK.
    QString FileName;
    // The colour chosen in the last colour dialog that ended with OK, as the
    // decimal text of red + 256 green + 65536 blue.
    QString Color;
    // True when the last dialog ended with OK.
    bool Success = false;

    // File-open dialog. An empty strInitDir starts in the open folder, an
    // empty strTitle is text 1605 ("Open"). With blnFileMustExist false and
    // strExtension (without its dot) given, a new file whose extension
    // differs (ignoring case) gets "." + strExtension appended. On OK the
    // file's folder becomes the open folder.
    void ShowOpenDialog(QWidget* lngOwnerFormHwnd, const QString& strInitDir, const QString& strFileName,
                        int lngFilter, const QString& strTitle, bool blnFileMustExist,
                        const QString& strExtension = QString());
    // File-save dialog; asks before an existing file is overwritten. An empty
    // strInitDir starts in the save folder, an empty strTitle is text 1606
    // ("Save"). On OK the file's folder becomes the save folder. With
    // strExtension (without its dot) given, a name whose extension differs
    // (ignoring case) gets "." + strExtension appended, and the overwrite
    // question is asked of that final name (No counts as cancelled).
    void ShowSaveDialog(QWidget* lngOwnerFormHwnd, const QString& strInitDir, const QString& strFileName,
                        int lngFilter, const QString& strTitle, const QString& strExtension = QString());
    // Colour dialog starting on lngIntialColor; a system colour with
    // strRegName given starts on the colour stored under that name in
    // HKEY_CURRENT_USER\Control Panel\Colors ("R G B") when there is one.
    void ShowColorDialog(QWidget* lngOwnerFormHwnd, qint32 lngIntialColor, const QString& strRegName);
    // Font dialog from and into FontName, FontScript, FontStyle and FontSize;
    // sizes 8 to 72 points. Only a weight of exactly 700 counts as bold.
    void ShowFontDialog(QWidget* lngOwnerFormHwnd);
    // Fills the filter table, sets both folders to strInitDir and the sixteen
    // custom colours of the colour dialog to white.
    void Setup(const QString& strInitDir);

private:
    // Table entry lngFilter as "description|patterns|..."; empty text for an
    // index outside the table.
    QString Filter(int lngFilter) const;
    // Shows the file dialog; on OK sets FileName and Success and returns true.
    bool Choose(const platform::ui::FileRequest& request);

    QStringList m_Filters;
    QString m_OpenFolder;
    QString m_SaveFolder;
};

// The program's one common-dialog object: made by the main window's load step
// with CreateCommonDialog (which calls Setup), or on first use with an empty
// start folder. ReleaseCommonDialog drops it at exit.
cCommonDialog& CreateCommonDialog(const QString& strInitDir);
cCommonDialog& ProgramCommonDialog();
void ReleaseCommonDialog();
