#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "common/mSectionWriter.h"
#include "platform/core/result.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class cSectionWriter;

namespace wendry {

class cSectionsData;

// A number written as the program writes numbers: decimal digits without a
// leading zero, at most nine; -1 for any other text.
int DecimalNumber(QStringView text);

// One item of the history store: a section marker, an entry, or the entry
// of a panel's active tab. Sub-texts "col2" to "col6" may be absent.
struct HistoryItem {
    QString key;
    QString text;
    QString tag;
    bool bold = false;
    bool dimmed = false;
    // Text colour as a colour number; -1 for the list's own colour.
    int foreColor = -1;

    // Sub-text "col<n>", n from 2 to 6; empty text when absent.
    QString col(int n) const
    {
        if (!hasCol(n))
            return QString();
        return n == 2 ? m_col2 : m_rest.value(n - 3);
    }
    bool hasCol(int n) const { return (m_present >> (n - 2)) & 1u; }
    void setCol(int n, const QString& text)
    {
        Q_ASSERT(n >= 2 && n <= 6);
        m_present |= 1u << (n - 2);
        if (n == 2) {
            m_col2 = text;
            return;
        }
        if (m_rest.size() < 4)
            m_rest.resize(4);
        m_rest[n - 3] = text;
    }
    // col3 to col6 at once from a list of four that items may share: a
    // section of a million entries keeps one copy of its "-" texts.
    void setRestCols(const QList<QString>& four)
    {
        Q_ASSERT(four.size() == 4);
        m_rest = four;
        m_present |= 0x1Eu;
    }

private:
    QString m_col2;
    QList<QString> m_rest; // col3 to col6
    quint8 m_present = 0;  // bit n - 2: col<n> is there

public:
    // The entry of its section's list as read that this one is (its place
    // in the order the host reads the list, from 0), through every rename,
    // edit and move; -1 for one made new (added, imported). Last, where it
    // costs no room.
    int read = -1;
};

// Where the store shows its progress while it reads or saves; the main
// window's progress display. The store works without one.
class HistoryProgress {
public:
    virtual ~HistoryProgress() = default;
    // Shows the display with the text of lngCaptionId and a maximum.
    virtual void ShowProgress(int lngCaptionId, int lngMaximum) = 0;
    virtual void StepProgress() = 0;
    virtual void HideProgress() = 0;
};

// The content of all nineteen history sections between reading and saving
// the host's files: an ordered list of items, numbered from 1, with an index
// by key (ignoring case). Marker of slot 0, the entries of section 0, marker
// of slot 1, ..., marker of slot 18, the entries of OldConnections, and the
// "RootNode" marker last. A marker's key is its section name, its text and
// tag the name followed by "_Section_Start", its "col2" the section's dirty
// flag ("0" or "1"). Entries carry "Key_" and a number never used before in
// this load, and their section name as tag ("_ActiveTabMark" added for a
// panel's active tab).
//
// Values absent from the host file are held as DataNotFoundString; the
// writers skip them, so absent keys stay absent. All file access goes
// through the program's cProfile (ProgramProfile), so redirected sections
// are read and written where the host keeps them.
class cHistoryStore {
public:
    explicit cHistoryStore(const cSectionsData& sections);

    // ---- The store -----------------------------------------------------------
    int Count() const { return int(m_items.size()); }
    // The item at a position from 1 to Count.
    const HistoryItem& Item(int lngPosition) const;
    HistoryItem& Item(int lngPosition);
    // The position of the item with that key (ignoring case); 0 when none.
    int PositionOfKey(const QString& strKey) const;
    // Inserts at a position from 1 to Count + 1; the item then stands there.
    void Insert(int lngPosition, HistoryItem item);
    void Remove(int lngPosition);
    // A key never used before in this load.
    QString NewKey();
    // The section shown by the visible list; DataNotFoundString after a read.
    QString CurrentSection;

    void SetProgress(HistoryProgress* progress) { m_progress = progress; }
    // The question about another program's changes a save asks (the
    // message box; a test or fuzz target answers it itself).
    void SetClashQuestion(ClashQuestion ask) { m_ask = std::move(ask); }
    // The sections the last save read again from their files.
    const QStringList& SectionsReadAgain() const { return m_readAgain; }

    // ---- Reading and saving all sections --------------------------------------
    // Builds the whole store anew from the host's two files.
    void ReadAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName);
    // Writes every section whose dirty flag is "1", then puts the files on
    // disk; the flags of the sections written are cleared only when that
    // succeeded. The first failure comes back.
    platform::Result<> SaveAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName);

    // The positions of the section's entries: (start, end); (-1, the
    // section's own marker) when it has none. For the nineteen host sections.
    std::pair<int, int> GetStartEnd(const QString& strSection) const;
    void SetSaveFlag(const QString& strSection);
    bool IsSectionChanged(const QString& strSection) const;
    // The section a tag belongs to: the text before the first "_" of a
    // marker's or active tab's tag; any other tag as it is.
    static QString GetSectionFromTag(const QString& strTag);

    // ---- The host formats ------------------------------------------------------
    // Reads one section after the entries the store already holds for it.
    void ReadHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                            const QString& strWcxftpFileName);
    // Writes one section from the store (its dirty flag stays). A section
    // whose file path is empty is never written: that is a failure.
    platform::Result<> SaveHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                                          const QString& strWcxftpFileName);

    void ReadNumberedSection(const QString& strSection, const QString& strFile);
    void ReadKeyedSection(const QString& strSection, const QString& strFile);
    void ReadTabsSection(const QString& strSection, const QString& strFile);

    // An import: what the list holds of a section before it, by text (a
    // history's folder, a tab's folder, an entry's name ignoring case), each
    // an entry as read; after it, each imported entry of such a text is that
    // entry (each claimed once, in order), not a new one.
    struct HeldEntries {
        QHash<QString, QList<int>> places; // a list's entries: their places as read
        QHash<QString, QString> names;     // name-keyed: by folded name, the name as read
    };
    HeldEntries HeldBeforeImport(const QString& strSection) const;
    void KnowImportedAs(const QString& strSection, HeldEntries held);

    // The entry name of a name-keyed key: the text before its last "_";
    // DataNotFoundString when it has none.
    static QString GetEntryBaseName(const QString& strKeyName);
    // Field n (from 0) of a tab's options as a whole number; 0 when the
    // field is missing or not a number.
    static int GetTabOption(const QString& strOptions, int lngField);

private:
    int MarkerPosition(const QString& strSection) const;
    // Where a reader inserts the section's next entry; 0 before the store
    // was built.
    int InsertionPoint(const QString& strSection) const;
    // Appends an entry of the section after the ones read so far.
    HistoryItem& AppendEntry(const QString& strSection, int& lngNext);
    void Step();
    // Room for that many more items, so a long section grows the list once.
    void Reserve(qsizetype lngMore) { m_items.reserve(m_items.size() + lngMore); }
    // A save writes what differs between the lines of a section as read
    // and the lines the store makes of it now (common's section writer), so
    // every line the user did not change keeps its bytes. Lines as read are
    // kept per section of the document's own files.
    struct LinesRead {
        QString file;
        QStringList lines;
        QString section;
        bool changed = false;  // lines other than as read: the save writes to its file
        std::size_t added = 0; // the writer's index of the section
    };
    // Kept between reading and saving: the lines in one text, one line end
    // apart (a section's lines hold none), which costs a fraction of a list
    // of a million short texts. UTF-8 where it holds them exactly; lines
    // with a lone surrogate (a UTF-16 file) are kept as they are, or they
    // would no longer compare equal to the file.
    struct KeptLines {
        QString file;
        QByteArray joined; // UTF-8
        QString wide;      // the joined lines when UTF-8 cannot hold them

        void keep(const QStringList& lines);
        QStringList lines() const;
        bool isEmpty() const { return joined.isEmpty() && wide.isEmpty(); }
    };
    // Adds a section to the save's writer; gives the writer's index of it.
    using AddSection = std::function<std::size_t(const QString& strSection, const QStringList& oldLines,
                                                 const QStringList& newLines, ListShape list, KeyUnits units,
                                                 UnitNames names)>;
    // The section's lines as the file holds them now.
    QStringList SectionLines(const QString& strSection, const QString& strFile) const;
    // SectionLines, kept as the lines read while the document is loaded.
    QStringList ReadSection(const QString& strSection, const QString& strFile);
    // The lines kept at the load for that file, else the file's lines now.
    QStringList LinesAsRead(const QString& strSection, const QString& strFile) const;
    // The section's lines as read are kept for that file: its entries' places
    // as read (HistoryItem::read) and names as read are in them.
    bool KeptFor(const QString& strSection, const QString& strFile) const;
    // Each entry of the section is the one read at its place: after a read
    // of the document's own file, and after a save whose lines became the
    // lines as read.
    void KnowAsRead(const QString& strSection);
    platform::Result<> PlanSection(const QString& strSectionName, const QString& strWincmdFileName,
                                   const QString& strWcxftpFileName, cSectionWriter& writer, QList<LinesRead>& planned);
    // Commits the writer (which drops the history sections left without a
    // line); a cancelled question is a failure without text.
    platform::Result<> CommitPlan(cSectionWriter& writer);
    // After a save of the pair stopped by `failure`: the sections of a file
    // it wrote before it stopped are saved and taken as read; a refusal
    // before any write names every file left as it was.
    platform::Result<> SaveStopped(const platform::Result<>& failure, const QList<LinesRead>& planned,
                                   const QList<int>& sections, const cSectionWriter& writer,
                                   const QString& strWincmdFileName, const QString& strWcxftpFileName);
    // The lines written become the lines as read for the next save; a
    // section whose file holds other lines (theirs kept, another program's
    // change merged, a whole rewrite) is read again from the file.
    void TakeAsRead(const QList<LinesRead>& planned, const cSectionWriter& writer, const QString& strWincmdFileName,
                    const QString& strWcxftpFileName);
    // Builds the section's entries anew from its file and keeps its lines as read.
    void RereadSection(const QString& strSection, const QString& strWincmdFileName, const QString& strWcxftpFileName);
    // Adds the document's sections of that file the save does not change,
    // so that a deleted or emptied file is written whole.
    void AddUnchanged(cSectionWriter& writer, const QString& strWincmdFileName, const QString& strWcxftpFileName);
    void PlanNumberedSection(const QString& strSection, const QString& strFile, const AddSection& add, cSectionWriter& writer);
    void PlanKeyedSection(const QString& strSection, const QString& strFile, const AddSection& add, cSectionWriter& writer);
    void PlanTabsSection(const QString& strSection, const QString& strFile, const AddSection& add, cSectionWriter& writer);
    void PlanPanel(const QString& strPanel, const QString& strFile, const HistoryItem& active);
    // The panel section's lines as the save being planned makes them, at
    // first its lines as read: an emptied Selection and a tab section both
    // change [Left]/[Right], which go to the writer once (PlanPanels).
    QStringList& PanelLines(const QString& strPanel, const QString& strFile);
    void PlanPanels(cSectionWriter& writer, QList<LinesRead>& planned);

    const cSectionsData& m_sections;
    QList<HistoryItem> m_items;
    // Keys compared ignoring case, sharing the items' own texts: a folded
    // copy of each would cost as much again as the keys themselves.
    struct FoldedKey {
        QString text;
        friend bool operator==(const FoldedKey& a, const FoldedKey& b)
        {
            return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const FoldedKey& key, size_t seed = 0) noexcept
        {
            size_t h = seed ^ 0x9E3779B97F4A7C15ull;
            for (const QChar c : key.text)
                h = (h ^ QChar::toCaseFolded(c.unicode())) * 0x100000001B3ull;
            return h;
        }
    };
    mutable QHash<FoldedKey, int> m_index;
    // Entries' keys are "Key_" and a number: found by the number, which
    // costs a few bytes an entry instead of a hash node.
    mutable std::vector<int> m_byNumber;
    mutable bool m_indexValid = false;
    int m_keyCounter = 0;
    // Lines as read by case-folded section name, taken while m_loading.
    QHash<QString, KeptLines> m_asRead;
    // A name-keyed entry's name as read, by the entry's key: its keys under
    // that name and under its name now are one entry at a save (a rename).
    QHash<QString, QString> m_namesRead;
    bool m_loading = false;
    QStringList m_readAgain;
    struct PanelPlan {
        QString section;
        QString file;
        QStringList lines;
        std::vector<std::size_t> tabs{}; // the writer's tab sections whose active folder is its path
    };
    QList<PanelPlan> m_panels;
    HistoryProgress* m_progress = nullptr;
    ClashQuestion m_ask = AskAboutClash;
};

} // namespace wendry
