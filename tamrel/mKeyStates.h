#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

#include <pugixml.hpp>

#include "common/mSectionWriter.h"
#include "platform/core/result.h"

class cProfile;

// The state engine of the host keys: the edits of the key list (value,
// delete, comment, rename, new key), their undo records and replay, and the
// one road by which Tamrel changes host files: Save, which brings each
// changed key's pair of states (pistate as the file holds it, pcstate as the
// user wants it) into its file, and the export to and import from another
// pair of host files. It works on the document only, so it runs and is
// tested without the window; the window redraws rows and keeps its commands
// in step around it.
//
// Writes go through cProfile and are flushed and checked before a key counts
// as written: a key that was not written keeps its states and its changed
// mark, and the failure comes back naming the file.
namespace tamrel {

class DataDocument;
class DataFileWindow;

// An undo record: the key's pid, FavoriteSeparator and the value before the
// edit (nothing for a comment). Its kind says what it undoes, so an empty
// old value is not taken for a comment.
enum class UndoKind {
    Value,       // restores the value with state "5", or "6" where it was switched off
    AbsentValue, // the key was absent or pending deletion: restores that
    Comment,     // toggles the comment
};
struct UndoRecord {
    QString Text;
    UndoKind Kind = UndoKind::Value;
    bool Quoted = false; // the value's line form (DataDocument::ValueQuoted)
    bool Off = false;    // a value restored switched off (state "6")
};
using UndoRecords = std::vector<UndoRecord>;

struct HostFilePair {
    QString Wincmd;
    QString Wcxftp;
};

// The options of the import/export dialog.
struct TransferOptions {
    bool Active = true;
    bool Inactive = true;
    bool ExcludeRedirection = true;
};

// One node of the import/export dialog's tree, in the tree's node order.
struct TransferNode {
    QString Key;
    bool Checked = false;
    int Parent = -1; // index of the parent node, -1 for a root
};

// Why New Key or Rename refused a name.
enum class NameCheck {
    Accepted,
    Nothing, // empty, blank, holding "=", or (Rename) the old name again: nothing happens
    Taken,   // a key of the category has it: text 225
};

class KeyStates {
public:
    KeyStates(DataDocument& document, DataFileWindow& window);

    // ---- Colours and values ---------------------------------------------------
    // The active colour of the key's file, as decimal text.
    QString ActiveColor(const pugi::xml_node& key) const;
    // A value as the host file stores it: under the host folder, with
    // "%Commander_Path%" when UnExpandPaths asks for it; never the program
    // folder's form, which the host cannot read.
    static QString HostValueForm(const QString& strValue);
    // The value part of the value editor's text: after its first "=".
    static QString EditorValue(const QString& strText);
    static bool IsRedirectionKey(const QString& strName);

    // ---- Edits (each sets pchanged) -------------------------------------------
    // State "5" with the value (stored as given), the key's icon and active
    // colour; the other elements of the same key take value, icon and colour.
    void SetValue(pugi::xml_node key, const QString& strValue);
    // State "4", empty value, ghosted icon, inactive colour.
    void Delete(pugi::xml_node key);
    // State "6", icon 4, inactive colour; the value stays.
    void Comment(pugi::xml_node key);
    // Rename within a generated category: the name refused as NameCheck says,
    // else state "7", name and title the new name; the first old name of a
    // key read present is kept for Save.
    NameCheck Rename(pugi::xml_node key, const QString& strName);
    // A key named strName as the category's last child, of its template's
    // file and dialog and the category's section: states "2" and "1".
    pugi::xml_node NewKey(pugi::xml_node category, const QString& strName, NameCheck* check);
    // The name as New Key and Rename would take it (trimmed), and whether
    // they take it for this category (except the key being renamed).
    NameCheck CheckKeyName(const pugi::xml_node& category, const QString& strName, const pugi::xml_node& except) const;

    // ---- Undo and redo --------------------------------------------------------
    // Records the key before a value edit or Delete (blnComment false), or
    // after a comment; empties the redo list.
    void PushUndoRecord(UndoRecords& undo, UndoRecords& redo, const pugi::xml_node& key, bool blnComment) const;
    // Replays the newest record of source onto its key, leaving the inverse
    // on target; returns the key (empty when it left the document).
    pugi::xml_node ReplayUndoRecord(UndoRecords& source, UndoRecords& target);
    // The window's undo and redo records: a save, export or Cancel that
    // renumbers a list moves each record of its keys to its entry's key
    // number, and drops one whose entry left the list.
    void FollowUndoRecords(UndoRecords* undo, UndoRecords* redo)
    {
        m_undo = undo;
        m_redo = redo;
    }

    // ---- Save -------------------------------------------------------------------
    // Brings every queued deletion and changed key into the pair's files:
    // redirection keys first, then the others, in document order. Success
    // only when every one of them reached the disk; the keys that did not
    // keep their states and changed marks (and queued deletions stay queued).
    // A key set or deleted since it was read goes through one section
    // writer for the whole save: a key another program changed too is asked
    // about once for the save; a key whose file ends up other than what
    // Tamrel gave (theirs kept) takes the file's value and states. The save
    // runs under the locks of all its files, taken together, and asks every
    // question before it writes any file: Cancel at any of them (or at the
    // question about a file another program keeps locked) writes nothing: a
    // failure with no text, the keys stay changed. A file that fails while
    // the files are written stops the save; the failure names the files
    // written and those not, and only keys of written files count as saved.
    platform::Result<> SaveChangedKeys(const HostFilePair& pair);
    // The clash question of Save (the message box unless a test replaces it).
    void SetClashQuestion(ClashQuestion ask) { m_ask = std::move(ask); }
    // Whether the last save or export gave keys the file's value (another program's kept), so rows show it.
    bool SaveTookFileValues() const { return m_tookFileValues; }
    // Whether the last save brought categories or keys into the document or took
    // them out (the files' sections and keys as they are now), so the tree is built again.
    bool SaveTookFileSections() const { return m_tookSections; }
    // The changed keys, in document order.
    std::vector<pugi::xml_node> ChangedKeys() const;

    // ---- Export and import --------------------------------------------------------
    // Whether a pair may be the other side of an export (blnExport) or an
    // import: a file of another kind (a bar, a menu) is refused as at Open,
    // but a settings file that holds a key the data file shows for it, none
    // of the host's own sections (a pair Tamrel exported), is one here. An
    // import's named files must exist.
    platform::Result<> CheckTransferPair(const HostFilePair& pair, bool blnExport) const;
    // Writes the checked nodes' keys into the target pair by their current
    // states (redirection keys first, or not at all); a checked generated
    // category's section is deleted first when active keys go. Into the open
    // pair's own file it goes as a save does, through one section writer:
    // a key another program changed since it was read is kept (an exported
    // key it changed too is asked about, with the clash question); Cancel
    // there exports nothing: a failure with no text.
    platform::Result<> Export(const std::vector<TransferNode>& nodes, const HostFilePair& target,
                              const TransferOptions& options);
    // Turns the source pair's keys into pending changes of the checked
    // nodes' keys, regenerating checked generated categories (their old keys
    // wait in the deletion queue). Node keys follow regenerated categories.
    // Each key keeps the open file as read (a category made anew: its old
    // one's keys'), so the save checks it against another program's change.
    // A source file that is named but missing refuses the import: the
    // result names it.
    platform::Result<> Import(std::vector<TransferNode>& nodes, const HostFilePair& source,
                              const TransferOptions& options);

private:
    // The operations of one key; false when one was refused.
    struct Outcome {
        bool Written = true;
        QString NewState; // empty: the states stay
    };
    Outcome SaveKeyToHost(cProfile& profile, const QString& strName, const QString& strOldName, const QString& strFile,
                          const QString& strSection, const QString& strValue, const QString& strIniState,
                          const QString& strCurrentState, const HostFilePair& pair, QStringList& errors);
    void RestoreAbsent(pugi::xml_node key);
    // State "6", icon 4, inactive colour.
    void SwitchOff(pugi::xml_node key);
    // Keeps the key as its file holds it before its first edit since read or saved.
    void RememberAsRead(const pugi::xml_node& key);
    // A key as a file's section lines hold it: state "1" (present), "6"
    // (commented) or "2" (absent), and its value.
    struct FileKey {
        QString State;
        QString Value;       // as Tamrel shows it: one pair of double quotes off
        bool Quoted = false; // the line held it in them
        QString Raw() const { return Quoted ? QLatin1Char('"') + Value + QLatin1Char('"') : Value; }
    };
    static FileKey FileKeyIn(const QStringList& lines, const QString& strName);
    // Takes the file's value and states for a key after a save or export left
    // the file other than Tamrel's; its unchanged elements too.
    void TakeFileValue(pugi::xml_node key, const FileKey& file);
    // The key's states, value, icon and colour as its file holds it.
    void SetFileState(pugi::xml_node key, const FileKey& file);
    // After a save, whatever the answer: every key not waiting to be saved
    // shows what its file holds now, another program's change included.
    void TakeFilesAsTheyAre(const HostFilePair& pair);
    // Another program renumbered the entries of a list with keys waiting to
    // be saved (it put an entry first, moved or removed one): each such key
    // moves to its entry's number in the file now, keeping what it was read
    // as, and the list as the file holds it becomes the one read; a key of
    // an entry the file lost goes after the list. Whether any key moved. A
    // list whose key is renamed or shown in a described category stays as it was.
    bool KeepListEditsOnTheirEntries(const HostFilePair& pair);
    // The list sections (DataDocument::ListPlace) with keys waiting to be
    // saved: their list as read stays the one those keys were edited on.
    QSet<QString> PendingLists() const;
    // The sections of a file (strFile as the data file names it) as the
    // document's keys show what it held when last read or saved, in the
    // file's order where an entire-file category knows it.
    std::vector<std::pair<QString, QStringList>> DocumentSections(const QString& strFile) const;
    // A key's file, section and name, folded: one host key.
    QString HostKeyOf(const pugi::xml_node& key) const;
    // After an export into the open files: an edited key the file holds as
    // exported takes that as read.
    void TakeExportedSections(const std::vector<TransferNode>& nodes, const HostFilePair& target);
    void ExportKey(cProfile& profile, const pugi::xml_node& key, const HostFilePair& target, QStringList& errors);
    // The lists' entries of the undo records as the running save or export
    // found them (by key id), and where each list's entries went since.
    struct UndoPlace {
        QString Logical, Section, Name;
        pugi::xml_node Category;
    };
    void NoteUndoPlaces();
    // One step of a list's renumbering: by entry number before it, the number
    // after it (-1: gone).
    void AddListMoves(const QString& strLogical, const QString& strSection, const QHash<int, int>& step);
    void MoveUndoRecords();
    // The id of the key an undo record names.
    QString RecordKeyId(const UndoRecord& record) const;
    // A row for a key of a generated category of that section, absent from
    // its file; none when no such category is left.
    pugi::xml_node AbsentRow(const QString& strLogical, const QString& strSection, const QString& strName);

    DataDocument& m_document;
    DataFileWindow& m_window;
    ClashQuestion m_ask = AskAboutClash;
    bool m_tookFileValues = false;
    bool m_tookSections = false;
    QSet<QString> m_deleted; // the host keys (HostKeyOf) the running save deletes
    UndoRecords* m_undo = nullptr;
    UndoRecords* m_redo = nullptr;
    QHash<QString, UndoPlace> m_undoPlaces;        // by key id
    QHash<QString, QHash<int, int>> m_listMoves;   // ListPlace: entry number then, number now
    QSet<QString> m_listsWritten;                  // ListPlace: renumbered by the running save's writer
};

} // namespace tamrel
