#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/core/result.h"

class QComboBox;
class QLabel;
class QPushButton;
class cRecentFiles;

namespace tamrel {

// The small modal dialog in which the user names a pair of host settings
// files: a main settings file and an FTP settings file. It collects the two
// paths and tests them only through the open dialog's must-exist option and
// the caller's check at OK; it stores nothing. Tamrel and Wendry show it;
// each passes its recent pairs and its two icons.
class frmSelectIniFile : public QDialog {
    Q_OBJECT
public:
    // recentPairs: the caller's recent entries, most recent first, each
    // "wincmd path" + RecentFilesSeparator + "wcx_ftp path" (or a single path).
    frmSelectIniFile(const QStringList& recentPairs, const QPixmap& wincmdIcon, const QPixmap& wcxftpIcon,
                     QWidget* owner = nullptr);
    ~frmSelectIniFile() override;

    QLabel* Picture1 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* lblWincmd = nullptr;
    QLabel* lblWcxftp = nullptr;
    QComboBox* cboWincmd = nullptr;
    QComboBox* cboWcxftp = nullptr;
    QPushButton* cmdBrowseForWincmdFile = nullptr;
    QPushButton* cmdBrowseForWcxftpFile = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True only after OK.
    bool mblnOKPressed = false;
    // Run at OK on the trimmed pair: a refused pair is told (the failure's
    // text), and the dialog stays open with the field it names selected.
    using PairCheck = std::function<platform::Result<>(const QString& strWincmd, const QString& strWcxftp)>;
    PairCheck CheckPair;
    // The two files are export targets and may be new. Set by the callers;
    // the dialog never resets it, so it holds from one use to the next.
    static bool mblnExport;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowseForWincmdFile_Click();
    void cmdBrowseForWcxftpFile_Click();
    // Esc: as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Opens on the main file's field, its text selected, as a file dialog
    // does: a typed path replaces it.
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load(const QStringList& recentPairs);
    void SelectField(QComboBox* box);
    void UpdateOKButton();
    void Browse(QComboBox* box, int lngFilter);
};

// The entries of a recent-files list that hold a pair, most recent first.
QStringList RecentPairs(const cRecentFiles& recent);

struct IniFilePair {
    bool blnOK = false; // false: cancelled
    QString strWincmd;
    QString strWcxftp;
};

// One whole use of the dialog: loads it with the recent pairs and icons,
// starts from the pair given, sets mblnExport when asked, captions it with
// the text of lngCaptionId, shows it modally over the owner (OK passes only
// a pair `check` takes), reads the trimmed pair and unloads it.
IniFilePair AskIniFilePair(QWidget* owner, const QStringList& recentPairs, const QPixmap& wincmdIcon,
                           const QPixmap& wcxftpIcon, const QString& strWincmd, const QString& strWcxftp,
                           int lngCaptionId, std::optional<bool> blnExport,
                           frmSelectIniFile::PairCheck check = {});

} // namespace tamrel
