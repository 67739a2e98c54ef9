#pragma once

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/mSectionWriter.h"
#include "common/mTextLines.h"
#include "drusk/mMenuLines.h"
#include "platform/ui/treeview.h"

namespace drusk {

class cIncFile;
class MenuWindow;

// Node tags: the kinds of the menu tree's items.
inline const QString TagRoot = QStringLiteral("root");
inline const QString TagPopup = QStringLiteral("popup");
inline const QString TagCommand = QStringLiteral("command");
inline const QString TagSeparator = QStringLiteral("MENUITEM SEPARATOR");
inline const QString TagStartMenu = QStringLiteral("STARTMENU");
inline const QString TagHelpBreak = QStringLiteral("HELP_BREAK");
inline const QString TagCommentBlock = QStringLiteral("cb");
inline const QString TagCommentLine = QStringLiteral("ci");

// Settings of the section Drusk that the menu file and the tree's looks use.
struct MenuFileSettings {
    int CommentsInGroup = 1;
    int IndentSpaces = 4;
    QString SeparatorCaption = QString(32, QLatin1Char('-'));
    QColor ForegroundColor{Qt::black};
    QColor BackgroundColor{Qt::white};
    QColor CommentForeColor{0, 128, 0};
    QColor SeparatorLineForecolor{255, 0, 0};
    QColor CurrentMenuForecolor{0, 255, 255};
    QColor CurrentMenuBackcolor{0, 0, 160};
};

// A stripped menu-file line's parts.
QString TrimBlanksAndTabs(QString strLine);
// The text strictly between the first and the last double quote; none with
// fewer than two.
std::optional<QString> GetQuotedCaption(QString strLine);
// The text after the last comma, spaces trimmed; the whole line without a comma.
QString GetMenuItemCommand(const QString& strLine);
// The text after the last ";" of a node key.
QString GetKeySuffix(const QString& strKey);
// The catalogue row a command item's key names; -1 for an "x" key (a command
// the catalogue does not hold) and for any other key.
int NodeKeyRow(const QString& strKey);
// The command text an "x" key carries: everything after its first ";".
QString KeyCommandText(const QString& strKey);
// One character (a code point) in UTF-8.
QByteArray EncodeUtf8Char(char32_t ch);

// How a save ended.
enum class SaveOutcome { Saved, Cancelled, Failed };

// Menus nest deeper than this nowhere but in a broken or hostile file: such
// a file is refused rather than read into a tree every walk must descend.
constexpr int kMaxMenuDepth = platform::ui::kMaxTreeDepth;

// The document of the menu editor: the main window's tree TreeView1 as the
// contents of a main-menu file, with its reader, writer and decoration. It
// works on the tree and the catalogue it is given and calls the window's
// steps through MenuWindow. Messages go through the platform's responder.
class MenuDocument {
public:
    MenuDocument(platform::ui::TreeView& tree, cIncFile& catalogue, MenuWindow& window);

    // Replaces the tree by the file's contents. False when the user cancelled
    // at the invalid lines' message or the file could not be read: the
    // window then started a new document. The file is never written.
    // `blnQuietInvalidLines` reads past lines the reader cannot use without
    // the message (the reopen after a save: the user was told at the open).
    bool ParseMenuFile(const QString& strFile, bool blnQuietInvalidLines = false);
    // Writes the tree to the file in the save mode: lines of items the user
    // did not change keep their bytes (also lines the reader could not use),
    // new and changed items take the file's indentation and line end.
    // Against another program's change: when only it changed the file, its
    // file stays and the tree is read from it again; when both did, the two
    // are merged entry by entry (an entry known wherever either side moved
    // it) and the entries both treated differently are asked about once,
    // all read, merged and written under the file's lock. A file that
    // only took other line ends or another encoding takes our changes in its
    // new form; a deleted, emptied or cut-short file is written whole or not
    // at all. The old file stays whole when anything fails, and a failure is
    // reported to the user.
    [[nodiscard]] SaveOutcome SaveMenuFile(const QString& strFile, int lngSaveMode);
    // The lines SaveMenuFile writes, without writing them (not merged with
    // changes on disk).
    QStringList BuildLines();
    // The document no longer stands for a file read (File > New).
    void ForgetFile();
    void DecorateMenuTree();
    void DetectSaveMode(const QString& strCommand);
    QString GetCommandTextBySaveMode(const QString& strKey) const;
    QString MakeNodeKey(const QString& strSuffix);
    void RestoreNodeColours();
    void RestoreFolderIcons();

    // After a save that read the file again: the node that now stands for a
    // node of the tree before it (the same entry, wherever the merge put
    // it); none where that entry is gone.
    platform::ui::Node SuccessorOf(const platform::ui::Node& before) const;
    // Whether a node of the tree read again stands for one before it.
    bool IsCarried(const platform::ui::Node& now) const { return m_Carried.count(now) > 0; }

    // Catalogue reload under an open menu: note each command item's command
    // before the load, bind each item to its command's new row after it (an
    // item whose command is gone becomes an "x" item carrying the command).
    std::vector<std::pair<platform::ui::Node, QString>> NoteCommandItems() const;
    void RebindCommandItems(const std::vector<std::pair<platform::ui::Node, QString>>& noted);

    MenuFileSettings Settings;

    platform::ui::Node mtvRootNode;
    platform::ui::Node mtvSelectedNode;
    platform::ui::Node mtvCurrentMenuNode;
    int SaveMode = 1;
    int mlngNodeKeyCounter = 0;
    int mlngCommandsInMenu = 0;
    QString mstrStartMenuNodeKey;
    QString mstrHelpBreakNodeKey;
    bool mblnDocumentChanged = false;
    bool mblnDocumentHasFile = false;
    // The encoding of the menu file read last (UTF-16 LE is written back as such).
    TextFileEncoding FileEncoding = TextFileEncoding::Ansi;
    // Asked when the file changed on disk where this save changes it too.
    ClashQuestion AskClash = AskAboutClash;

private:
    // One line the tree stands for: an item, a menu's opening or closing,
    // a comment block's header or a comment. Sig tells two lines of the same
    // meaning apart from all others, whatever their spelling in the file: its
    // kind, level, caption and command, the caption shared with the tree's
    // own text rather than copied into one joined string per line.
    struct Signature {
        QChar Kind;
        int Level = 0;
        QString Text;
        QString Identity; // a command's, else empty
        bool operator==(const Signature&) const = default;
    };
    struct Entry {
        Signature Sig;
        int Raw = -1;        // its line among the lines read; -1 when the file has none
        QString Text;        // the line as the writer makes it
        QString Command;     // a catalogue command in the save mode, else empty
        bool BlankBefore = false;
        bool BlankAfter = false;
        // Its line among the lines read, for an entry the save keeps as it
        // was: a merge that places it anew in the other program's file
        // writes that line's text; -1 for others.
        int AsRead = -1;
        // The tree's node it stands for (none for lines read), and the entry
        // as read that node came from (index in the entries as read; -1:
        // made new).
        platform::ui::Node Node;
        int Origin = -1;
    };
    // What a line read keeps for matching at the next save.
    struct ReadEntry {
        Signature Sig;
        int Raw = -1;
    };
    static size_t HashOf(const Signature& sig);
    // What the save writes: a line read (Raw), an entry made anew (Made),
    // an entry the file lacks that is written only when needed (Missing) or
    // an empty line made anew (Blank).
    struct PlanLine {
        enum Kind { Raw, Made, Missing, Blank } kind;
        int index; // a line read (Raw) or an entry; -1 for Blank
        int entry; // the entry a line read stands for; -1 for other lines
        bool replaces = false; // made where the line of the item it changes stood
        bool spaced = false;   // the plan holds the blank lines around it: the writer adds none
        bool moved = false;    // an entry's line read, written at the entry's new place
    };

    // What the reader makes of a file's lines, without a tree: items in
    // line order, each with its parent (-1: the menu bar), the line it came
    // from and, for a menu, the line of its END_POPUP.
    struct ReadItem {
        int Parent = -1;
        QString Tag;
        QString Text;
        QString Command; // a command item's command as read
        int Line = -1;
        int EndLine = -1;
    };
    struct ItemsRead {
        std::vector<ReadItem> Items;
        int OpenMenu = -1; // the menu left open at the end, -1 for none
        int InvalidCount = 0;
        int FirstInvalid = -1;
        QString FirstInvalidText;
        std::optional<QString> IndentUnit;
        std::optional<QString> SaveModeCommand;
        bool TooDeep = false; // menus nest deeper than kMaxMenuDepth: read no further
    };
    struct NodeShape;
    struct ItemShape;

    QString MakeCommandNodeKey(const QString& command);
    bool ReportInvalidLines(const QString& strFile, int lngCount, int lngFirst, const QString& strLine);
    ItemsRead ReadItems(const MenuFileLines& file, const std::function<void()>& step = {}) const;
    // The lines read as items and, given `entries`, the entries they stand
    // for as the writer makes them, each with its line.
    ItemsRead ReadLines(const MenuFileLines& file, std::vector<Entry>* entries) const;
    // The entries of a menu in file order, walked without recursion: with
    // `made` the lines as the writer makes them; into `read` in their lean
    // form when given, else into `out`.
    // `handles`, when given, gets each entry's item (a menu's for its
    // END_POPUP).
    template <class Shape>
    void WalkEntries(const Shape& shape, bool made, std::vector<Entry>* out, std::vector<ReadEntry>* read,
                     std::vector<typename Shape::Handle>* handles = nullptr) const;
    // The entries of the tree, as the writer makes them.
    std::vector<Entry> BuildMenuLines();
    // A version of the file: its lines, the entries they stand for, the
    // save mode they were written in and their most used line end.
    struct Version {
        const MenuFileLines* Lines;
        const std::vector<ReadEntry>* Entries;
        int SaveMode;
        QString LineEnd;
    };
    Version BaseVersion() const { return {&m_Base, &m_BaseEntries, m_BaseSaveMode, m_LineEnd}; }
    // The lines of `base`, kept where the entries match, changed where not.
    std::vector<PlanLine> PlanLines(const std::vector<Entry>& entries, const Version& base) const;
    platform::ui::Node AddNode(const platform::ui::Node& parent, const QString& key, const QString& text,
                               const QString& tag);
    QString IndentOf(int level) const;
    QString CommandIdentity(const QString& strKey) const;
    // The lines a save writes: the plan's lines in an encoding and with a
    // line end for the lines made anew (for the lines kept too where the
    // file's form is not the one read), where each entry stands, and the
    // characters the encoding lacks.
    struct OurLines {
        std::vector<RawLine> Lines;
        std::vector<int> EntryAt;
        QString Missing;
    };
    OurLines WriteLines(const std::vector<Entry>& entries, const std::vector<PlanLine>& plan,
                        TextFileEncoding encoding, const QString& lineEnd, const Version& base) const;
    // The document is saved as `written` (the bytes on disk), each entry's
    // line at entryAt: the next save compares with it.
    void Commit(const QString& strFile, MenuFileLines written, const QByteArray& bytes, std::vector<Entry>& entries,
                const std::vector<int>& entryAt);
    void Rebase(MenuFileLines lines, const QByteArray& bytes, std::vector<ReadEntry> entries, const QString& strFile);

    // An entry both sides treated differently, as the user sees it: the
    // menus it is in, the entry's name, each side's version (null where
    // that side removed it) and where a side that moved it put it.
    struct MenuClash {
        QString Path;
        QString Name;
        QString Ours;
        QString Theirs;
        QString OursDetail; // what else tells each version from the other: an item's command
        QString TheirsDetail;
        unsigned OursDid = 0; // what each side did to it (EntryChange bits)
        unsigned TheirsDid = 0;
        QString OursPlace; // the menu a move put it in (empty: the one it was read in)
        int OursAt = 0;    // its place there, from 1
        QString TheirsPlace;
        int TheirsAt = 0;
        // The clash as asked about: its answer holds while it stays so.
        QString Key() const
        {
            return QStringList{Path, Name, Ours, OursDetail, Theirs, TheirsDetail, QString::number(OursDid),
                               QString::number(TheirsDid), OursPlace, QString::number(OursAt), TheirsPlace,
                               QString::number(TheirsAt)}
                .join(QLatin1Char('\x1f'));
        }
    };
    struct MenuMerge {
        // The merged menu's lines as the writer makes them; each entry that
        // one of ours stands for carries its node.
        std::vector<Entry> Merged;
        std::vector<MenuClash> Clashes;
    };
    // The menu as read (base), ours and theirs merged as one document whose
    // containers are the menus: our entries known by their origins, the
    // other program's paired by content and likeness, field by field. Each
    // clash takes ours unless `answers` says otherwise by its Key.
    MenuMerge MergeMenus(const std::vector<ReadEntry>& base, const std::vector<Entry>& ours,
                         const std::vector<Entry>& theirs, const QHash<QString, bool>& answers) const;
    // An entry as the question names it.
    QString SeenAs(const Signature& sig) const;

    platform::ui::TreeView& m_Tree;
    cIncFile& m_Catalogue;
    MenuWindow& m_Window;

    // Per read: the em_ names met, in order.
    QStringList m_EmNames;
    QSet<QString> m_EmSeen; // the same, case-folded
    // The file as read or last saved, and the entries its lines stand for.
    bool m_HasBase = false;
    QString m_BaseFile;
    QByteArray m_BaseBytes;
    MenuFileLines m_Base;
    std::vector<ReadEntry> m_BaseEntries;
    int m_BaseSaveMode = 1;
    // By node of the tree: the entry as read it came from (index in
    // m_BaseEntries). Nodes made new have none; a node keeps its own through
    // every edit that keeps the node (rename, moves, drag and drop).
    std::unordered_map<platform::ui::Node, int> m_Origins;
    // A save that reads the file again: the line each of our entries was
    // written at, and after the read the nodes that stand for them now.
    std::vector<std::pair<int, platform::ui::Node>> m_Carry;
    std::unordered_map<platform::ui::Node, platform::ui::Node> m_Successors;
    std::unordered_set<platform::ui::Node> m_Carried;
    // The file's style for the lines made anew; without an indented line
    // the setting IndentSpaces.
    std::optional<QString> m_IndentUnit;
    QString m_LineEnd = QStringLiteral("\r\n");
    int m_IndentComments = 0;
};

} // namespace drusk
