/*
 * Loads a cHistoryStore from text put into the host's two settings files and checks where the
 * entries land, which keys they get and which bytes a save writes back. The store is one flat list
 * with positions from 1: a section begins with a marker item and its entries follow it, so an
 * entry added to one section shifts the sections behind it. ReadAllHistorySections has to run
 * first, since before it a single section is neither read nor saved. SetSaveFlag then picks what
 * SaveAllHistorySections writes.
 */
#include "wendry/cHistoryStore.h"
#include "wendry/tests/WendryTest.h"
#include "common/tests/printers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using orvane::test::WendryTest;
using wendry::cHistoryStore;
using wendry::cSectionsData;
using wendry::HistoryItem;

using StoreTest = WendryTest;

TEST_F(StoreTest, FilesWithoutHistoryGiveTheTwentyMarkersOnly)
{
    putHost("[Configuration]\r\nfirstmnu=1\r\n", "[General]\r\n");
    cHistoryStore store(sections);
    store.ReadAllHistorySections(wincmd, wcxftp);
    // Neither file holds a history section here, so the 20 items are the markers alone.
    ASSERT_EQ(store.Count(), 20);
    // The loop includes SectionsCount itself, because the root's marker stands behind the last
    // section's.
    for (int i = 0; i <= cSectionsData::SectionsCount; ++i) {
        const HistoryItem& marker = store.Item(i + 1);
        SCOPED_TRACE(marker.key.toStdString());
        EXPECT_EQ(marker.key, sections.SectionsList(i));
        EXPECT_EQ(marker.tag, sections.SectionsList(i) + QStringLiteral("_Section_Start"));
        EXPECT_EQ(marker.text, marker.tag);
        EXPECT_TRUE(marker.bold);
        EXPECT_EQ(marker.col(2), QStringLiteral("0"));
        if (i < cSectionsData::SectionsCount) {
            // A section without entries gives -1 as its start and its marker's position as its
            // end, so the first one gives (-1, 1). The root is left out of this check.
            EXPECT_EQ(store.GetStartEnd(sections.SectionsList(i)), std::make_pair(-1, i + 1));
        }
    }
    EXPECT_TRUE(IsDataNotFound(store.CurrentSection));
}

TEST_F(StoreTest, StartAndEndOfSections)
{
    putHost("[SearchIn]\r\n0=a\r\n1=b\r\n[Searches]\r\nx_SearchFor=1\r\n", "[OldConnections]\r\n0=f\r\n1=g\r\n");
    cHistoryStore store(sections);
    store.ReadAllHistorySections(wincmd, wcxftp);
    // 20 markers, two SearchIn entries, one Searches entry and two OldConnections entries make 25.
    ASSERT_EQ(store.Count(), 25);
    // Markers 1 to 4, SearchIn's entries at 5 and 6, SearchText's marker at 7.
    EXPECT_EQ(store.GetStartEnd(QStringLiteral("searchin")), std::make_pair(5, 6));
    EXPECT_EQ(store.GetStartEnd(QStringLiteral("SearchText")), std::make_pair(-1, 7));
    // SearchText's marker is at 7 and that of Searches at 8, so the single entry at 9 is both
    // start and end.
    EXPECT_EQ(store.GetStartEnd(QStringLiteral("Searches")), std::make_pair(9, 9));
    // OldConnections ends just before the root's marker.
    EXPECT_EQ(store.GetStartEnd(QStringLiteral("OldConnections")), std::make_pair(23, 24));
    EXPECT_EQ(store.Item(25).key, QStringLiteral("RootNode"));
    // The section name is what precedes the tag's suffix, whatever the suffix's case; a tag
    // without a suffix comes back whole.
    EXPECT_EQ(cHistoryStore::GetSectionFromTag(QStringLiteral("LeftTabs_ActiveTabMark")), QStringLiteral("LeftTabs"));
    EXPECT_EQ(cHistoryStore::GetSectionFromTag(QStringLiteral("Command line history_section_start")),
              QStringLiteral("Command line history"));
    EXPECT_EQ(cHistoryStore::GetSectionFromTag(QStringLiteral("SearchIn")), QStringLiteral("SearchIn"));
}

// A save writes the flagged sections only; every other byte of the files
// stays, and a second save without changes writes nothing.
TEST_F(StoreTest, OnlyFlaggedSectionsAreWritten)
{
    // The text holds what a plain rewrite would change: a note, a gap in the numbers (0, then 2),
    // a line without an equals sign, blanks after one, an extra key among the tabs and a quoted
    // value.
    const QByteArray wincmdText =
        "; the user's note\r\n[Configuration]\r\nfirstmnu=1\r\n\r\n[SearchIn]\r\n0=a\r\n2=gap\r\n"
        "[Searches]\r\nodd line\r\nx_SearchFor=  1\r\n[LeftTabs]\r\n0_path=C:\\\r\nkeep=me\r\n"
        "[Command line history]\r\n0=\"q\"\r\n";
    const QByteArray wcxText = "[OldConnections]\r\n0=ftp://x\r\n5=far\r\n";
    putHost(wincmdText, wcxText);
    cHistoryStore store(sections);
    store.ReadAllHistorySections(wincmd, wcxftp);

    ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
    EXPECT_EQ(hostFile("wincmd.ini"), wincmdText);
    EXPECT_EQ(hostFile("wcx_ftp.ini"), wcxText);

    // The flag alone marks a section as changed; its entries need not differ. A successful save
    // clears it, and the next save relies on that to write nothing.
    store.SetSaveFlag(QStringLiteral("SearchIn"));
    EXPECT_TRUE(store.IsSectionChanged(QStringLiteral("SearchIn")));
    ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
    EXPECT_FALSE(store.IsSectionChanged(QStringLiteral("SearchIn")));
    // Flagged but unchanged: the section stays where and as it is.
    const QByteArray saved = hostFile("wincmd.ini");
    EXPECT_EQ(saved, wincmdText);
    EXPECT_EQ(hostFile("wcx_ftp.ini"), wcxText);

    ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
    EXPECT_EQ(hostFile("wincmd.ini"), saved);
}

// Before the store is built nothing is read into it and nothing written from it.
TEST_F(StoreTest, AStoreNeverBuiltNeitherReadsNorWrites)
{
    putHost("[SearchIn]\r\n0=a\r\n[LeftTabs]\r\n0_path=C:\\\r\n", {});
    cHistoryStore store(sections);
    store.ReadHistorySection(QStringLiteral("SearchIn"), wincmd, wcxftp);
    store.ReadHistorySection(QStringLiteral("LeftTabs"), wincmd, wcxftp);
    EXPECT_EQ(store.Count(), 0);
    // The save reports an error here instead of succeeding with an empty section, which would wipe
    // the entries in the file.
    EXPECT_FALSE(store.SaveHistorySection(QStringLiteral("SearchIn"), wincmd, wcxftp).has_value());
    EXPECT_EQ(hostFile("wincmd.ini"), QByteArray("[SearchIn]\r\n0=a\r\n[LeftTabs]\r\n0_path=C:\\\r\n"));
}

// Keys restart with each load and never repeat within one.
TEST_F(StoreTest, KeysRestartAfterAReloadAndNeverRepeat)
{
    putHost("[SearchIn]\r\n0=a\r\n1=b\r\n", "[OldConnections]\r\n0=f\r\n");
    cHistoryStore store(sections);
    store.ReadAllHistorySections(wincmd, wcxftp);
    EXPECT_EQ(store.Item(store.GetStartEnd(QStringLiteral("SearchIn")).first).key, QStringLiteral("Key_1"));

    // Held in lower case because PositionOfKey ignores case, so keys differing only in case would
    // clash.
    QSet<QString> seen;
    for (int p = 1; p <= store.Count(); ++p)
        seen.insert(store.Item(p).key.toLower());
    const int first = store.GetStartEnd(QStringLiteral("SearchIn")).first;
    // The entry leaves the store but its key stays in the set: NewKey must not hand out the key of
    // a removed item again.
    store.Remove(first);
    for (int i = 0; i < 3; ++i) {
        HistoryItem entry;
        entry.key = store.NewKey();
        entry.tag = QStringLiteral("SearchIn");
        EXPECT_FALSE(seen.contains(entry.key.toLower())) << entry.key.toStdString();
        seen.insert(entry.key.toLower());
        // Inserting at the same position pushes the previous new entry down, so the newest key is
        // the one found at first.
        store.Insert(first, entry);
        EXPECT_EQ(store.PositionOfKey(entry.key.toUpper()), first);
    }
    // Markers are found by their section names in any case; keys no item has are not found.
    EXPECT_EQ(store.PositionOfKey(QStringLiteral("searchin")), first - 1);
    for (const char* none : {"Key_999999", "Key_01", "Key_", "Key_x"})
        EXPECT_EQ(store.PositionOfKey(QLatin1String(none)), 0) << none;

    store.ReadAllHistorySections(wincmd, wcxftp);
    // The reload drops the three inserted entries and brings the removed one back: 20 markers plus
    // the three entries in the files.
    EXPECT_EQ(store.Count(), 23);
    EXPECT_EQ(store.Item(store.GetStartEnd(QStringLiteral("SearchIn")).first).key, QStringLiteral("Key_1"));
}

// The progress display: shown with its caption and maximum, advanced for
// every line, key or tab examined, hidden at the end.
TEST_F(StoreTest, ReadingAndSavingShowProgress)
{
    // Records the calls in order. The step count restarts at each ShowProgress, so a hide entry
    // tells the steps of its own run only.
    struct Progress : wendry::HistoryProgress {
        void ShowProgress(int lngCaptionId, int lngMaximum) override
        {
            calls << QStringLiteral("show %1 %2").arg(lngCaptionId).arg(lngMaximum);
            steps = 0;
        }
        void StepProgress() override { ++steps; }
        void HideProgress() override { calls << QStringLiteral("hide after %1").arg(steps); }
        QStringList calls;
        int steps = 0;
    } progress;
    putHost("[SearchIn]\r\n0=a\r\n1=b\r\n[AttrPlugin]\r\nx=1\r\n", {});
    cHistoryStore store(sections);
    // The store gets a plain pointer, so progress is declared before it and outlives it.
    store.SetProgress(&progress);
    store.ReadAllHistorySections(wincmd, wcxftp);
    // Gives the save one section with two entries to go through, which accounts for its two steps.
    store.SetSaveFlag(QStringLiteral("SearchIn"));
    ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
    // Reading: two lines, one key, and a probe for tab 0 of each tab section.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("show 3250 500"), QStringLiteral("hide after 5"),
                                           QStringLiteral("show 3251 33"), QStringLiteral("hide after 2")}));
}

} // namespace
