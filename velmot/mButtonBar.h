#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "common/mSectionWriter.h"
#include "common/mShortCaption.h"
#include "platform/core/result.h"
#include "platform/ui/treeview.h"

class frmProgress;

namespace velmot {

// One record per tree item, linked to it by Key. Absent texts hold
// DataNotFoundString; an absent value is never written back, an empty one is.
struct ButtonItem {
    QString Button;         // icon reference as stored
    QString ButtonExpanded; // Button through ExpandItemPath
    QString Cmd;            // command as stored; "-2" on a line break
    QString CmdExpanded;    // on a bar item: the bar file Save writes
    QString Param;
    QString Path;
    QString Iconic;
    QString Menu; // the title
    QString Key;  // "k<n>", "i1" for the root; empty once deleted
    std::int16_t Changed = 0;      // -1: the bar's file must be rewritten
    std::int16_t ExpandedOnce = 0; // -1: children's sub-bars and icons read
    // The texts of button, cmd, param, path, iconic and menu as the file held
    // them, kept only when one of them is not what its value would write
    // (quotes of the user's own): an unchanged value goes back in the
    // file's form. Empty for most items.
    QStringList AsRead;
    // The button as read that this one is, kept through every edit and move:
    // the bar item (its key, folded) whose file it was read from and its
    // place there, from 0. None (FromBar empty) for a button made here, a
    // copy, an import.
    QString FromBar;
    int FromEntry = -1;
};

// Tags of tree items.
inline const QString TagSeparator = QStringLiteral("t1");
inline const QString TagButton = QStringLiteral("t2");
inline const QString TagSubBar = QStringLiteral("t3");
inline const QString TagRoot = QStringLiteral("t4");
inline const QString TagLineBreak = QStringLiteral("t5");

// A bar of more positions is refused whole: a bar read in part would lose
// the rest at its next save.
constexpr int MaxBarItems = 10000;

// A section saved with the bars, as read and as it should be.
struct SectionAlongside {
    QString Section, File;
    QStringList OldLines, NewLines;
    bool Differs = false; // after the save: the file's section holds other lines than NewLines
    bool Written = false; // after the save: on disk (or nothing was to be written)
};

// Whether two paths name one bar file: the same text or the same host path
// (another drive's name for it, "." and ".."), ignoring case. A bar is one
// bar by its file: reached by two names it is read and written once.
bool IsSameBarFile(const QString& a, const QString& b);

// The item table of one loaded main bar with its sub-bars, and the reading
// and writing of bar files into and out of the tree. The tree holds one item
// per record, under the record's key.
class cButtonBars {
public:
    explicit cButtonBars(platform::ui::TreeView& tree) : m_tree(tree) {}

    std::vector<ButtonItem> ItemTable;
    int LastItemIndex = -1;
    // The main bar as opened; a button leading back to it is never a sub-bar.
    QString mstrMainBarFile;
    // The progress window of the load or save under way, when one is open:
    // the reader raises its maximum by each bar's count and both steps it
    // once per item.
    frmProgress* Progress = nullptr;

    // Empties the table for a new load: 201 cleared slots, keys from "k1".
    void ResetItemTable();
    // Index of the first record keyed `key` (ignoring case); LastItemIndex + 1 when none.
    int FindItemIndex(const QString& key) const;
    // Takes the next slot, growing the table by 200 when needed.
    void GrowItemTable();
    // Appends a record with every text absent but its key.
    void NewItemRecord(const QString& key);
    QString NewItemKey();
    // Marks the bar holding the selected item for rewriting.
    void MarkBarChanged(const platform::ui::Node& selected);

    // Appends the items of the file's section Buttonbar under parent. Items
    // run to Buttoncount as the host reads them; a bar without the count
    // runs to its highest numbered line. A file that is not a bar, or holds
    // more than MaxBarItems positions, is refused whole after a message
    // naming it (false); a bar item so refused is never written.
    bool ReadButtonBar(const QString& file, const platform::ui::Node& parent);
    // Writes the differences between what the bar item's file held when it
    // was read and its items now, as one file replacement: keys the items do
    // not hold, comments, notes and values left as they were stay byte for
    // byte. On failure the old file stays and the mark too.
    platform::Result<SectionWriteOutcome> WriteButtonBar(const platform::ui::Node& item,
                                                         ClashQuestion ask = AskAboutClash);
    // The same for every changed bar among the items, with one question
    // about another program's changes for them all, asked before any file
    // is written (Cancel writes none). The bars read among the items (the
    // main bar and its sub-bars, changed or not) are one document: each
    // button is known as the button as read it is (FromBar, FromEntry),
    // and the other program's buttons are paired over all the bars, so a
    // button moves from one bar file to another. A bar whose file now holds
    // something else than its items (the other program's version kept or
    // merged in, a whole rewrite) is read again into the tree and its
    // baseline; those bar items go into `reread`, for the window, and
    // ItemBefore tells which item each of its buttons was.
    // `alongside`: sections of other files saved in the same step and asked
    // about in the same question (the appearance keys of the host settings
    // file); each learns whether its file was written and now holds other
    // lines. The files are written one after another: a failure stops there,
    // names what was written and what was not, and leaves every bar not
    // written marked, its changes in the window; a bar written that holds
    // one not written takes its file in place (TakeWrittenFile) and goes
    // into `reread` too. A button the user moved out of a bar written into
    // one not written takes the other program's changes of it where the
    // write took them out of their one file; where a file not written holds
    // the other program's version, or it removed the button, the button
    // stays the one as read (KeepGone) for the next save to merge or ask.
    platform::Result<SectionWriteOutcome> WriteButtonBars(const std::vector<platform::ui::Node>& items,
                                                          ClashQuestion ask = AskAboutClash,
                                                          std::vector<platform::ui::Node>* reread = nullptr,
                                                          std::vector<SectionAlongside>* alongside = nullptr);
    // After a save that read the bar item's file again: the item that its
    // button at `position` (from 0) was before the save (none: the other
    // program's alone, or not known). Found by the bar's file.
    platform::ui::Node ItemBefore(const platform::ui::Node& bar, int position) const;
    // Whether the bar item's file had no Buttoncount when it was read.
    bool ReadWithoutCount(const platform::ui::Node& item) const;
    // Drops the bar item's children (their records lose their keys) and reads
    // its file again under it; its sub-bars are read at the next expand.
    void ReadBarAgain(const platform::ui::Node& item);
    // Loads the sub-bars among the children of an item.
    void ReadSubBars(const platform::ui::Node& item);

    // The sub-bar item ("t3") whose bar file is this one (IsSameBarFile);
    // none when no sub-bar loaded it.
    platform::ui::Node FindBarNode(const QString& strFile);
    // Whether the file is the main bar's (IsSameBarFile).
    bool IsMainBar(const QString& strFile) const;

    // While one is open, FindBarNode answers from a file-to-bar table made
    // by one pass over the tree, which ReadSubBars keeps as it makes
    // sub-bars; otherwise reading every bar of a large tree scans the tree
    // once per button. Open it only around reading: an item made a sub-bar
    // or given another file by other code meanwhile is not seen.
    class BarLookupScope {
    public:
        explicit BarLookupScope(cButtonBars& bars);
        ~BarLookupScope();
        BarLookupScope(const BarLookupScope&) = delete;
        BarLookupScope& operator=(const BarLookupScope&) = delete;

    private:
        cButtonBars& m_bars;
    };

    // The first record whose CmdExpanded equals the command (ignoring case);
    // -1 when none. Deleted items (empty Key) are passed over: a deleted
    // button is no duplicate.
    int FindItemByCommand(const QString& strCommand) const;

    ButtonItem* Record(const platform::ui::Node& node);

    // The button a Cut takes out, with its sub-bar's items when it leads to
    // one, held until its paste: the paste is that button again, its fields
    // as they were and its sub-bar with the user's edits in it, not read
    // again. A save that gives the bar it was cut from a new baseline, a read
    // of that bar and a new load drop its identity (the file as now written
    // no longer holds it): the paste is then a new button.
    void HoldCut(const platform::ui::Node& item);
    // Puts what HoldCut took into the empty item just made (its key stays)
    // and lets it go; false when nothing is held. The sub-bar's items come
    // back only while no other item has its file loaded.
    bool PasteHeld(const platform::ui::Node& item);
    void DropHeld()
    {
        m_held.clear();
        m_heldAsRead.clear();
    }
    bool HoldsCut() const { return !m_held.empty(); }

private:
    void RememberKey(int index);
    // The same with the file's key (BarFileKey) found already: a bar of many
    // sub-bars resolves each path once.
    platform::ui::Node FindBarNode(const QString& strFile, const QString& fileKey);
    bool IsMainBar(const QString& strFile, const QString& fileKey) const;
    // The main bar's key, made again when mstrMainBarFile changes.
    mutable QString m_mainBarKeyOf, m_mainBarKey;
    // The section lines the bar item's file held when read, and those its
    // items make now; false when the item is no changed bar.
    // blnAny: also for a bar not marked changed.
    bool BarLines(const platform::ui::Node& item, QStringList& oldLines, QStringList& newLines, bool blnAny = false);

    // After a save that wrote the bar item's file but not a bar among its
    // items: its items take the file as now written (the other program's
    // changes, its new buttons, the order), each kept item with its own
    // sub-bar, so a bar not written keeps the user's edits and the file is
    // the baseline of the next save. `before`: its items as written, by
    // entry of its list (the writer's section `section`); `origins`: the
    // writer's WrittenAs. False, nothing changed, when an entry cannot be
    // told or an item holding a bar not written is gone from the file.
    // `stays`: an item the file does not hold that stays, after the file's.
    bool TakeWrittenFile(const platform::ui::Node& item, const std::vector<platform::ui::Node>& before, std::size_t section,
                         const std::vector<ListOrigin>& origins,
                         const std::function<bool(const platform::ui::Node&)>& holdsUnwritten,
                         const std::function<bool(const platform::ui::Node&)>& stays);

    // After a save that failed part way, for a bar written whose baseline
    // is new: the buttons of its old baseline no item claimed (`claimed`, by
    // entry) are appended to the new one, so the next save still knows
    // where the other program's version of them came from. Returns each
    // kept one's entry there, by its old entry.
    QHash<int, int> KeepGone(const QString& barKey, const QStringList& oldLines, int oldPositions,
                  const std::function<bool(int)>& claimed);

    // After a save that failed part way, for a bar not written: its button
    // as read at `entry` leaves its baseline (the merge put it into a bar
    // written); the entries after it, and the items known as them, move up.
    void DropFromBaseline(const QString& barKey, int entry);
    // The other way: the other program's button (its lines) joins the
    // baseline at `entry`; the entries from there, and their items, move down.
    void AddToBaseline(const QString& barKey, int entry, const QStringList& button);

    // What a bar item's file held when it was read: the writer's baseline.
    struct BarAsRead {
        QStringList Lines;
        int Positions = 0; // positions read
        bool HasCount = false;
        bool Refused = false;
        int Gone = 0; // buttons past the file's own, kept by KeepGone
    };
    QHash<QString, BarAsRead> m_asRead; // folded key of the bar item -> its file as read
    // After a save, by bar file (BarFileKey): the item each button of the
    // file's list was before the save.
    QHash<QString, std::vector<platform::ui::Node>> m_before;
    // What HoldCut took: the subtree in its order (Parent: the index of the
    // item's parent in it, -1 for the button cut), and the baselines of the
    // sub-bars in it by their old folded keys.
    struct HeldItem {
        ButtonItem Record;
        int Parent = -1;
        QString Text, Tag;
        platform::ui::ImageRef Image;
    };
    std::vector<HeldItem> m_held;
    QHash<QString, BarAsRead> m_heldAsRead;
    // The held items' identities in bars whose baseline is made again go;
    // so do the held sub-bars' items when one of `written` is their file.
    void DropHeldIdentities(const QSet<QString>& barKeys, const QStringList& written = {});

    platform::ui::TreeView& m_tree;
    int m_keyCounter = 0;
    // Folded key -> index of the record that took it: a hint FindItemIndex
    // checks against the table before it scans, so that a bar of thousands
    // of buttons is not searched once per button.
    QHash<QString, int> m_keyIndex;
    // A bar file's BarFileKey -> its sub-bar item, while a BarLookupScope is open.
    QHash<QString, platform::ui::Node> m_barLookup;
    int m_barLookupDepth = 0;
};

// Why the file cannot be opened as a bar, naming it; empty when it can (a
// missing or empty file is a bar without items).
QString CheckBarFile(const QString& file);

// Whether the path's extension is "bar", any case.
bool IsBarFile(const QString& strPath);
// The text before the first "/", trimmed; the whole text when it has none.
QString CutAtSlash(const QString& strText);
// A stored value as a real path: CutAtSlash, RemoveQuotes, ExpandPath.
QString ExpandItemPath(const QString& strValue);

} // namespace velmot
