#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace platform::ui {
class FileListBox;
class ImageList;
} // namespace platform::ui

namespace tamrel {

// The icon-library preview "Icon Library Preview": the icons of a library
// file (.icl, .dll, .exe) as a grid of 32 x 32 pictures, the other libraries
// of its folder to pick from, and a browse button for one elsewhere. It
// works on IconLibraryFile (frmMain.h): the file to show first going in, the
// chosen library after OK, empty after Cancel, Esc or the close box. The
// icons are for looking at only: the file is the result. Made for one
// showing; its place is kept in IconPreviewPosition of [Tamrel].
class frmChooseIcon : public QDialog {
    Q_OBJECT
public:
    // The load step: placed, translated, the folder of IconLibraryFile listed
    // and its icons shown when the file is among the folder's libraries.
    explicit frmChooseIcon(QWidget* owner = nullptr);
    ~frmChooseIcon() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    // The grid; each item's icon is the picture "k<n>" of ImageList1.
    QListWidget* ListView1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    platform::ui::FileListBox* File1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBrowse = nullptr;

    void FillLibraryList();
    void ListLibraryIcons();
    void ClearIconList();
    void Combo1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowse_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void Form_Resize();
    void Form_Unload();

    // The place read from the settings and the geometry it gave, so that an
    // unchanged window writes back exactly what was read.
    QString m_ReadPosition;
    QRect m_PlacedGeometry;
    bool m_Unloaded = false;
};

} // namespace tamrel
