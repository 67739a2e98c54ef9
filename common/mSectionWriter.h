#pragma once

#include <QString>
#include <QStringList>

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
// lines the editor loaded, e.g. from cProfile::ReadSectionKeysNameAndValue
// with WholeSectionRoom) and as it should be (`newLines`). Names match
// ignoring case and the first line of a name counts (as the host reads).
// Lines without "=" take no part: they stay in the file where they are.
// For each name:
//   - in both with the same value (compared as text, exactly): nothing written;
//   - in both with another value, or only in newLines: the value is written
//     as given (no quotes added, blanks kept) in place, or a new key goes
//     after the section's last key in the order of newLines;
//   - only in oldLines: the key is deleted.
// Only the keys that differ are written; where an edit renumbers keys (an
// item inserted in a menu), just the renumbered keys differ.
//
// Another program's changes: before writing, each key about to be written is
// compared with the file as it is now. A key the other program changed too
// (now neither the read value nor ours) is a clash; all clashes of one commit
// are put in one question naming the file and the first clash. Keys the other
// program changed that the editor did not are never written over.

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

class cSectionWriter {
public:
    explicit cSectionWriter(cProfile& profile, ClashQuestion ask = AskAboutClash);

    // Adds a section to write at Commit(). blnRespell: a name both hold,
    // spelled with other letter case in newLines, counts as changed: its line
    // is deleted and written anew (after the section's last key) in the new
    // spelling, for a caller whose names are what the user edits.
    void Add(const QString& strSection, const QStringList& oldLines, const QStringList& newLines,
             const QString& strFile, bool blnRespell = false);

    // Checks every added section against its file as it is now, asks once
    // about clashes, then writes the differences. A refused write comes back
    // as the failure (naming the file); the writes before it stay queued, so
    // a caller that must be all-or-nothing calls cProfile::Discard().
    platform::Result<SectionWriteOutcome> Commit();

private:
    struct Pending {
        QString Section;
        QStringList OldLines;
        QStringList NewLines;
        QString File;
        bool Respell = false;
    };
    cProfile& m_Profile;
    ClashQuestion m_Ask;
    std::vector<Pending> m_Sections;
};

// One section: cSectionWriter with a single Add and Commit.
platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask = AskAboutClash);
