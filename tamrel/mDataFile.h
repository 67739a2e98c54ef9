#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/mSectionWriter.h"
#include "platform/core/result.h"

// Tamrel's document: the data file (*.vorq) that describes the host's
// settings keys, held as an XML document, with the run-time state of every
// key read from the host files (key states), the categories generated from
// section templates, and the writing back of the user's part of it.
//
// Run-time attributes (pid, psid, ptemp, pistate, pcstate, pvalue, picon,
// pcolor, pchanged) are read and set like the others through
// GetAttributeValue and SetAttributeValue, but live beside the XML tree, one
// record per element: they never reach the file, a data file cannot bring its
// own (such attributes in a file are dropped when it loads), and tens of
// thousands of generated keys cost no XML attributes for them. A key made in
// bulk from a template keeps its other attributes in that record too. Lookups
// by id go through a table indexed by the id's number.
//
// Parsing: pugixml with no DTD processing (a DOCTYPE is kept as text, never
// read), no entity but the predefined ones and character references, nothing
// fetched. Comments, the declaration, processing instructions, whitespace
// between elements and line ends are kept, so a saved file is the file read
// plus the user's changes. The file is read and written through platform/;
// a save replaces the file atomically.
namespace tamrel {

class cIniCache;

// What the document calls in the main window that shows it. Tests fake it.
class DataFileWindow {
public:
    virtual ~DataFileWindow() = default;
    // The progress window of the key-state reading (text 3250).
    virtual void ProgressStart(const QString& strCaption, int lngMax) = 0;
    virtual void ProgressIncrease() = 0;
    virtual void ProgressFinish() = 0;
    // Refills the category tree from the document (after a load).
    virtual void BuildCategoryTree() = 0;
    // Empties the undo and redo lists (after the key states were read).
    virtual void ResetUndoRedo() = 0;
    // Hides the data file's save button and disables its menu item (after a save).
    virtual void ClearDataFileModified() = 0;
};

// The fields a section template gives its generated categories and keys.
struct TemplateFields {
    QString Title;
    QString Name;
    QString File;
    QString Section; // the name at first; each generated category's section
    QString Version;
    QString Advanced;
    QString Dialog;
    QString Pid; // the template's run-time id
};

// Image of a key value in the key list: 5 a number (the text "0", or a text
// whose leading number is not 0), else 6 (the empty text, letters, "0.0");
// 7 and 8 instead when ghosted (absent keys).
int GetCorrectIcon(const QString& strValue, bool blnGhosted);

class DataDocument {
public:
    static inline const char* const RootName = "orvane_tc_editors_data_file";

    explicit DataDocument(DataFileWindow& window);
    ~DataDocument();
    DataDocument(const DataDocument&) = delete;
    DataDocument& operator=(const DataDocument&) = delete;

    // ---- Loading ----------------------------------------------------------
    // Loads the file as the document in use: gives its elements run-time
    // ids, reads the key states from the host files (WincmdIni, WcxftpIni)
    // and has the window build the tree. A file that cannot be read or
    // parsed, or whose root element (its local name, case ignored) is not
    // the data file's, shows text 3149 with line, position and reason and
    // leaves the document in use as it was; the result is then false.
    bool LoadDataFile(const QString& strPath);
    // Gives every main_category, category, section, key and separator (in
    // this order of names, each in document order) its pid: "a", "b", "f",
    // "d", "e" followed by the next id number.
    void AssignRunTimeIds();
    // The letter followed by the next number of the run's one counter.
    QString NewRunTimeId(const QString& strLetter);

    // ---- Access -----------------------------------------------------------
    pugi::xml_document& Document() { return *m_doc; }
    const pugi::xml_document& Document() const { return *m_doc; }
    bool IsLoaded() const { return bool(m_doc->document_element()); }
    // The attribute's value, empty when missing.
    QString GetAttributeValue(const pugi::xml_node& xNode, const QString& strAttributeName) const;
    // Its "pid" and "title" as GetAttributeValue gives them, from one look-up
    // of the element's record: the category tree asks for both of every node.
    std::pair<QString, QString> GetIdAndTitle(const pugi::xml_node& xNode) const;
    // Sets the attribute, creating it when missing; keeps the lookups in step.
    void SetAttributeValue(pugi::xml_node xNode, const QString& strName, const QString& strValue);
    // Removes the attribute when the element has it.
    void RemoveAttribute(pugi::xml_node xNode, const QString& strName);
    bool HasAttribute(const pugi::xml_node& xNode, const QString& strName) const;
    // The names of the element's attributes in their order, run-time ones left out.
    QStringList AttributeNames(const pugi::xml_node& xNode) const;
    // The element whose pid is exactly the id; an empty node when none.
    pugi::xml_node GetXmlNodeByID(const QString& strID) const;
    // The text of the element's first child element of that name; empty when none.
    static QString GetChildText(const pugi::xml_node& xNode, const QString& strChildName);
    // Sets the text of that child of the element with the id; a missing child
    // is appended as the element's last child, followed by a line break.
    // Nothing happens when no element has the id.
    void SetChildText(const QString& strID, const QString& strChildName, const QString& strText);
    // The description to show for the element with the id (its template's
    // for a generated element): "\n" (any case) becomes CR LF; text 3080 when
    // it is empty or blanks only.
    QString GetDescription(const QString& strID) const;
    // Stores the text, as typed, as the description of the element with the
    // id, or of its template when it was generated.
    void SetDescription(const QString& strID, const QString& strText);
    // The section as the host has it: "[%Screen_Resolution%]" (any case)
    // becomes ResolutionSectionName (empty text while that is unknown).
    static QString ResolveSectionName(const QString& strSection);

    // ---- Key states ---------------------------------------------------------
    // Reads both host files into caches, expands the section templates
    // (unless ReadOnlyListedKeys is 1), makes the key element list and sets
    // every key's pistate, pcstate, pvalue, picon and pcolor; then the
    // window's undo and redo lists are emptied.
    void ReadHostValues();
    // Every key element of the document in document order, as the last
    // ReadHostValues (or removal of generated elements) made it.
    const std::vector<pugi::xml_node>& KeyElements() const { return m_keys; }
    // The key elements of that file, section and name (case ignored; the
    // section as the data file writes it), in document order.
    std::vector<pugi::xml_node> FindKeyElements(const QString& strFile, const QString& strSection,
                                                const QString& strName) const;
    // Makes the key element list anew, after keys were added.
    void RefreshKeyElements() { CollectKeyElements(); }
    // The name a renamed key has in its host file, recorded by the first
    // rename of a key read present; empty when none. Kept apart from
    // pistate, since keys may be named "2" or "6"; never written to the file.
    QString OldName(const pugi::xml_node& xKey) const { return m_oldNames.value(xKey.internal_object()); }
    void SetOldName(const pugi::xml_node& xKey, const QString& strName);
    // The key as its file held it when last read or saved ("as read", for
    // the save's check of another program's changes): known once the key
    // was edited; absent when the file held no such key, commented when it
    // held the key switched off. Value: the line's text after "=", its
    // quotes kept, so it compares as the host reads it. Name: the key's
    // name then (a rename changes the key's own).
    struct ReadValue {
        bool Present = false;
        QString Value;
        bool Commented = false;
        QString Name;
    };
    // Whether the key's line holds pvalue in one more pair of double quotes:
    // as its file had it (read, saved) or as an edit needs it to read back
    // as typed. LineValue is the text after "=" that this makes.
    bool ValueQuoted(const pugi::xml_node& xKey) const;
    void SetValueQuoted(const pugi::xml_node& xKey, bool blnQuoted);
    QString LineValue(const pugi::xml_node& xKey) const;
    // What an unchanged key's states say its file holds.
    ReadValue FileState(const pugi::xml_node& xKey) const;
    // Marks the key changed (pchanged) by an edit made now; EditOrder tells
    // the edits apart in the order the user made them (0: none since read).
    void MarkKeyChanged(const pugi::xml_node& xKey);
    quint64 EditOrder(const pugi::xml_node& xKey) const { return m_editOrder.value(xKey.internal_object()); }
    const ReadValue* KeyAsRead(const pugi::xml_node& xKey) const;
    void SetKeyAsRead(const pugi::xml_node& xKey, bool blnPresent, const QString& strValue, bool blnCommented = false);
    void ForgetKeyAsRead(const pugi::xml_node& xKey) { m_asRead.remove(xKey.internal_object()); }

    // ---- Numbered lists ---------------------------------------------------------
    // The shape of a host section's numbered list (a history, the start or
    // directory menu, the folder tabs), which a save merges entry by entry;
    // None for any other section. strFile as the data file names it.
    static ListShape ListShapeOf(const QString& strFile, const QString& strSection);
    // The lines of a list section as its file held it when last read or
    // saved (empty: the file held no such section then): the base of the
    // save's merge of that list. Keys edited since keep their own as-read.
    QStringList ListAsRead(const QString& strFile, const QString& strSection) const;
    void SetListAsRead(const QString& strFile, const QString& strSection, const QStringList& lines);
    // Takes every list section of the pair as it is now (the section names
    // from the caches just read of those files), except those `keep` names
    // (folded "file\nsection"): their edited keys' as-read is older.
    void TakeListsAsRead(const cIniCache& wincmd, const QString& strWincmd, const cIniCache& wcxftp,
                         const QString& strWcxftp, const QSet<QString>& keep = {});
    // The folded "file\nsection" of a list section, as `keep` names it.
    static QString ListPlace(const QString& strFile, const QString& strSection);

    // ---- Section templates --------------------------------------------------
    // Expands every section element of the document, in document order.
    void ExpandSectionTemplates(const cIniCache& wincmd, const cIniCache& wcxftp);
    void ExpandSectionTemplate(pugi::xml_node xTemplate, const cIniCache& wincmd, const cIniCache& wcxftp);
    TemplateFields ReadTemplateFields(const pugi::xml_node& xTemplate) const;
    // The sections a placeholder template makes a category of each, in the
    // files' order; none for a plain template (one category of its section).
    static std::optional<QStringList> TemplateSections(const TemplateFields& fields, const cIniCache& wincmd,
                                                       const cIniCache& wcxftp);
    // After a save: the generated categories and their keys become what the
    // files hold now (sections and keys another program added or removed,
    // what a merge renumbered); an element holding a key that waits to be
    // saved stays, and so does a key the file lacks that `keep` names. The
    // new keys take their states from the files with the others. Whether
    // any element came or went.
    bool TakeFileSections(const cIniCache& wincmd, const cIniCache& wcxftp,
                          const std::function<bool(const pugi::xml_node&)>& keep = {});
    // Makes a category of the field set before the template, fills it with
    // its keys and returns its id.
    QString AddGeneratedCategory(const TemplateFields& fields, pugi::xml_node xTemplate, const QString& strTemp,
                                 const cIniCache& wincmd, const cIniCache& wcxftp);
    void AddGeneratedKeys(pugi::xml_node xCategory, const TemplateFields& fields, const cIniCache& wincmd,
                          const cIniCache& wcxftp);
    // A new generated key of the field set named strKeyName, the last child
    // of xParent (before xBefore when given). Its empty version, advanced and
    // dialog are not written out (a missing attribute reads as empty).
    pugi::xml_node NewGeneratedKey(pugi::xml_node xParent, const TemplateFields& fields,
                                   const QString& strKeyName, pugi::xml_node xBefore = {});
    // The field set's texts as the XML tree takes them, made once for many keys.
    struct GeneratedKeyTexts {
        std::string File, Section, Version, Advanced, Dialog;
        QString Pid;
    };
    static GeneratedKeyTexts KeyTexts(const TemplateFields& fields);
    // Removes every element that has a ptemp attribute, the last first.
    void RemoveGeneratedElements();
    // Removes an element with everything inside it, and its run-time state.
    // Every removal of elements goes through here, so no lookup keeps them.
    void RemoveElement(pugi::xml_node xNode);

    // ---- Deletion queue -------------------------------------------------------
    // A generated category leaves the document before an import generates it
    // again; its keys wait here, each as a present key pending deletion
    // (states "1" and "4", a commented key too), for the next save, which
    // deletes them from their host files before it writes the changed keys
    // and then empties the queue. Queued keys are not in the document.
    struct QueuedDeletion {
        QString Name;
        QString File;
        QString Section;
        QString IniState = QStringLiteral("1");
        QString CurrentState = QStringLiteral("4");
        // The key as its file held it when last read or saved, when known,
        // so the save checks the deletion against another program's change.
        std::optional<ReadValue> AsRead;
    };
    void QueueCategoryKeysForDeletion(pugi::xml_node xCategory);
    const std::vector<QueuedDeletion>& DeletionQueue() const { return m_deletionQueue; }
    void ClearDeletionQueue() { m_deletionQueue.clear(); }
    // What is left of the queue after a save that wrote some of it.
    void ReplaceDeletionQueue(std::vector<QueuedDeletion> queue) { m_deletionQueue = std::move(queue); }

    // ---- Saving ---------------------------------------------------------------
    // Writes the document without run-time attributes and generated elements
    // to the file, replacing it atomically; the document in memory does not
    // change. On success the window clears the data file's modified state. A
    // failure keeps the old file, tells the user why and returns false.
    bool SaveDataFile(const QString& strPath);
    // The text SaveDataFile writes.
    QByteArray SavedText() const;
    // Set when a key definition was added during the run; a save then writes
    // the file, reads it back and writes it again.
    bool KeyDefinitionsAdded = false;

private:
    // The run-time attributes of one element, by their index in kRunTimeNames
    // (bit i of `present`). Tens of thousands are made at a load, so a record
    // is small: the short texts that many elements share (states, icons,
    // colours, template ids) are numbers in the document's text table, and
    // an id of the form this run gives ("d17") is its letter and number.
    //
    // A key a template generates in bulk is a bare element: its title and
    // name are `keyName` and its file, section, version, advanced and dialog
    // come from its field set (`keySet`, 1-based in m_keySets), which spares
    // the XML tree a node of every attribute of tens of thousands of keys.
    // The first write or removal of one of those attributes writes them all
    // into the tree (Materialize), as such a key was made before.
    struct RunTime {
        uint32_t present = 0;
        uint32_t pid = 0;      // the id's number; with pidText, its text's number in the table
        uint32_t texts[7] = {}; // psid, ptemp, pistate, pcstate, picon, pcolor, pchanged
        uint32_t keySet = 0;
        char16_t pidLetter = 0;
        bool pidText = false;
        QString value;          // pvalue
        QString keyName;
    };
    // The attributes every key of one generated category shares.
    struct KeySet {
        QString File, Section, Version, Advanced, Dialog;
    };

    // The run-time numbers every key a template generates starts with, and,
    // while ReadHostValues expands the templates, the key states it stamps
    // on a generated key from the host key it was made of.
    struct GeneratedNumbers {
        uint32_t psid, istate, cstate, icon;
    };
    struct StateNumbers {
        uint32_t present, commented, presentIcon, commentedIcon, inactiveColor, wincmdColor, wcxftpColor;
    };

    void UnindexSubtree(const pugi::xml_node& xNode);
    // A bulk-generated key's attribute that lives in its record, by its place
    // among title, name, file, section, version, advanced and dialog; null
    // when the element is not such a key or the place is none of those.
    // `present` tells whether the key has it (empty version, advanced and
    // dialog are not written).
    const QString* KeyAttribute(const pugi::xml_node& xNode, int lngField, bool* present) const;
    // A non-run-time attribute of any element, whether in the tree or in a
    // bulk-generated key's record.
    QString XmlAttribute(const pugi::xml_node& xNode, const char* name) const;
    // Writes a bulk-generated key's attributes into the tree, in the order
    // a generated key has them, and ends its light form.
    void Materialize(const pugi::xml_node& xNode);
    // Moves the records still in use together, after many were emptied.
    void CompactRecords();
    void CollectKeyElements();
    // The first id number from lngFrom on of a key stamped as it was
    // generated; past the marks when none.
    std::size_t NextStamped(std::size_t lngFrom) const;
    // The slot in m_byNumber (and m_stampedIds) of an id number of the two
    // runs; 0 for any other number, which has none. Numbers the counter has
    // not reached yet get theirs only when asked for with blnAhead.
    std::size_t IdSlot(long long lngNumber, bool blnAhead = false) const
    {
        if (lngNumber <= m_idBase || (!blnAhead && lngNumber > m_idCounter))
            return 0;
        if (lngNumber <= m_idBase + m_fixedSlots)
            return std::size_t(lngNumber - m_idBase);
        return lngNumber > m_readBase ? std::size_t(m_fixedSlots + (lngNumber - m_readBase)) : 0;
    }
    // Slots in use: the load's and those of the ids given out since the host files were read.
    std::size_t UsedSlots() const { return std::size_t(m_fixedSlots + (m_idCounter - m_readBase)); }
    void SetRunTime(const pugi::xml_node& xNode, int lngIndex, const QString& strValue);
    // With a key set, strKeyName is the name as an attribute stores it.
    pugi::xml_node AppendGeneratedKey(pugi::xml_node xParent, const GeneratedKeyTexts& texts,
                                      const QString& strKeyName, pugi::xml_node xBefore,
                                      uint32_t lngKeySet = 0, const GeneratedNumbers* numbers = nullptr);
    RunTime& Record(const pugi::xml_node& xNode);
    RunTime* FindRecord(const pugi::xml_node& xNode);
    const RunTime* FindRecord(const pugi::xml_node& xNode) const;
    bool HasRunTime(const pugi::xml_node& xNode, int lngIndex) const;
    // The value of a present attribute of the record.
    QString RunTimeText(const RunTime& record, int lngIndex) const;
    void SetRunTimeText(RunTime& record, int lngIndex, const QString& strValue);
    bool PidIs(const RunTime& record, QStringView strId) const;
    // The text's number in the text table, added when new.
    uint32_t TextNumber(const QString& strText);
    void IndexId(const QString& strId, const pugi::xml_node& xNode, bool blnAdd);
    const cIniCache* CacheOf(const QString& strFile, const cIniCache& wincmd, const cIniCache& wcxftp) const;
    void ShowLoadError(int lngLine, int lngPosition, const QString& strReason, const QString& strPath) const;

    DataFileWindow& m_window;
    std::unique_ptr<pugi::xml_document> m_doc;
    // The file's text, which the document was parsed in.
    QByteArray m_source;
    pugi::xml_encoding m_encoding = pugi::encoding_utf8;
    bool m_bom = false;
    int m_idCounter = 0;
    // The counter runs on across documents and readings of the host files;
    // the array below holds two runs of its numbers, so that it neither grows
    // nor is filled again with every reload: the ids the load gave out (after
    // m_idBase, m_fixedSlots of them), then those given out since the host
    // files were last read (after m_readBase).
    int m_idBase = 0;
    int m_fixedSlots = 0;
    int m_readBase = 0;
    // Records found by element; a removed element's record stays, emptied.
    std::vector<RunTime> m_records;
    std::vector<KeySet> m_keySets;
    std::vector<QString> m_texts;
    QHash<QString, uint32_t> m_textNumbers;
    QHash<const void*, quint32> m_runTime;
    // Elements by the number of their id ("d17": slot 17 - m_idBase); other
    // ids by text.
    std::vector<pugi::xml_node> m_byNumber;
    QHash<QString, pugi::xml_node> m_byOtherId;
    std::vector<pugi::xml_node> m_keys;
    std::vector<QueuedDeletion> m_deletionQueue;
    // Set while ReadHostValues expands the templates: generated keys get
    // their states as they are made, not by a lookup of their own file,
    // section and name afterwards; their id numbers are marked here.
    const StateNumbers* m_stamp = nullptr;
    std::vector<bool> m_stampedIds;
    QHash<const void*, QString> m_oldNames;
    QHash<const void*, ReadValue> m_asRead;
    QHash<QString, QStringList> m_listsAsRead; // folded "file\nsection"
    QHash<const void*, quint64> m_editOrder;
    quint64 m_edits = 0;
    // Keys by case-folded "file\nsection\nname"; rebuilt on demand after a
    // change of the document's keys marks it stale.
    mutable QHash<QString, std::vector<pugi::xml_node>> m_byPath;
    mutable bool m_byPathStale = true;
};

} // namespace tamrel
