#pragma once

#include <QDialog>

#include "platform/core/result.h"

class QListWidget;

namespace fennox {

class frmMain;

// The pop-up list of keys beside the main window's key box: the same keys in
// the same order, so that an index in one is the same key in the other. It
// is loaded once and then only hidden and shown; a click (or Space, Enter)
// chooses the key in the key box and closes it, Esc and losing the focus
// close it.
class frmKeysList : public QDialog {
    Q_OBJECT
public:
    explicit frmKeysList(frmMain* owner);

    QListWidget* List1 = nullptr;
    // While set, the list ignores its click (the key box is choosing).
    bool mblnSkipListClick = false;

    void Form_Activate();
    // True when the key was taken here.
    bool Form_KeyDown(int KeyCode);
    void List1_Click();
    void List1_MouseUp();
    void List1_LostFocus();
    void CloseKeysList();
    // Stores the list's size for the next run (the main window's unload).
    platform::Result<> Form_Unload();
    bool AcceptClick() const { return m_AcceptClick; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    frmMain* m_Owner = nullptr;
    bool m_AcceptClick = true;
};

} // namespace fennox
