#pragma once

#include "common/mSectionWriter.h"
#include "platform/ui/treeview.h"
#include "qorrin/mExtendedCommands.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The menu documents (start menu "user", directory menu "DirMenu" of the host
// settings file): the item table beside the tree, the section reader and
// writer, and the item limit.
namespace qorrin {

struct MenuItemRecord {
    QString Caption, NodeKey, Cmd, Param, Path, ShortcutKey, Iconic;
    QString ShortcutsRefKey, ShortcutsRefValue, ShortcutsWinRefKey, ShortcutsWinRefValue, AliasRefKey, AliasRefValue;
    QString Menu, Button;
    // The caption the node stands for, whole: the tree shows it shortened
    // (ShortCaption), and saves, exports, the clipboard and every other
    // reader take it from here through MenuDocument::Caption.
    QString WholeCaption;
    // As read, so that a save writes them back: the level ends that stood at
    // the top level right before this item (the host passes over them), and
    // the line that closed this submenu (any text beginning with "--").
    QStringList StrayLevelEnds;
    QString LevelEnd;
    // The values of menuN, cmdN, paramN, pathN, keyN and iconicN as the file
    // spelled them, kept only where the user's quotes differ from what a
    // save would write: an item moved to another number keeps them. Empty
    // for most items.
    QStringList Spelling;
    bool IconsLoaded = false;
    // Which entry of the menu as read this item is (its place in the list
    // as the host reads it, from 0; -1: made here), kept through every
    // rename, edit and move: what the save tells the section writer, so that
    // the other program's change is merged against the user's own entries.
    int ReadAs = -1;
    // Extended commands: the file (0 Usercmd.ini, 1 the companion) and its
    // section the command was read from (-1: a new command), kept through
    // every edit and a move into the other file.
    int SourceFile = -1;
    int Source = -1;
    // Moved from the other file by a save that wrote only this one: its
    // section here as that save wrote it (ExtendedCommand::Copy).
    int Copy = -1;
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
    // Before a save reads the section it wrote again: the pictures of the
    // items go with them.
    virtual void BeforeReadAgain() {}
    // After that reading: newRecord[r] is the record that the item of the
    // former record r has now (0: not found, -1: the user had removed it).
    virtual void AfterReadAgain(const std::vector<int>& newRecord) { (void)newRecord; }
    // After a save put new items under an open parent whose pictures were
    // chosen: they get theirs now, as at that parent's first opening.
    virtual void LoadItemIcons(const platform::ui::Node& parent) { (void)parent; }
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
    // An export into that file merges and asks the same, but leaves the
    // changed state and the recent files to its caller.
    bool SaveMenuSection(const QString& hostSettingsFile, bool blnExport = false);
    // The numbered lines of the tree, as SaveMenuSection writes them.
    QStringList MenuLines();
    // By entry of the last MenuLines (each menuN), the entry as read it is
    // (-1: new, or a level end); each entry as read once.
    std::vector<int> KnownEntries() const;
    // Counts every change of what the document was read from (a reading, a
    // save, an import): an identity taken before (a cut item's) is void after.
    int Generation = 0;
    // The items' entries as read become their places in the last MenuLines,
    // which the file now holds (after a save or an export into it).
    void RenumberAsWritten();
    // Import: every item is new to the section the next save compares with.
    void ForgetEntriesAsRead();
    // The section of the host settings file as it was read (its lines as
    // the INI engine gives them): what a save compares the tree with.
    QStringList SectionAsRead;
    // Why the file could not be read (empty: it was read); such a menu is not saved.
    QString ReadError;
    // Asked when another program changed the keys a save writes.
    ClashQuestion Ask = AskAboutClash;
    // The last SaveMenuSection wrote lines of the tree (not only kept the
    // other program's version).
    bool LastSaveWrote = false;
    void RememberSection(const QString& hostSettingsFile);
    // The lines the writer puts before the item beyond its own (the level
    // ends kept before it at the top level), for the numbering of the export.
    int LinesBefore(const platform::ui::Node& node) const;
    // Extended-commands mode: both files under their nodes. autoExpand
    // selects the first command of Usercmd.ini when it has one.
    void LoadExtendedCommandFiles(const QString& hostSettingsFile, bool addToRecentFiles, bool autoExpand);
    // Saves both command files as one document from the two file nodes'
    // children (WriteCommandFiles): every question before any file is
    // written, Cancel writes none. A file `leftOut` is not written (one that
    // could not be read). Each file that holds the merge then shows it as it
    // is (another program's change kept or merged in), the selection on the
    // command it was on, so the next save starts from it. After a write that
    // failed part way the file not written shows what the save meant for it,
    // read as it was found, so the next save finishes that one; when no file
    // was written the window keeps the user's edits, and the next save gives
    // the answers given again. False (reason shown) when not all was saved.
    bool SaveExtendedCommands(const std::array<bool, kCommandFiles>& leftOut = {});
    // By file: it holds what the last SaveExtendedCommands merged.
    std::array<bool, kCommandFiles> LastCommandFilesSaved{};
    // The answers of a save of the command files that failed: the next save
    // gives them again to the same questions.
    std::vector<std::pair<SectionClash, ClashAnswer>> CommandFilesAnswered;
    QString UsercmdPath, CompanionPath;
    ExtendedCommandFile UsercmdFile, CompanionFile;

    // A node's whole caption: its record's when the node shows that one
    // shortened, else the node's own text.
    QString Caption(const platform::ui::Node& node) const;
    // Gives the node a caption: its record keeps it whole, the node shows it short.
    void SetCaption(const platform::ui::Node& node, const QString& caption);
    // Every node's key and whole caption, the commands marked: what a unique
    // command name is made against.
    std::vector<NamedItem> NamedItems() const;

    // The first item whose caption the format cannot carry (none: null).
    platform::ui::Node FindUnsavableItem() const;

    platform::ui::TreeView& Tree;
    platform::ui::Node mtvRootNode, mtvSelectedNode;
    int mlngNodeKeyCounter = 0;
    int mlngMenuLineCount = 0;
    MenuDocumentSettings Settings;

private:
    // The items in tree order, each its record and the text of what the
    // file holds of it: what finds an item again after a reading.
    std::vector<std::pair<int, QString>> ItemTexts() const;
    void WriteMenuLines(const platform::ui::Node& first);
    // The lines of a command item numbered n, made again only when the item
    // changed since they were last made: a save of a large menu is mostly
    // unchanged items.
    const QStringList& ItemLines(int index, int n, const QString& caption);
    struct ItemLinesMade {
        int Number = 0; // 0: none made
        QString Caption, Cmd, Param, Path, ShortcutKey, Iconic, NotFound;
        QStringList Lines;
    };
    std::vector<ItemLinesMade> m_itemLines; // by record index
    void Remember(int index);
    void ReadExtendedCommands(ExtendedCommandFile& file, const QString& path, const platform::ui::Node& fileNode);
    void AddExtendedCommandNodes(const ExtendedCommandFile& file, const platform::ui::Node& fileNode);
    MenuDocumentHost& m_host;
    // Where each key's record was made: a hint that FindItemIndex checks, so
    // that a key changed by an editing command only costs a walk.
    QHash<QString, int> m_keyIndex;
    QStringList m_lines;
    std::vector<bool> m_closings; // per line of m_lines: a level end the writer made up
    std::vector<int> m_entryRecords; // per menuN line of the last MenuLines: its record, -1 a level end
    int m_lineNumber = 0;
    int m_nodesWalked = 0;          // by the last MenuLines
    bool m_unsavableWalked = false; // a caption the format cannot carry met there
    QStringList m_trailingLevelEnds; // top-level level ends after the last item
    int m_openAtEnd = 0;             // submenus the end of the section closed
};

QString GetCommandBeforeSwitches(const QString& text);

// What a save of a menu section hands the section writer: the tree's lines,
// each in the form the file holds it where it reads the same, and every line
// of the section that the tree does not own, as it is: keys of other names
// and the keys after the gap where the host stops reading. Those stay past a
// gap, so that the host never starts reading them because the menu grew.
QStringList MenuSectionLines(const QStringList& treeLines, const QStringList& oldLines);
// Writes the menu's lines into the section of the file through the section
// writer against the section as read, the numbered items as one list; a
// section left empty is deleted. `written` receives the section's lines as
// handed to the writer; `differs` whether the file's section now holds other
// lines (the other program's kept or merged in), to be read again.
// `known`: by entry of treeLines, the entry of asRead's list it is (-1 new);
// none: every entry new. `writtenAs` receives, by entry of the list the
// file holds now, which entry of treeLines it is (-1: the other program's
// alone, or a level end); empty where the list is the other program's.
platform::Result<SectionWriteOutcome> WriteMenuSection(const QString& section, const QStringList& asRead,
                                                       const QStringList& treeLines, const QString& file,
                                                       const ClashQuestion& ask = AskAboutClash,
                                                       QStringList* written = nullptr, bool* differs = nullptr,
                                                       const std::vector<int>* known = nullptr,
                                                       std::vector<int>* writtenAs = nullptr);

} // namespace qorrin
