#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "platform/core/result.h"

class CommandListOwner;
class TotalcmdInc;
class QLabel;
class QLineEdit;
class QPushButton;

// The stored ChooseCmdWindowPosition: top, left, height and width, each the
// whole twips with one digit appended. Default "16956,16504,50404,91354".
extern const QString DefaultChooseCmdWindowPosition;
// Top, left, height and width in twips (each number divided by ten, its whole
// part); none when the value holds fewer than four numbers.
std::optional<std::array<int, 4>> ParseChooseCmdWindowPosition(const QString& strValue);
// The stored form of top, left, height and width: each number followed by a
// digit from `digit` (0 to 8).
QString FormatChooseCmdWindowPosition(const std::array<int, 4>& twips, const std::function<int()>& digit);

// The dialog in which the user picks a host command for the item being
// edited in Qorrin or Velmot: the command list control TcInc and a find
// strip below it. Loaded once and then only hidden and shown (the find text
// and the last hit survive); the close box and Esc hide it. The main window
// shows it modally and calls Form_Unload before deleting it.
class frmChooseCommand : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseCommand(CommandListOwner& owner, QWidget* parent = nullptr);

    // The language texts again, and the user font for the find box.
    void SwitchLanguage();
    // Stores the window position and the control's layout; the first failing
    // write comes back.
    [[nodiscard]] platform::Result<> Form_Unload();

    TotalcmdInc* TcInc = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdFindNext = nullptr;

    // The command-list row of the last hit of Find Next; 0: none.
    int LastFoundIndex = 0;

    // Event handlers.
    void cmdFindNext_Click();
    void Text1_Change();
    void TcInc_ItemAdding(const QString& strCmdText, const QString& strCmdDescription, const QString& strCmdCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void RestoreChooseCmdWindowPosition();
    void WatchKeys(QObject* object);

    CommandListOwner& m_owner;
};
