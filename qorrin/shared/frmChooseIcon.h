#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <memory>

#include "common/cStringArray.h"
#include "platform/ui/listview.h"
#include "platform/ui/toolbar.h"

class QMenu;
class QPushButton;
class cRecentFiles;

namespace platform::ui {
class ImageList;
class MenuArray;
}

namespace qorrin {

class IconChooserOwner;

// How the chooser writes back and warns: Qorrin stores the chosen file in
// stored-path form and ends warning lines with CR LF; Velmot keeps the file
// as held and uses line feeds alone.
enum class IconChooserVariant { Qorrin, Velmot };

// The icon chooser "Change Icon": lists every icon of a program, library or
// icon file for the owner's icon field and writes the chosen reference back
// with OK. It stays loaded from its first showing to the program's end,
// hidden between showings; the icons of every file it opened stay in its
// cache (bounded by the icon limit), and its recent icon files live in the
// owner's settings section under "IconLib1" to "IconLib20".
class frmChooseIcon : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseIcon(IconChooserOwner& owner, IconChooserVariant variant = IconChooserVariant::Qorrin,
                           QWidget* parent = nullptr);
    ~frmChooseIcon() override;

    // Shows the dialog modally over the owner: the first showing sets it up;
    // every showing lists the file of the owner's icon field.
    void ShowChooser();
    // The steps of a showing without the modal loop (ShowChooser runs them first).
    void PrepareShowing();

    platform::ui::ListView* ListView1 = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenu* mnuRecent = nullptr;
    platform::ui::MenuArray* mnuRecentItems = nullptr;
    // The image cache: 32 x 32 pictures keyed by file and icon index.
    platform::ui::ImageList* ImageList1 = nullptr;

    // State kept for the run.
    QString RequestedFile() const { return m_RequestedFile; }
    QString ListedFile() const { return m_ListedFile; }
    int PreselectedIndex() const { return m_PreselectedIndex; }
    int IconLimit() const { return m_IconLimit; }
    // The first showing sets the limit from the system's handle quota; a
    // later change holds from the next file loaded on (tests use small ones).
    void SetIconLimit(int lngLimit) { m_IconLimit = lngLimit; }
    const cStringArray& LoadedFiles() const { return m_LoadedFiles; }
    cRecentFiles* RecentFiles() const { return m_Recent.get(); }
    // The cache key of icon i of a loaded file.
    static QString CacheKey(const QString& strFile, int lngIndex);

    void cmdOK_Click();
    void cmdCancel_Click();
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_DblClick();
    void Toolbar1_ButtonClick();
    void RecentFiles_Click(int lngIndex);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FirstShowing();
    // Sets the preselected index; returns the file part.
    QString SplitIconReference(const QString& strReference);
    void ShowIconsOfFile(const QString& strReference);
    // Extracts the file's icons into the cache.
    void LoadIcons(const QString& strFile);
    void ListIcons(const QString& strFile);
    // OK stays off while no row is selected.
    void DisableOkWithoutSelection();
    QString LineEnd() const;
    // Writes the recent list at once; a failed write is told with its reason.
    void SaveRecentList();

    IconChooserOwner& m_Owner;
    IconChooserVariant m_Variant;
    bool m_Loaded = false;
    QString m_RequestedFile;
    QString m_ListedFile;
    int m_PreselectedIndex = 0;
    int m_IconLimit = 6000;
    cStringArray m_LoadedFiles;
    std::unique_ptr<cRecentFiles> m_Recent;
    platform::ui::Button m_BrowseButton;
};

} // namespace qorrin
