#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "platform/core/result.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

class cSectionWriter;

namespace wendry {

class cSectionsData;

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
    std::array<std::optional<QString>, 5> cols;

    // Sub-text "col<n>", n from 2 to 6; empty text when absent.
    QString col(int n) const { return cols.at(n - 2).value_or(QString()); }
    bool hasCol(int n) const { return cols.at(n - 2).has_value(); }
    void setCol(int n, const QString& text) { cols.at(n - 2) = text; }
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
    // A save writes what differs between the lines of a section as read
    // and the lines the store makes of it now (common's section writer), so
    // every line the user did not change keeps its bytes. Lines as read are
    // kept per section of the document's own files.
    struct LinesRead {
        QString file;
        QStringList lines;
        QString section;
        bool emptied = false; // lines as read, none now
    };
    using AddSection = std::function<void(const QString& strSection, const QStringList& oldLines,
                                          const QStringList& newLines)>;
    // The section's lines as the file holds them now.
    QStringList SectionLines(const QString& strSection, const QString& strFile) const;
    // SectionLines, kept as the lines read while the document is loaded.
    QStringList ReadSection(const QString& strSection, const QString& strFile);
    // The lines kept at the load for that file, else the file's lines now.
    QStringList LinesAsRead(const QString& strSection, const QString& strFile) const;
    platform::Result<> PlanSection(const QString& strSectionName, const QString& strWincmdFileName,
                                   const QString& strWcxftpFileName, cSectionWriter& writer, QList<LinesRead>& planned);
    // Commits the writer and drops the history sections left without a
    // line; a cancelled question is a failure without text.
    platform::Result<> CommitPlan(cSectionWriter& writer, const QList<LinesRead>& planned);
    // The lines written become the lines as read for the next save.
    void TakeAsRead(const QList<LinesRead>& planned);
    void PlanNumberedSection(const QString& strSection, const QString& strFile, const AddSection& add);
    void PlanKeyedSection(const QString& strSection, const QString& strFile, const AddSection& add);
    void PlanTabsSection(const QString& strSection, const QString& strFile, const AddSection& add);
    void PlanPanel(const QString& strPanel, const QString& strFile, const HistoryItem& active, const AddSection& add);

    const cSectionsData& m_sections;
    QList<HistoryItem> m_items;
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = false;
    int m_keyCounter = 0;
    // Lines as read by case-folded section name, taken while m_loading.
    QHash<QString, LinesRead> m_asRead;
    bool m_loading = false;
    HistoryProgress* m_progress = nullptr;
};

} // namespace wendry
