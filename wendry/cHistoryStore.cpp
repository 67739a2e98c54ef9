/*
 * Keeps the history sections as one flat list in which marker items divide the entries, so a
 * section is whatever stands between its marker and the next one. A load lays down the whole row
 * of markers first, then has the section readers insert entries between them. Edits raise a flag
 * on the section's marker, and a save plans the flagged sections into one shared writer, commits
 * it, flushes the files and only then lowers the flags. Positions are found through a key index
 * that is thrown away when the list shifts and built again at the next lookup, so a position must
 * not be held across an insertion or removal.
 */
#include "wendry/cHistoryStore.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mSectionWriter.h"
#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "wendry/cSectionsData.h"

#include <QSet>

namespace wendry {

namespace {

const QString kSectionStart = QStringLiteral("_Section_Start");
const QString kActiveTabMark = QStringLiteral("_ActiveTabMark");

} // namespace

cHistoryStore::cHistoryStore(const cSectionsData& sections) : m_sections(sections)
{
}

const HistoryItem& cHistoryStore::Item(int lngPosition) const
{
    // Positions count from 1, so the 0 that PositionOfKey gives for an unknown key must be ruled
    // out before it comes here.
    return m_items.at(lngPosition - 1);
}

// The reference holds only until the list next changes its layout. A new key set through it does
// not reach the index, which Insert, Remove and a load reset.
HistoryItem& cHistoryStore::Item(int lngPosition)
{
    return m_items[lngPosition - 1];
}

namespace {

// The number of an entry's key ("Key_" and a number as NewKey writes it,
// ignoring case); -1 for any other key.
int KeyNumber(const QString& strKey)
{
    // "key_12" gives 12, while "Key_012" gives -1 because of its leading zero and is then looked
    // up by text instead.
    return strKey.startsWith(QLatin1String("Key_"), Qt::CaseInsensitive) ? DecimalNumber(QStringView(strKey).mid(4)) : -1;
}

} // namespace

// Numbered keys are answered from an array and the others, such as the markers' section names,
// from a hash. Both hold positions from 1, so 0 can stand for "not there". Should two items share
// a key, the later one is found.
int cHistoryStore::PositionOfKey(const QString& strKey) const
{
    if (!m_indexValid) {
        m_index.clear();
        // One slot for each number up to the counter: after three keys there are slots 0 to 3, and
        // slot 0 stays empty since NewKey starts at 1.
        m_byNumber.assign(std::size_t(m_keyCounter) + 1, 0);
        for (int i = 0; i < m_items.size(); ++i) {
            const QString& key = m_items.at(i).key;
            const int number = KeyNumber(key);
            if (number >= 0 && number <= m_keyCounter)
                m_byNumber[std::size_t(number)] = i + 1;
            else
                m_index.insert(FoldedKey{key}, i + 1);
        }
        m_indexValid = true;
    }
    const int number = KeyNumber(strKey);
    // A number beyond the array, such as that of a key made after the index was built, falls
    // through to the hash, where the build also puts numbers above the counter.
    if (number >= 0 && std::size_t(number) < m_byNumber.size())
        return m_byNumber[std::size_t(number)];
    return m_index.value(FoldedKey{strKey}, 0);
}

void cHistoryStore::Insert(int lngPosition, HistoryItem item)
{
    m_items.insert(lngPosition - 1, std::move(item));
    // Every item behind the new one has moved up by one, so the indexed positions are stale.
    m_indexValid = false;
}

void cHistoryStore::Remove(int lngPosition)
{
    m_items.removeAt(lngPosition - 1);
    m_indexValid = false;
}

QString cHistoryStore::NewKey()
{
    // The counter rises before use and is not lowered on removal, so a removed entry's key does
    // not come back until the next load restarts the count.
    return QStringLiteral("Key_") + QString::number(++m_keyCounter);
}

void cHistoryStore::Step()
{
    if (m_progress)
        m_progress->StepProgress();
}

void cHistoryStore::ReadAllHistorySections(const QString& strWincmdFileName, const QString& strWcxftpFileName)
{
    m_items.clear();
    m_asRead.clear();
    m_namesRead.clear();
    // The markers below are appended directly rather than through Insert, so the index has to be
    // dropped here.
    m_indexValid = false;
    m_keyCounter = 0;
    // The loop runs to SectionsCount inclusive: the extra marker closes the last section, as
    // GetStartEnd needs a following marker to find a section's end.
    for (int i = 0; i <= cSectionsData::SectionsCount; ++i) {
        HistoryItem marker;
        marker.key = m_sections.SectionsList(i);
        marker.text = marker.tag = marker.key + kSectionStart;
        marker.bold = true;
        marker.setCol(2, QStringLiteral("0"));
        m_items.append(std::move(marker));
    }
    if (m_progress)
        m_progress->ShowProgress(3250, 500);
    // While this is set, the section readers also keep the lines they read, which a later save
    // compares with.
    m_loading = true;
    for (int i = 0; i <= cSectionsData::SectionsCount; ++i)
        ReadHistorySection(m_sections.SectionsList(i), strWincmdFileName, strWcxftpFileName);
    m_loading = false;
    // No room held beyond the items: with a million entries it is counted in hundreds of megabytes.
    m_items.squeeze();
    if (m_progress)
        m_progress->HideProgress();
}

platform::Result<> cHistoryStore::SaveAllHistorySections(const QString& strWincmdFileName,
                                                         const QString& strWcxftpFileName)
{
    if (m_progress)
        m_progress->ShowProgress(3251, Count() + 10);
    // The list tells of one save only, so it is emptied even if this save then fails.
    m_readAgain.clear();
    platform::FirstFailure saved;
    QList<int> written;
    // One writer for all sections: one question about another program's changes.
    cSectionWriter writer(ProgramProfile(), m_ask);
    QList<LinesRead> planned;
    m_panels.clear();
    for (int i = 0; i <= cSectionsData::SectionsCount; ++i) {
        const QString section = m_sections.SectionsList(i);
        if (!IsSectionChanged(section))
            continue;
        const platform::Result<> result = PlanSection(section, strWincmdFileName, strWcxftpFileName, writer, planned);
        if (result)
            written << i;
        // A section that cannot be planned does not stop the others; it keeps its flag, and its
        // failure is returned even when the rest is saved.
        saved.keep(result);
    }
    // Has to follow the loop, since several sections may have changed the same panel's lines,
    // which go to the writer once.
    PlanPanels(writer, planned);
    AddUnchanged(writer, strWincmdFileName, strWcxftpFileName);
    if (const platform::Result<> committed = CommitPlan(writer); !committed) {
        if (m_progress)
            m_progress->HideProgress();
        return SaveStopped(committed, planned, written, writer, strWincmdFileName, strWcxftpFileName);
    }
    // A section counts as saved only once its file is on disk.
    const platform::Result<> flushed = ProgramProfile().Flush();
    // If the flush fails, the flags stay at "1" and the lines as read stay as they were, so the
    // next save plans the same sections again.
    saved.keep(flushed);
    if (flushed) {
        for (int i : std::as_const(written))
            Item(MarkerPosition(m_sections.SectionsList(i))).setCol(2, QStringLiteral("0"));
        TakeAsRead(planned, writer, strWincmdFileName, strWcxftpFileName);
    }
    if (m_progress)
        m_progress->HideProgress();
    return saved.result();
}

platform::Result<> cHistoryStore::SaveStopped(const platform::Result<>& failure, const QList<LinesRead>& planned,
                                              const QList<int>& sections, const cSectionWriter& writer,
                                              const QString& strWincmdFileName, const QString& strWcxftpFileName)
{
    // The empty text is how CommitPlan reports a cancelled question, so flags and kept lines are
    // left alone.
    if (failure.error().isEmpty())
        return failure; // cancelled: nothing written
    // The files on disk, by host path; a section is in the file it is
    // written to (through a redirection).
    QSet<QString> reached;
    for (const QString& file : writer.FilesFlushed())
        if (const platform::Result<QString> host = platform::resolveHostPath(file))
            reached.insert(*host);
    // Gives the file a section really lives in. Only the path is wanted, so the lines are dropped;
    // the path passed in is the starting value.
    auto holding = [&](const QString& section, const QString& file) {
        QString there = file;
        (void)ProgramProfile().SectionLines(section, file, &there);
        return there;
    };
    // Compares resolved host paths, so two spellings of one file count as the same; a path that
    // cannot be resolved counts as not written.
    auto wrote = [&](const QString& section, const QString& file) {
        const platform::Result<QString> host = platform::resolveHostPath(holding(section, file));
        return host && reached.contains(*host);
    };
    if (reached.isEmpty()) {
        // Refused before any file was written: the reason names that file;
        // the others of the save were not written either.
        QStringList changed;
        // Two changed sections in one file name it once, and sections planned without a change
        // name none.
        for (const LinesRead& lines : planned)
            if (const QString file = holding(lines.section, lines.file);
                lines.changed && !changed.contains(file, Qt::CaseInsensitive))
                changed << file;
        return platform::Result<>::failure(RefusedBeforeAnyWrite(failure.error(), changed));
    }
    // A file the save wrote before it stopped is saved: its sections are
    // as written, for the window and the next save; the rest stay flagged.
    for (const int i : sections) {
        const QString section = m_sections.SectionsList(i);
        // If the first file was written and the second failed, the first one's sections go to "0"
        // and the second one's keep "1" for the next save.
        if (wrote(section, m_sections.InFtpFile(i) ? strWcxftpFileName : strWincmdFileName))
            Item(MarkerPosition(section)).setCol(2, QStringLiteral("0"));
    }
    QList<LinesRead> done;
    for (const LinesRead& lines : planned)
        if (wrote(lines.section, lines.file))
            done << lines;
    // Only lines that reached the disk become the new basis; the others must still be compared
    // with what was read before.
    TakeAsRead(done, writer, strWincmdFileName, strWcxftpFileName);
    // Still a failure, although part of the sections may now be saved.
    return failure;
}

int cHistoryStore::MarkerPosition(const QString& strSection) const
{
    // A marker's key is its section name; entries' keys never are one.
    return PositionOfKey(strSection);
}

// With markers at 5 and 9 the result is (6, 8); with markers at 5 and 6 it is (-1, 5). Callers
// must test the start for -1 before looping, because the end can be a real position even when
// there are no entries. A name outside the host sections gives (-1, 0).
std::pair<int, int> cHistoryStore::GetStartEnd(const QString& strSection) const
{
    const int index = m_sections.GetSectionIndex(strSection);
    if (index < 0 || index >= cSectionsData::SectionsCount)
        return {-1, 0};
    const int p = MarkerPosition(strSection);
    const int q = MarkerPosition(m_sections.SectionsList(index + 1));
    int start = p + 1;
    const int end = q - 1;
    if (start > end)
        start = -1;
    return {start, end};
}

void cHistoryStore::SetSaveFlag(const QString& strSection)
{
    // Unknown names, and any name before the first load, have no marker and are passed over.
    // Setting the flag moves nothing, so the index stays valid.
    if (const int p = MarkerPosition(strSection); p > 0)
        Item(p).setCol(2, QStringLiteral("1"));
}

bool cHistoryStore::IsSectionChanged(const QString& strSection) const
{
    const int p = MarkerPosition(strSection);
    return p > 0 && Item(p).col(2) == QLatin1String("1");
}

QString cHistoryStore::GetSectionFromTag(const QString& strTag)
{
    // "Selection_Section_Start" gives "Selection". The suffix is tested first so that a plain tag
    // containing an underscore is not cut short.
    if (strTag.endsWith(kSectionStart, Qt::CaseInsensitive) || strTag.endsWith(kActiveTabMark, Qt::CaseInsensitive))
        return strTag.left(strTag.indexOf(QLatin1Char('_')));
    return strTag;
}

// The caller looks up the insertion point once and passes it along; a lookup for each entry would
// rebuild the index every time, as each insertion drops it.
HistoryItem& cHistoryStore::AppendEntry(const QString& strSection, int& lngNext)
{
    HistoryItem entry;
    entry.key = NewKey();
    entry.tag = strSection;
    Insert(lngNext, std::move(entry));
    // Returns the entry just inserted and moves lngNext behind it, so repeated calls keep the
    // file's order. Fill the entry in before the next call, which may move the items.
    return Item(lngNext++);
}

} // namespace wendry
