#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/core/result.h"
#include "platform/ui/toolbar.h"

namespace platform::instance {
class SingleInstance;
}

namespace launcher {

class cCommonDialog;
class cDefaultStrings;

// The launcher's window: a button and a key for each editor (and one for
// each of Qorrin's modes), and the always-on-top switch.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Event handlers ----
    // False when another instance runs: the user has been told and the
    // window must be unloaded without showing.
    bool Form_Load();
    void Form_Activate();
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Unload();
    void Toolbar1_ButtonClick(const platform::ui::Button& Button);
    void Toolbar2_ButtonClick(const platform::ui::Button& Button);

    // ---- Members ----
    void CreateDataNotFoundString();
    QString GetResourceString(int StringID) const;
    // Starts the editor or brings the copy with that task id forward; returns
    // the button's task id from now on (0: nothing runs for it).
    qint64 StartEditor(const QString& Switch, qint64 TaskId, const QString& DefaultProgram,
                       const QString& SettingsKey);
    void LocateSettingsFile();
    QString ExpandPath(const QString& Path) const;
    QString UnExpandPath(const QString& Path) const;
    QString ReadIniValue(const QString& Section, const QString& Key, const QString& Default,
                         const QString& File) const;
    platform::Result<> WriteIniValue(const QString& Section, const QString& Key, const QString& Value,
                                   const QString& File) const;
    void RestoreWindowPosition();
    void ApplyAlwaysOnTop();
    static bool FileExists(const QString& Path);
    static QString AddBackslash(const QString& Path);

    // ---- Controls ----
    platform::ui::Toolbar* Toolbar1;
    platform::ui::Toolbar* Toolbar2;
    platform::ui::ImageList* ImageList1; // Toolbar1's pictures, one per editor button
    platform::ui::ImageList* ImageList2; // Toolbar2's: not on top, on top

    // ---- State ----
    QString DataNotFoundString;
    QString ProgramFolder() const { return m_ProgramFolder; }
    QString SettingsFile() const { return m_SettingsFile; }
    QString LanguageFile() const { return m_LanguageFile; }
    int UnExpandPaths() const { return m_UnExpandPaths; }
    // -1 on top, -2 not.
    int TopMostState() const { return m_TopMost; }
    double WindowTop() const { return m_WindowTop; }
    double WindowLeft() const { return m_WindowLeft; }
    // The task id of a button (its key); 0 when it has started nothing.
    qint64 TaskId(const QString& buttonKey) const { return m_TaskIds.value(buttonKey); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void LoadToolbarPictures();
    void SizeWindow();
    void PlaceToolbar2();
    // Tells the user that settings could not be stored.
    void ReportWriteFailure(const platform::Result<>& result);

    platform::instance::SingleInstance* m_Instance = nullptr;
    std::unique_ptr<cDefaultStrings> m_DefaultStrings;
    std::unique_ptr<cCommonDialog> m_CommonDialog;
    QString m_ProgramFolder;
    QString m_SettingsFile;
    QString m_LanguageFile;
    int m_UnExpandPaths = 0;
    int m_TopMost = -2;
    double m_WindowTop = 0;
    double m_WindowLeft = 0;
    QHash<QString, qint64> m_TaskIds;
    QHash<qint64, quint64> m_StartTimes; // task id -> when that process started
    bool m_Activated = false;
    bool m_Unloaded = false;
};

} // namespace launcher
