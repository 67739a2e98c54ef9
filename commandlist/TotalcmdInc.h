#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/core/result.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/listview.h"
#include "platform/ui/menus.h"

class CommandListOwner;
class cSplitter;
class QFrame;
class QMenu;

// One row of the command table.
struct CommandEntry {
    QString Name;
    QString Code;
    QString Description;
    QString Button;
    int Status = 0;
};

// A row's status, which is also the number of its icon.
enum CommandStatusValue {
    StatusNone = 0,   // not looked up yet
    StatusUsed = 1,   // the owner's document uses it
    StatusUnused = 2, // it does not
    StatusHeader = 3, // a header line
};

// The command list control: the host's internal and user commands by
// category, for picking. A category list and a command list side by side
// with a splitter between them, and a pop-up menu of categories. Rows are
// numbered from 1.
class TotalcmdInc : public QWidget {
    Q_OBJECT
public:
    explicit TotalcmdInc(CommandListOwner& owner, QWidget* parent = nullptr);
    ~TotalcmdInc() override;

    // Once, after SetListViewIcons: the splitter, the columns, the stored layout.
    void InitializeTheControl();
    // The command list's icons: used, not used, header.
    void SetListViewIcons(const QPixmap& icoChecked, const QPixmap& icoUnChecked,
                          const QPixmap& icoCategory);
    // Stores the bar's position and the columns' order and widths in the
    // owner's section; the first failing write comes back.
    [[nodiscard]] platform::Result<> SaveControlSetting();
    // Appends a header row for a user-command file and one row per section.
    void LoadExtendedCommand(const QString& strFileName, bool blnUsercmdINI);
    // One menu item per category (the array's first item has the index 2).
    void CreateCategoryMenu(platform::ui::MenuArray& TargetMenu);
    // The row of a cm_/em_ name, a decimal or "$"-hexadecimal code, or a
    // command line whose first word is a name; 0 when none.
    int FindCommand(const QString& strCmd) const;
    QString CommandText(int lngIndex) const;
    QString CommandCode(int lngIndex) const;
    // "$" and the code in upper-case hexadecimal: 300 gives "$12C".
    QString CommandHexCode(int lngIndex) const;
    int CommandStatus(int lngIndex) const;
    // The icon shown changes only when the rows are shown again.
    void SetCommandStatus(int lngIndex, int enmStatus);
    int CommandCount() const { return m_commandCount; }
    bool ListLoaded() const { return m_listLoaded; }
    void SetListLoaded(bool blnValue) { m_listLoaded = blnValue; }
    void SetChanged(bool blnValue) { m_changed = blnValue; }
    // Reads the host's command file (with ReadExtendedCmd also its two
    // user-command files) anew, translated by the host language's file.
    void ReadIncFile(bool ReadExtendedCmd);
    // While Changed: shows the current category again, keeping the selected position.
    void RefreshView();
    void SetForeColor(const QColor& colour);
    void SetBackColor(const QColor& colour);
    void SetFont(const QFont& fntNewFont);
    void SwitchLanguage();
    void SelectAllCategory();
    void SetCategoryColumnWidth();
    void ToggleFocus();
    void SetBorderStyle();
    // The first row from lngIndex on whose description, name or code holds
    // the text (any case), selected in the command list; 0 when none.
    int QuickSearch(const QString& strCmd, int lngIndex);
    void ShowGridLines(bool blnValue);
    // Every row's status again from the owner's item table.
    void CheckExistedCommands();

    // The reader behind ReadIncFile, given its four files.
    void ParseCommandList(const QString& strIncFile, const QString& strUsercmdFile,
                          const QString& strMenuIniFile, const QString& strTranslationFile,
                          bool blnReadExtendedCmd);
    // A copy of a row (1 to CommandCount).
    CommandEntry Entry(int lngIndex) const;

    // The parts, by their names.
    QWidget* Picture1 = nullptr;
    QFrame* Frame1 = nullptr;
    platform::ui::ListView* ListView1 = nullptr; // commands
    platform::ui::ListView* ListView2 = nullptr; // categories
    platform::ui::ImageList* ilsListView = nullptr;
    QMenu* mnuCategory = nullptr;
    platform::ui::MenuArray* mnuCategoryItems = nullptr;
    cSplitter* cSp = nullptr;

signals:
    // A command picked: its name, description, and its code (cm_ rows) or
    // button (others).
    void ItemAdding(const QString& strCmdText, const QString& strCmdDescription,
                    const QString& strCmdCode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void GrowCommandList(bool blnCut);
    void SetCommandEntry(const QString& strDescription, const QString& strName,
                         const QString& strCode, int enmStatus);
    void ApplyCommandTranslations(const QString& strFileName);
    int FindRowByCode(const QString& strCode) const;
    void TranslateCommandDescription(const QString& strKey, const QString& strValue);
    void TranslateCategoryCaption(const QString& strKey, const QString& strValue);
    void ReadColumnLayout();
    void ShowAllRows();
    void ShowCategoryRows(int lngStartRow);
    void AddCommandRow(int lngRow);
    void setCurrentCommandItem(const platform::ui::Item& item);

    void ListView1_DblClick();
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_KeyUp(int KeyCode, int Shift);
    void ListView1_MouseUp(int Button, int Shift, double x, double y);
    void ListView2_ItemClick(const platform::ui::Item& item);
    void mnuCategoryItems_Click(int Index);
    void UserControl_Resize();
    void cSp_Resize();

    CommandListOwner& m_owner;
    std::vector<CommandEntry> m_rows; // index 0 unused
    int m_commandCount = 0;
    // Rows by case-folded name and code (first row wins), made after a reading.
    void IndexRows() const;
    mutable QHash<QString, int> m_byName, m_byCode;
    mutable bool m_indexed = false;
    bool m_listLoaded = false;
    bool m_changed = false;
    bool m_appsKey = false;
    platform::ui::Item m_currentCommand;
    platform::ui::Item m_currentCategory;
};

// The caption of a header text: "[____File____]=0" gives "File".
QString StripCategoryBrackets(const QString& strText);
// Trimmed, and without a pair of double quotes around it.
QString TrimAndUnquote(const QString& strText);
