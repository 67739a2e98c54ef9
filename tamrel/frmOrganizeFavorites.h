#pragma once

#include <QWidget>

#include "platform/ui/listview.h"

class QMimeData;
class QPushButton;

namespace tamrel {

class frmMain;

// "Organize Favorites": a tool window beside the main window that arranges
// its own copy of the favourites (rename, delete, move, separators, keys
// dragged in from the key list) and stores the list on Save.
class frmOrganizeFavorites : public QWidget {
    Q_OBJECT
public:
    explicit frmOrganizeFavorites(frmMain& owner);
    ~frmOrganizeFavorites() override;

    platform::ui::ListView* ListView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdDefinition = nullptr;
    QPushButton* cmdAddSeparator = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    void Form_Load();
    void Form_Resize();
    void cmdDelete_Click();
    // blnFromEnter: the focus comes back here after the main window showed the key.
    void cmdDefinition_Click(bool blnFromEnter = false);
    void cmdAddSeparator_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdSave_Click();
    void cmdClose_Click();
    void Rename();
    void ListView1_KeyDown(int& keyCode, int shift);
    void ListView1_OLEStartDrag(QMimeData* data, int& allowedEffects);
    void ListView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y, int state);
    void ListView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void ListView1_MouseUp(int button, int shift, double x, double y);

    // Appends a favourite the main window's menu just added; selected and shown.
    void AppendFavorite(const QString& strCaption, const QString& strData, int lngIcon, bool blnFound);
    // The row the commands act on (none with an empty list).
    platform::ui::Item CurrentRow() const { return m_Current; }
    void SetCurrentRow(const platform::ui::Item& row);
    // Where a key dragged in goes, from 1.
    int InsertPosition() const { return m_InsertPosition; }
    // The program's own closings (the session's end) ask nothing.
    void SetSessionEnding(bool blnEnding) { m_SessionEnding = blnEnding; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RowData {
        QString Text;
        QString Tag;
        QColor Fore;
        bool Grey = false;
        platform::ui::ImageRef Icon;
    };
    RowData ReadRow(const platform::ui::Item& row) const;
    platform::ui::Item InsertRow(int lngPosition, const RowData& data);
    void WriteRow(const platform::ui::Item& row, const RowData& data);
    void EnableRowButtons(bool blnEnabled);
    void MoveRowOnto(const platform::ui::Item& dragged, const platform::ui::Item& target);
    bool ListHasDefinition(const QString& strData) const;
    // The width that shows the caption, the buttons and every row whole.
    int NeededWidth() const;
    // The stored placement; without one, over the editor and NeededWidth wide.
    void RestorePlacement();
    void StorePlacement();

    frmMain& m_Main;
    platform::ui::Item m_Current;
    platform::ui::Item m_Dragged;
    int m_InsertPosition = 1;
    bool m_SessionEnding = false;
    bool m_Closing = false;
};

} // namespace tamrel
