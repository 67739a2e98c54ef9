#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QWidget;
class frmSearchFor;
namespace platform::ui {
class ImageList;
class TreeView;
class TreeNode;
} // namespace platform::ui

// Small pieces of a program's main window that the shared windows call. A
// program offers each through ProgramServices (null where it has none).

// The find window's side in the main window. The window is shared; the
// search itself walks the program's own list.
class FindServices {
public:
    virtual ~FindServices() = default;

    // One search column option: its text id and built-in text.
    struct Column {
        int lngTextId = 0;
        QString strDefault;
    };
    // The search column options, in the order of their numbers (from 0).
    virtual QList<Column> FindColumns() const = 0;
    // Where the next search starts after the text or an option changed.
    virtual int FindStartPosition() const { return 0; }
    // The search text, the whole-word box or the search column changed: a
    // program that keeps its own search position starts it again.
    virtual void SearchOptionsChanged() {}
    // The program's search step: searches from frm.mlngSearchStartPosition
    // with frm's text and options, shows the hit and sets the position the
    // next search starts at (0 after a search that found nothing).
    virtual void FindNextString(frmSearchFor& frm) = 0;
    // The list that gets the focus back when the window hides.
    virtual QWidget* FindFocusList() const = 0;
    // The main window's Find Next menu item (mnuSearchFindNext).
    virtual QAction* FindNextMenuItem() const = 0;
};

// Drusk's search step over its command list: the three columns description,
// command name and command number, and a search that widens to all
// categories once when the commands shown hold no further match.
class CommandListFindStep : public FindServices {
public:
    enum class CategoryShown { All, One, None };

    // Searches the loaded command list from line lngStartItem (from 0) for
    // the text in column lngColumnNo (0 description, 1 name, 2 number);
    // selects the hit's row and returns its line + 1, or a number above
    // LinesCount() + 1 when no shown row matches.
    virtual int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) = 0;
    // The number of the last line of the loaded list, -1 when none is loaded.
    virtual int LinesCount() const = 0;
    // What the category list's selected row shows (None: no row selected).
    virtual CategoryShown ShownCategories() const = 0;
    // Selects the category list's first row and lists every command.
    virtual void ShowAllCategory() = 0;

    QList<Column> FindColumns() const override;
    void FindNextString(frmSearchFor& frm) override;
};

// The main toolbar's side for its customisation dialog.
class ToolbarServices {
public:
    virtual ~ToolbarServices() = default;
    // The main window's toolbar pictures (ilsToolBar), keyed as the buttons.
    virtual platform::ui::ImageList* ToolbarImages() const = 0;
    // The program's built-in toolbar layout.
    virtual QString BuiltInToolbarLayout() const = 0;
    // Rebuilds the main toolbar from the stored layout (CreateMainToolbar(true)).
    virtual void CreateMainToolbar(bool blnReloadRecentFile) = 0;
};

// The menu tree's side for the mnemonic-check windows (Drusk, Qorrin).
class MnemonicServices {
public:
    virtual ~MnemonicServices() = default;
    // Hides the option dialog, runs the check its option buttons choose and
    // shows the result window (or says that nothing was found).
    virtual void DoMnemonicsCheck() = 0;
    // Hides the result window, empties its list and gives every menu item of
    // the tree its normal colours back.
    virtual void RemoveHighLight() = 0;
    // The menu tree, whose items the result rows name by key.
    virtual platform::ui::TreeView* TreeView1() const = 0;
    // The tree item the main window's commands act on.
    virtual std::shared_ptr<platform::ui::TreeNode>& mtvSelectedNode() = 0;
    // The tag of the rows that separate the groups of the duplicate check
    // ("MENUITEM SEPARATOR" in Drusk, "i4" in Qorrin).
    virtual QString GroupRowTag() const = 0;
    // Whether every item the result lists keeps a mark, its text and back
    // colours swapped, while the highlight is on another one (Drusk, Qorrin);
    // false: an item the highlight leaves gets its normal colours back.
    virtual bool MarksListedItems() const { return false; }
};

// Drusk's icon settings as its settings reading holds them in memory; the
// icon strip reads them through this.
class IconStripSettings {
public:
    virtual ~IconStripSettings() = default;
    // Non-zero: the built-in tree icons; 0: the pictures the user chose.
    virtual int UseDefaultIcons() const = 0;
    // Pixels; below 17 the 16-pixel icons, else the 32-pixel ones.
    virtual int IconsSize() const = 0;
    // 0: no command icons from the host's icon library.
    virtual int ShowInternalCommandIcon() const = 0;
};
