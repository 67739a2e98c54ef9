#pragma once

#include <QWidget>

#include "platform/ui/listview.h"
#include "wendry/cHistoryStore.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace platform::ui {
class TreeView;
class ImageList;
}

namespace wendry {

class cSectionsData;

// The history list of the main window's right pane: the item store of all
// nineteen sections (ListView2, a cHistoryStore) and the visible list
// ListView1, which shows one section or the overview of all ("RootNode").
// Every edit changes list and store together; edits of the shown section
// raise ListChange. Below the list, while a tab section is shown, the tab
// panel Picture1 shows the current tab's caption and lock state.
class HistoryList : public QWidget {
    Q_OBJECT
public:
    explicit HistoryList(const cSectionsData& sections, QWidget* parent = nullptr);
    ~HistoryList() override;

    // ---- The store and the files ---------------------------------------------
    cHistoryStore& ListView2() { return m_store; }
    const cHistoryStore& ListView2() const { return m_store; }
    // Builds the store from the file pair, which GetFilesChanged then names.
    void ReadAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName);
    platform::Result<> SaveAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName);
    void ReadHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                            const QString& strWcxftpFileName);
    void SetSaveFlag(const QString& strSection) { m_store.SetSaveFlag(strSection); }
    // The section replaced by the files' own (an import), marked for Save;
    // an imported entry the list already held is that entry.
    void ImportSection(const QString& strSection, const QString& strWincmdFileName, const QString& strWcxftpFileName);

    // ---- Views -----------------------------------------------------------------
    // The main window's section tree: the overview follows its root's children
    // and a switch to a section selects that section's node.
    void SetSectionsTree(platform::ui::TreeView* tree) { m_tree = tree; }
    void SetImageList(platform::ui::ImageList* images);
    void ShowSelectedSection(const QString& strSection, bool blnRefresh);
    void SwitchToSectionWindow();
    // The section shown; DataNotFoundString after a read.
    QString CurrentSection() const { return m_store.CurrentSection; }
    platform::ui::Item CurrentItem() const { return mobjCurrentItem; }
    int mlngListCount = 0;

    // ---- Edits -------------------------------------------------------------------
    void AddNewItem(const QString& strCurrentSection);
    void RenameSelectedItem();
    void DeleteSelectedItem();
    void DeleteSelectedSection(const QString& strSection, int lngDeleteLockTabs = 1);
    void MoveSelectedItemUp();
    void MoveSelectedItemDown();

    // ---- Find, changed files, look -------------------------------------------
    // The position after the first row from lngStartItem holding the text
    // (ignoring case; lngWholeWord 1: as a word), which is selected; without
    // a hit the position after the last one scanned, plus 1.
    int FindString(const QString& strString, int lngStartItem, int lngWholeWord);
    // The files Save would write, each followed by CR LF.
    QString GetFilesChanged() const;
    void ChangeLanguage();
    void SetNewSettings();
    void ColorLockedTabs(const QString& strSection);

    // Field 5 of an options text replaced; fewer than six fields: unchanged.
    static QString SetTabLockOption(const QString& strOptions, const QString& strValue);
    // The caption shown for a tab without one.
    static QString GetLastFolderName(const QString& strPath);
    // The picture key of a section's rows; a tag stands for its section.
    QString GetSectionIconKey(const QString& strSectionOrTag) const;

    platform::ui::ListView* ListView1;
    QWidget* Picture1;
    QLabel* lblTabCaption;
    QLineEdit* txtTabCaption;
    QCheckBox* chkLockTab;
    QCheckBox* chkLockButTab;
    QFrame* picEmpty;
    QLabel* lblEmpty;

signals:
    void MouseUp(int button, int shift, double x, double y);
    void KeyDown(int& keyCode, int shift);
    void KeyUp(int& keyCode, int shift);
    void ListChange();
    // A switch from the overview showed this section: the main window selects
    // its tree node and sets its commands.
    void SectionSwitched(const QString& strSection);
    // The move commands are enabled or disabled.
    void UpDownButtonsState(bool blnEnabled);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Group { Numbered, NameKeyed, Tabs, Root };
    Group GroupOf(const QString& strSection) const;
    void FillSectionList(const QString& strSection);
    // noted: the key of the row current before.
    void ShowAllSectionsOverview(const QString& noted);
    void SetTabPanelEnabled(bool blnEnabled);
    void ItemClick(const platform::ui::Item& row);
    void FillTabPanel();
    int StorePosition() const;
    QString RowText(const HistoryItem& entry, Group group) const;
    void CopyLooks(const HistoryItem& entry, const platform::ui::Item& row) const;
    void AfterLabelEdit(bool& cancel, QString& newText);
    void MoveItemToPosition(int lngTarget, int lngMoved);
    void UpdateActiveIndex();
    void ApplyTabLock(int lngLockState);
    void UncheckOtherLockBox(int lngBox);
    void LockBoxClicked(int lngBox);
    void CaptionChanged();
    void CaptionEnter();
    void UserControl_Resize();
    QString ActiveTag(const QString& strSection) const;
    // Makes the entry the section's active tab, first in the list.
    void MakeActiveTab(HistoryItem& entry, const QString& strSection) const;

    const cSectionsData& m_sections;
    cHistoryStore m_store;
    platform::ui::TreeView* m_tree = nullptr;
    QString m_wincmd, m_wcxftp;
    platform::ui::Item mobjCurrentItem;
    QString m_storeKey; // key of mobjStoreItem
    bool mblnNoEvents = false;
    bool mblnDragEnabled = false;
    platform::ui::Item mobjDragItem;
    platform::ui::Item mobjDropItem;
};

} // namespace wendry
