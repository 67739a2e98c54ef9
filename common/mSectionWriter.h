#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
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
// and decides by units; values compare as the reader reads them
// (platform::profile::valueAsRead), so nothing that reads the same is a change.
//   - A key-value unit is one key. A numbered list is one unit: the keys
//     for which the section's ListKeys says true (HistoryListKey, MenuListKey,
//     BarListKey, TabListKey), compared as read / ours / on disk as a whole.
//   - Only the other program changed a unit: theirs stays. Only we changed
//     it: ours is written (a list as a difference against the file as it is
//     now: keys that read the same keep their bytes, numbered keys we no
//     longer have are deleted). Both changed it, differently: a clash.
//     Two versions of a list are never combined position by position.
//   - All clashes of a commit go into one question (text 3700): Overwrite
//     writes ours, KeepTheirs leaves those units as the file has them,
//     Cancel writes nothing.
//   - A section as read with lines that is gone from the file now (file
//     deleted, emptied, section removed) is no key clash: one question
//     (3701, 3702, 3704) whose OK writes every section of this commit in that
//     file whole, as if new (for a removed section: that section), and whose
//     Cancel writes nothing. Never a fragment.
//   - After a question the sections are read again: a change made while it
//     was open is planned again, and only units not yet asked about are asked.
//
// The window is the file: after Commit, FileDiffers(i) says whether the
// file's section i holds anything other than its new lines (theirs kept,
// another program's change merged in); a section written whole after the
// question about a gone file or section holds exactly its new lines. The
// caller then reads that section again (cProfile::SectionLines) into its
// document and its lines as read; a caller whose document equals the file
// reads nothing.
//
// Adopting it: give each section its ListKeys (none for a key-value
// section), keep the lines you pass as newLines as your next oldLines when
// FileDiffers is false, and read the section again when it is true.

enum class ClashAnswer {
    Overwrite,  // write ours over the other program's change
    KeepTheirs, // leave the clashing keys as the other program wrote them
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

// Entries: Yes writes ours over theirs, No keeps theirs (our changes to those
// entries leave the document), Cancel writes nothing. The other kinds offer
// only Yes (write the whole document, every unit as if new) or Cancel.
struct SectionClash {
    QString File;    // Windows form, as the editor names it
    QString Section;
    QString Key;     // the first clashing entry (a key, a list's name, a line)
    QString Theirs;  // the value on disk now; null when the other program deleted the key
    QString Ours;    // the value to be written; null when the editor deletes the key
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

// Which key names of a section form its numbered list (one unit). Names come
// without blanks; a predicate folds case itself.
using ListKeys = std::function<bool(QStringView name)>;

// Which key-value unit a key name belongs to (names giving the same text are one).
using KeyUnits = std::function<QString(QStringView name)>;

// History sections: "0", "1", ... (decimal, no leading zero).
bool HistoryListKey(QStringView name);
// Menu sections ([user], [DirMenu]): menuN, cmdN, paramN, pathN, keyN, iconicN (N from 1).
bool MenuListKey(QStringView name);
// Button bars ([Buttonbar]): Buttoncount and buttonN, cmdN, paramN, pathN, iconicN, menuN (N from 1).
bool BarListKey(QStringView name);
// Folder tabs ([LeftTabs], [RightTabs]): N_path, N_options, N_caption (N from 0)
// and the active tab's ActiveTab, ActiveCaption, ActiveLocked (ActiveTab is a position in the list).
bool TabListKey(QStringView name);

class cSectionWriter {
public:
    explicit cSectionWriter(cProfile& profile, ClashQuestion ask = AskAboutClash);

    // Adds a section to write at Commit(); `list` picks the keys of its
    // numbered list (none: every key is its own unit). Returns the section's
    // index for FileDiffers. A section added unchanged (old equal to new)
    // costs nothing unless its file turns out deleted or emptied: then it is
    // written whole with the rest of that file's sections. blnRespell: a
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
                    const QString& strFile, ListKeys list = {}, bool blnRespell = false, KeyUnits units = {},
                    bool blnUnredirected = false);

    // Checks every added section against its file as it is now, asks about
    // clashes (once per unit), then writes. A refused write comes back as the
    // failure (naming the file); the writes before it stay queued, so a
    // caller that must be all-or-nothing calls cProfile::Discard().
    platform::Result<SectionWriteOutcome> Commit();

    // After a Commit that did not cancel: the file's section `index` holds
    // something other than its new lines, so the caller reads it again.
    bool FileDiffers(std::size_t index) const { return index < m_Differs.size() && m_Differs[index]; }

private:
    struct Pending {
        QString Section;
        QStringList OldLines;
        QStringList NewLines;
        QString File;
        ListKeys List;
        bool Respell = false;
        KeyUnits Units;
        bool Unredirected = false;
    };
    cProfile& m_Profile;
    ClashQuestion m_Ask;
    std::vector<Pending> m_Sections;
    std::vector<bool> m_Differs;
};

// One section: cSectionWriter with a single Add and Commit.
platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask = AskAboutClash, ListKeys list = {});
