#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/result.h"

class cProfile;

// Writes INI sections as the difference between what an editor read and what
// it holds now, so a save touches only the keys the user changed and every
// other byte of the file stays as it was (comments, notes, blank lines, keys
// the editor does not know, the order of the lines, the file's line ends).
//
// A section is given twice as "name=value" lines: as read (`oldLines`, the
// lines the editor loaded, e.g. from cProfile::SectionLines) and as it should
// be (`newLines`). Names match ignoring case and the first line of a name
// counts (as the host reads). Lines without "=" take no part: they stay in
// the file where they are. For each name:
//   - in both with the same value (compared as text, exactly): nothing written;
//   - in both with another value, or only in newLines: the value is written
//     as given (no quotes added, blanks kept) in place, or a new key goes
//     after the section's last key in the order of newLines (as the host
//     adds a key); a new key of the numbered list goes right after the
//     nearest earlier key of newLines that the file holds, in its item's block;
//   - only in oldLines: the key is deleted (never a key whose name starts
//     with ";", a line the user switched off).
//
// Another program's changes. The writer reads the section again at Commit
// when the file no longer holds it as read, and decides entry by entry;
// values compare as the reader reads them (platform::profile::valueAsRead),
// so nothing that reads the same is a change.
//   - A plain key is an entry. The section's numbered list (its ListShape)
//     is a sequence of entries as the host reads them: a history value, a
//     menu item, a button, a folder tab.
//   - A key only the other program changed stays theirs; one only we
//     changed is written; both changed it differently: a clash.
//   - A list only we changed is written as ours. A list both changed is
//     merged three ways (as read, ours, the file now) by the entries' texts,
//     the way a version-control tool merges lines: changes that touch
//     different entries are all kept, in the list's order (two insertions
//     into one gap: theirs first); an entry both changed differently, or
//     one changed and the other removed, is a clash (a side's entries put
//     in place of some as read are paired with them by likeness, so its
//     insertions beside its change are no part of the clash). A start or
//     directory menu whose merge would not nest as each side has its
//     entries (a submenu left open, an entry out of its submenu) is one
//     clash about the whole menu: never written so. The merged list is
//     numbered again and written as a difference against the file now
//     (lines that read the same keep their bytes; the list's keys the host
//     does not read are moved past its end when it grows up to them).
//   - All clashes of a commit go into one question (text 3700) that names
//     each clashing entry with both versions: Overwrite takes ours for those
//     entries, KeepTheirs takes theirs for those entries, and every other
//     change of either side is kept either way; Cancel writes nothing.
//   - A section as read with lines that is gone from the file now (file
//     deleted, emptied, section removed) is no entry clash: one question
//     (3701, 3702, 3704) whose OK writes every section of this commit in that
//     file whole, as if new (for a removed section: that section), and whose
//     Cancel writes nothing. Never a fragment. No question when our lines
//     hold no key either: both sides removed it.
//   - After a question the sections are read again: a change made while it
//     was open is planned again, and only entries not yet asked about are asked.
//
// The window is the file: after Commit, FileDiffers(i) says whether the
// file's section i holds anything other than its new lines (theirs kept,
// another program's change merged in), also after a save of no net change;
// a section written whole after the question about a gone file or section
// holds exactly its new lines. The caller then reads that section again
// (cProfile::SectionLines) into its document and its lines as read.
//
// Adopting it: give each section its ListShape (none for a key-value
// section), keep the lines you pass as newLines as your next oldLines when
// FileDiffers is false, and read the section again when it is true.

enum class ClashAnswer {
    Overwrite,  // take ours for the clashing entries
    KeepTheirs, // take the other program's version of the clashing entries
    Cancel,     // write nothing at all
};

// What the other program did, as the question tells it.
enum class OtherChange {
    Entries,        // changed entries (keys, list items, lines) this save changes too: Count of them
    FileDeleted,    // deleted the file
    FileEmptied,    // emptied the file
    FileTruncated,  // cut the file short (a whole-file format whose end is missing)
    SectionRemoved, // removed the section
};

// One clashing entry as the user sees it.
struct ClashEntry {
    QString Name;    // a key's name, a list entry's caption, a menu line
    QString Ours;    // our version as the user sees it; null when this save removes the entry
    QString Theirs;  // the other program's version; null when it removed the entry
    QString Section; // the section (or the place in a whole-file format) it is in, named with it
    unsigned OursDid = 0;   // EntryChange bits (common/mEntryMerge.h): what this save did to it
    unsigned TheirsDid = 0; // what the other program did to it
    QString OursDetail;   // shown after our version: what else tells it from theirs
    QString TheirsDetail;
    // Where a side that moved the entry put it: the submenu (or list) it
    // stands in, empty for the top, and its place there counting from 1 (0: not said).
    QString OursPlace;
    int OursAt = 0;
    QString TheirsPlace;
    int TheirsAt = 0;
    QString File;    // the file it is in, when not the question's own
    // The whole list asked about as one: Yes writes ours as it stands, No
    // keeps theirs; the other changes of that list are not kept either way.
    bool WholeList = false;
};

// Entries: Yes takes ours for the clashing entries, No keeps theirs (our
// changes to those entries leave the document), Cancel writes nothing.
// The other kinds offer only Yes (write the whole document, every unit as
// if new) or Cancel.
struct SectionClash {
    QString File;    // Windows form, as the editor names it
    QString Section; // the section (or the place in a whole-file format) of the first entry
    std::vector<ClashEntry> Entries; // the clashing entries, each named in the question
    int Count = 1;   // clashing entries in this commit
    OtherChange What = OtherChange::Entries;
    bool FormRewritten = false; // the other program also rewrote the encoding or the line ends
};

using ClashQuestion = std::function<ClashAnswer(const SectionClash&)>;

// The question as a message box: text 3700 (Yes, No, Cancel) for clashing
// entries, 3701 to 3704 (Yes, Cancel) for a file or section that is gone.
ClashAnswer AskAboutClash(const SectionClash& clash);

enum class SectionWriteOutcome {
    Unchanged, // nothing differed: the file is left alone
    Written,   // the differences are written (queued in the INI engine; Flush() puts them on disk)
    Cancelled, // the user cancelled at the clash question: nothing written
};

// A section's numbered list: which keys it holds and how the host reads
// them as entries. Keys of the list's names that the host does not read
// (past a gap, past the count) are no entries and stay as they are.
enum class ListShape {
    None,    // no list: every key is an entry of its own
    History, // "0", "1", ... until a number is missing: one value each
    Menu,    // [user], [DirMenu]: menuN with cmdN, paramN, pathN, keyN, iconicN; N from 1 until a menuN is missing
    Bar,     // [Buttonbar]: buttonN, cmdN, paramN, pathN, iconicN, menuN for N from 1 to Buttoncount (the number of buttons)
    Tabs,    // [LeftTabs], [RightTabs]: N_path, N_options, N_caption from 0 until a path is missing, and the
             // active tab (ActiveCaption, ActiveLocked) at position ActiveTab among them
};

// Whether a key name belongs to the shape's list (read by the host or not).
// Names come without blanks; letter case does not count.
bool IsListKey(ListShape shape, QStringView name);

// Which key-value unit a key name belongs to (names giving the same text are one).
using KeyUnits = std::function<QString(QStringView name)>;
// What the user sees of a key of a unit: the unit's name and the field's label.
struct UnitKeyShown {
    QString Unit;
    QString Field;
};
using UnitNames = std::function<UnitKeyShown(QStringView name)>;

// Where one of our list's entries was read: its place (from 0, in the order
// the host reads the list) in the list as read of section `Section` (an
// index Add gave: its own, or another of one document), -1 for a new entry.
struct ListOrigin {
    int Entry = -1;
    std::size_t Section = std::size_t(-1);
};

class cSectionWriter {
public:
    explicit cSectionWriter(cProfile& profile, ClashQuestion ask = AskAboutClash);

    // Adds a section to write at Commit(); `list` is the shape of its
    // numbered list (None: every key is an entry). Returns the section's
    // index for FileDiffers. A section added unchanged (the same list given
    // as old and new lines) costs nothing unless its file turns out deleted
    // or emptied: then it is written whole with the rest of that file's
    // sections; its FileDiffers stays false. blnRespell: a
    // name both hold, spelled with other letter case in newLines, counts as
    // changed: its line is deleted and written anew (after the section's last
    // key) in the new spelling, for a caller whose names are what the user edits.
    // units: for a caller whose lines hold exactly the keys it edits, its
    // switched-off ones among them: names for which it gives the same text
    // are one key-value unit (a key and its line under a comment mark:
    // clashing, asked about and kept as one), and a name beginning with ";"
    // is a key like any other (deleted when only oldLines hold it).
    // blnUnredirected: the section is read and written in strFile itself,
    // never where its redirection sends it (the redirection keys, which the
    // given file holds).
    std::size_t Add(const QString& strSection, const QStringList& oldLines, const QStringList& newLines,
                    const QString& strFile, ListShape list = ListShape::None, bool blnRespell = false, KeyUnits units = {},
                    bool blnUnredirected = false);

    // The section goes with its header when this commit leaves it without a
    // line (a history emptied, a menu emptied to its root), as the host drops
    // an empty one; one that keeps a line (a note) stays.
    void DropWhenEmptied(std::size_t index) { m_Sections[index].DropEmpty = true; }

    // A section added with units: a clash of a unit is named as the user
    // sees it (the unit by its name, each version by that name and the fields
    // that tell the versions apart), not by one of its keys.
    void NameUnits(std::size_t index, UnitNames names) { m_Sections[index].Names = std::move(names); }

    // A section added with units whose units are entries the user renames
    // (a saved search, its keys "Name_Field"): each merges as one entry, its
    // name one of its fields. `fields` tells of a key its unit (the unit's
    // name, with which the key's name begins; empty: a key of no unit, merged
    // key by key) and its field; `readAs` tells of a unit of the new lines (by
    // its name) the name of the unit of the old lines it was read as (null:
    // made new). The other program's units are paired with the units as read
    // by name, else by every field the same under another name (its rename).
    // Changes of different fields by the two sides are all kept (a rename
    // changes the name); a clash of the unit: a field both changed
    // differently, a change against a removal, or a unit of one side and
    // another of the other side holding one name (as equal ones they are one).
    void UnitsKnownAs(std::size_t index, UnitNames fields, std::function<QString(QStringView unit)> readAs);

    // Which entry as read each entry of the section's new list is (the
    // editor knows it through every rename, edit and move): by entry of
    // the new lines' list as the host reads it (a tab list's active tab at
    // its place; a menu's closing lines count and are not looked at), its
    // entry of the old lines' list, -1 for a new one. The other program's
    // entries are paired by content and likeness. Without it an entry is
    // the one read at its number (an editor that edits values where they stand).
    void KnownAs(std::size_t index, const std::vector<int>& entries);
    // The same across sections that are one document (OneDocument).
    void KnownAs(std::size_t index, std::vector<ListOrigin> origins);

    // Sections whose lists are one document (a bar and its sub-bars, each
    // in its own file): the other program's entries are paired over all of
    // them and an entry moves from one to another; each is written as its
    // part of the merged document.
    void OneDocument(const std::vector<std::size_t>& sections);

    // A tab list (ListShape::Tabs, section `list`) whose active tab's folder
    // is key `strKey` of the section added as `holder` (a panel's "path"):
    // each tab is then one entry by its folder wherever it stands, active or
    // not, and which tab is active is the other program's state, unless only
    // this save changed it. The folder key is merged and written with the
    // list, never asked about on its own.
    void ActiveFolderIn(std::size_t list, std::size_t holder, const QString& strKey)
    {
        m_Sections[list].FolderHolder = holder;
        m_Sections[list].FolderKey = strKey;
    }

    // Checks every added section against its file as it is now, asks about
    // clashes (once per entry), then writes, all under the locks of the files
    // it changes (taken together, in the one order; let go while a question
    // is open, the files read and planned again after it; a lock another
    // program keeps is asked about, and its Cancel is Cancelled), and
    // flushes the written files before it lets them go (FlushSaveFiles). A
    // refused write comes back as the failure (naming the file), with
    // nothing flushed: the writes before it stay queued, so a caller that
    // must be all-or-nothing calls cProfile::Discard().
    // Later: one commit of a save made of several, which the caller runs
    // under the locks of all its files (cSaveLocks, taken once) and flushes
    // whole or not at all. The writer takes and lets go of no lock; a file
    // whose lock the caller does not hold fails the commit and is listed by
    // FilesNotHeld(), for the caller to take it with the others and run its
    // commits again. Its question is asked with the locks held, so the
    // caller's question function must not ask the user: it answers from what
    // the user said before or cancels, and the caller asks once it let go.
    enum class Flush { Now, Later };
    platform::Result<SectionWriteOutcome> Commit(Flush when = Flush::Now);
    const QStringList& FilesNotHeld() const { return m_NotHeld; }
    // After Commit(Flush::Now): the files it put on disk, in the order
    // flushed. When the flush failed, those before the failure (the rest
    // keep their bytes); none when it failed or cancelled before writing.
    // For a caller that keeps the changes of the files not written.
    const QStringList& FilesFlushed() const { return m_Flushed; }
    // For a save run again after its questions: the answer the user gave
    // before to a clashing unit (its own clash, one entry or a list's), or
    // none. A unit it answers is not asked about again, so each keeps the
    // answer given to it, whatever the others got.
    using EarlierAnswer = std::function<std::optional<ClashAnswer>(const SectionClash& unit)>;
    void AnsweredBefore(EarlierAnswer before) { m_Before = std::move(before); }

    // After a Commit that did not cancel: the file's section `index` holds
    // something other than its new lines, so the caller reads it again.
    bool FileDiffers(std::size_t index) const { return index < m_Differs.size() && m_Differs[index]; }

    // After a Commit that did not cancel, for a list section: by entry of
    // the list its file holds now as the host reads it, which entry of our
    // new lines' lists it is (the entry and the section it was given in),
    // Entry -1 for one only the other program holds (or a closing line the
    // merge made). Empty where that is not known: a list only the other
    // program changed, and a merged tab list. For a caller that keeps
    // what the user had open and selected when it reads the file again.
    std::vector<ListOrigin> WrittenAs(std::size_t index) const;
    // After a Commit that did not cancel, for a list section both sides
    // changed (with its document): the section whose list the other
    // program's version of entry `entry` as read stands in; kNoSection
    // where it removed it or where that is not known (no merge ran). For a
    // caller that keeps an entry its own write took out of a file.
    static constexpr std::size_t kNoSection = std::size_t(-1);
    std::size_t TheirsHeldIn(std::size_t index, int entry) const;

private:
    struct Pending {
        QString Section;
        QStringList OldLines;
        QStringList NewLines;
        QString File;
        ListShape List = ListShape::None;
        bool Respell = false;
        KeyUnits Units;
        UnitNames Names;
        bool Unredirected = false;
        bool DropEmpty = false;
        std::size_t FolderHolder = kNoHolder; // ActiveFolderIn
        QString FolderKey{};
        std::optional<std::vector<ListOrigin>> Origins; // KnownAs
        UnitNames UnitFields{};                          // UnitsKnownAs
        std::function<QString(QStringView)> UnitReadAs{};
        std::size_t Group = std::size_t(-1); // OneDocument: its first section
    };
    static constexpr std::size_t kNoHolder = std::size_t(-1);
    cProfile& m_Profile;
    ClashQuestion m_Ask;
    QStringList m_NotHeld; // Later: files of the commit whose locks the caller does not hold
    QStringList m_Flushed; // Now: files the last commit flushed
    EarlierAnswer m_Before;
    std::vector<Pending> m_Sections;
    std::vector<bool> m_Differs;
    // By section: the merged list's entries as ours (none: our new list; empty: not known).
    std::vector<std::optional<std::vector<ListOrigin>>> m_Written;
    // By section, by entry as read: TheirsHeldIn.
    std::vector<std::vector<std::size_t>> m_TheirsHeld;
};

// How a save's merge pairs the numbered entries of a list the file holds
// now (nowLines) with those as read (oldLines), our entries (newLines) being
// the ones read at their numbers (no KnownAs): by number of the list now
// (from the shape's first number on), the number its entry had as read; -1
// for an entry the other program added and for a menu's closing line. For
// an editor that keeps its pending edits on their entries when the other
// program renumbered them. A tab list's active tab has no number: left out.
std::vector<int> ListNumbersAsRead(ListShape shape, const QStringList& oldLines, const QStringList& newLines,
                                   const QStringList& nowLines);

// One section: cSectionWriter with a single Add and Commit.
platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask = AskAboutClash,
                                                             ListShape list = ListShape::None);
