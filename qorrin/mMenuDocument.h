#pragma once

#include "platform/ui/treeview.h"
#include "qorrin/mExtendedCommands.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The menu documents (start menu "user", directory menu "DirMenu" of the host
// settings file): the item table beside the tree, the section reader and
// writer, and the item limit.
namespace qorrin {

struct MenuItemRecord {
    QString Caption, NodeKey, Cmd, Param, Path, ShortcutKey, Iconic;
    QString ShortcutsRefKey, ShortcutsRefValue, ShortcutsWinRefKey, ShortcutsWinRefValue, AliasRefKey, AliasRefValue;
    QString Menu, Button;
    bool IconsLoaded = false;
    // Extended commands: the section of the file the command was read from
    // (-1: a new command), so that a save keeps what the editor did not change.
    int Source = -1;
};

// What the main window supplies to the documents.
class MenuDocumentHost {
public:
    virtual ~MenuDocumentHost() = default;
    virtual void NodeClick(const platform::ui::Node& node) = 0;
    virtual void SetDocumentChanged(bool changed, const QString& menuKey) = 0;
    virtual void BeginProgress(const QString& caption, int maximum) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    // True when the host forbids editing this menu in the file.
    virtual bool CheckHostRestriction(const QString& file) = 0;
    virtual void MarkUsedShortcutKeys() = 0;
    // Forgets the hotkey references before a menu's are read.
    virtual void ResetHotkeyRefs() {}
    virtual void ReadStartMenuHotkeyRefs(const QString& hostSection) = 0;
    virtual void AddRecentFile(const QString& file) = 0;
};

struct MenuDocumentSettings {
    int Mode = 1; // 1 start menu, 2 directory menu, 3 extended commands
    QString Title = QStringLiteral("Orvane TC Qorrin");
    QString RootCaption;
    QString SeparatorCaption = QString(32, QLatin1Char('-'));
    QColor SeparatorLineForecolor = QColor(255, 0, 0);
    QColor ForegroundColor, BackgroundColor;
    QColor BrokenLinkForeColor = QColor(128, 128, 128);
    int MaxItems = 200; // the item limit in force (raised to 200 when lower)
};

class MenuDocument {
public:
    MenuDocument(platform::ui::TreeView& tree, MenuDocumentHost& host, MenuDocumentSettings settings);

    QString HostSection() const;

    // The item table.
    std::vector<MenuItemRecord> MenuItems;
    int MenuItemsCount = -1;
    int Room() const { return int(MenuItems.size()); }
    int FindItemIndex(const QString& nodeKey) const;
    void NextRecordIndex();
    void NewItemRecord(const QString& nodeKey, const QString& caption);
    void ResetTree();
    void ResetNodeKeyCounter() { mlngNodeKeyCounter = 0; }
    void RecountItems();
    // True when the addition of `lines` menu lines is refused (and said why).
    bool CheckItemLimit(int lines);
    void ResetTreeHighlight();

    // Reads the mode's section of the file into the tree and the table.
    void ReadMenuSection(const QString& file, bool addToRecentFiles, int progressTextId);
    // Writes the tree into the mode's section of the host settings file;
    // false (document still changed, reason shown) when nothing was saved.
    bool SaveMenuSection(const QString& hostSettingsFile);
    // The numbered lines of the tree, as SaveMenuSection writes them.
    QStringList MenuLines();
    // Extended-commands mode: both files under their nodes. autoExpand
    // selects the first command of Usercmd.ini when it has one.
    void LoadExtendedCommandFiles(const QString& hostSettingsFile, bool addToRecentFiles, bool autoExpand);
    // Rewrites the file of that file node ("Usercmd.ini" or "Wcmd_Eng.ini")
    // from its children; false (reason shown) when it was not written.
    bool SaveExtendedCommands(const QString& fileNodeKey);
    QString UsercmdPath, CompanionPath;
    ExtendedCommandFile UsercmdFile, CompanionFile;

    // The first item whose caption the format cannot carry (none: null).
    platform::ui::Node FindUnsavableItem() const;

    platform::ui::TreeView& Tree;
    platform::ui::Node mtvRootNode, mtvSelectedNode;
    int mlngNodeKeyCounter = 0;
    int mlngMenuLineCount = 0;
    MenuDocumentSettings Settings;

private:
    void WriteMenuLines(const platform::ui::Node& first);
    void Remember(int index);
    void ReadExtendedCommands(ExtendedCommandFile& file, const QString& path, const platform::ui::Node& fileNode);
    MenuDocumentHost& m_host;
    // Where each key's record was made: a hint that FindItemIndex checks, so
    // that a key changed by an editing command only costs a walk.
    QHash<QString, int> m_keyIndex;
    QStringList m_lines;
    int m_lineNumber = 0;
};

QString GetCommandBeforeSwitches(const QString& text);

} // namespace qorrin
