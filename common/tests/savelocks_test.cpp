#include "common/mLockedRewrite.h"
#include "common/mSectionWriter.h"

#include "common/cProfile.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "testsupport/lockholder.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::ui::Answer;

// Answers from its script and, as each message comes, does what the test
// asks (another program letting go of its lock while the question is open).
class ActingResponder : public platform::ui::ScriptedResponder {
public:
    std::function<void()> onMessage;
    Answer message(const platform::ui::MessageRequest& request) override
    {
        if (onMessage)
            onMessage();
        return ScriptedResponder::message(request);
    }
};

class SaveLocksTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        platform::setLockWaitMilliseconds(100);
    }
    void TearDown() override
    {
        platform::setLockWaitMilliseconds(-1);
        SuiteSettingsTest::TearDown();
    }
    QString host(const QString& name) const
    {
        return sandbox.path(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    QByteArray disk(const QString& name) const
    {
        return sandbox.readFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
};

// A save whose file another program keeps locked past the wait never hangs
// without a word: the question names the file; Retry waits again, Cancel
// saves nothing; the save goes on once the other program lets go. Both
// roads of a save: sections through the writer, a file written whole.
TEST_F(SaveLocksTest, AFileKeptLockedIsAskedAboutByName)
{
    const QString name = QStringLiteral("Host\\wincmd.ini");
    const QByteArray before = "[h]\r\n0=C:\\one\\\r\n";
    struct Road {
        const char* what;
        // The save: true when written, false when cancelled.
        std::function<bool(const QString& file)> save;
    };
    const Road roads[] = {
        {"section writer",
         [](const QString& file) {
             cProfile profile(QStringLiteral("Test"));
             const auto outcome = WriteSectionDifference(
                 profile, QStringLiteral("h"), {QStringLiteral("0=C:\\one\\")},
                 {QStringLiteral("0=C:\\two\\"), QStringLiteral("1=C:\\one\\")}, file,
                 [](const SectionClash&) {
                     ADD_FAILURE() << "clash asked";
                     return ClashAnswer::Cancel;
                 },
                 ListShape::History);
             EXPECT_TRUE(outcome.has_value()) << outcome.error().toStdString();
             return outcome.value_or(SectionWriteOutcome::Cancelled) == SectionWriteOutcome::Written;
         }},
        {"whole file",
         [](const QString& file) {
             const auto outcome = RewriteUnderLock(file, [](const std::optional<QByteArray>&) {
                 return RewriteStep::Write("[h]\r\n0=C:\\two\\\r\n1=C:\\one\\\r\n");
             });
             EXPECT_TRUE(outcome.has_value()) << outcome.error().toStdString();
             return outcome.value_or(RewriteOutcome::Cancelled) == RewriteOutcome::Written;
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const QString file = put(name, before);
        {
            orvane::test::LockHolder other(host(name));
            ASSERT_TRUE(other.holds());
            ActingResponder script;
            script.expectMessage(QStringLiteral("C:\\Host\\wincmd.ini"), Answer::Retry)
                .expectMessage(QStringLiteral("C:\\Host\\wincmd.ini"), Answer::Cancel);
            EXPECT_FALSE(road.save(file));
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(script.messages().size(), 2u);
            EXPECT_EQ(script.messages()[0].buttons, platform::ui::Buttons::RetryCancel);
            EXPECT_TRUE(script.messages()[0].text.contains(QStringLiteral("another program")))
                << script.messages()[0].text.toStdString();
            ASSERT_TRUE(platform::profile::flushAll().has_value());
            EXPECT_EQ(disk(name), before);

            // The other program lets go while the question is open: Retry saves.
            script.onMessage = [&] { other.letGo(); };
            script.expectMessage(QStringLiteral("C:\\Host\\wincmd.ini"), Answer::Retry);
            EXPECT_TRUE(road.save(file));
            EXPECT_EQ(script.pending(), 0);
        }
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        EXPECT_EQ(disk(name), QByteArray("[h]\r\n0=C:\\two\\\r\n1=C:\\one\\\r\n"));
    }
}

// The files of one save are flushed in order and a failure stops it: the
// failure names what was written and what was not, the files after it keep
// their bytes and lose the queued changes. A file that cannot be written at
// all (read-only) refuses the save before any is written. A save of one
// file gives its reason alone.
TEST_F(SaveLocksTest, AFailedFlushNamesWhatWasWrittenAndWhatWasNot)
{
    const QString a = put(QStringLiteral("a.ini"), "[s]\r\nk=1\r\n");
    const QString b = put(QStringLiteral("b.ini"), "[s]\r\nk=1\r\n");
    const QString c = put(QStringLiteral("c.ini"), "[s]\r\nk=1\r\n");
    const QString none = put(QStringLiteral("none.ini"), "[s]\r\nk=1\r\n");
    cSaveLocks locks;
    ASSERT_TRUE(locks.Take({a, none, b, c}).value_or(false));
    const auto queue = [&] {
        for (const QString& file : {a, b, c})
            ASSERT_TRUE(platform::profile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2"), file));
    };
    {
        const platform::profile::QueuedFlushHold hold;
        queue();
        platform::failNextAtomicWriteOf(host(QStringLiteral("b.ini")), platform::WriteStep::Rename);
        QStringList written;
        const platform::Result<> flushed = FlushSaveFiles({a, none, b, c}, &written);
        ASSERT_FALSE(flushed);
        EXPECT_EQ(written, QStringList{a});
        const QString why = flushed.error();
        EXPECT_TRUE(why.contains(QStringLiteral("These files were written: C:\\a.ini."))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("were not written and are as they were: C:\\b.ini, C:\\c.ini.")))
            << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("none.ini"))) << why.toStdString();
        EXPECT_EQ(disk(QStringLiteral("a.ini")), QByteArray("[s]\r\nk=2\r\n"));
        EXPECT_EQ(disk(QStringLiteral("b.ini")), QByteArray("[s]\r\nk=1\r\n"));
        EXPECT_EQ(disk(QStringLiteral("c.ini")), QByteArray("[s]\r\nk=1\r\n"));
        EXPECT_FALSE(platform::profile::cacheInfo(c).pending);
        EXPECT_EQ(platform::profile::readString(QStringLiteral("s"), QStringLiteral("k"), {}, 100, c), QStringLiteral("1"));
    }
    // Read-only: refused with every file as it was.
    ASSERT_EQ(::chmod(QFile::encodeName(host(QStringLiteral("b.ini"))).constData(), 0444), 0);
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(host(QStringLiteral("b.ini"))).constData(), 0644); });
    {
        const platform::profile::QueuedFlushHold hold;
        ASSERT_TRUE(platform::profile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("3"), a));
        ASSERT_TRUE(platform::profile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("3"), c));
        QStringList written{QStringLiteral("stale")};
        const platform::Result<> flushed = FlushSaveFiles({a, none, b, c}, &written);
        ASSERT_FALSE(flushed);
        EXPECT_TRUE(written.isEmpty());
        const QString why = flushed.error();
        EXPECT_TRUE(why.contains(QStringLiteral("C:\\b.ini"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("read-only"))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("These files were written"))) << why.toStdString();
        EXPECT_EQ(disk(QStringLiteral("a.ini")), QByteArray("[s]\r\nk=2\r\n"));
        EXPECT_EQ(disk(QStringLiteral("c.ini")), QByteArray("[s]\r\nk=1\r\n"));
    }

    // One file: its own reason, nothing more.
    const platform::Result<> alone = FlushSaveFiles({b});
    ASSERT_FALSE(alone);
    EXPECT_FALSE(alone.error().contains(QStringLiteral("These files"))) << alone.error().toStdString();
}

// A save of files written whole, each file failing in turn at each step of
// its write or refused as read-only: a refused file stops the save before
// any is written; a failed write leaves the files before it written. The
// record holds exactly what is on disk: the bytes of each file written (the
// next save's file as read) and the others as they were, a new file never
// made still not there; the failure names the file, the rest is told.
TEST_F(SaveLocksTest, TheRecordOfASaveIsWhatItLeftOnDisk)
{
    using platform::WriteStep;
    const QString old = QStringLiteral("Host\\old.ini"), fresh = QStringLiteral("Host\\fresh.ini");
    struct Row {
        const char* failing;
        WriteStep step; // None: read-only (the new file: its folder)
    };
    const Row rows[] = {
        {"old.ini", WriteStep::None},        {"fresh.ini", WriteStep::None},   {"old.ini", WriteStep::CreateTemp},
        {"fresh.ini", WriteStep::CreateTemp}, {"old.ini", WriteStep::Write},     {"fresh.ini", WriteStep::Write},
        {"old.ini", WriteStep::Rename},       {"fresh.ini", WriteStep::Rename},  {"", WriteStep::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.failing) + " at " + std::to_string(int(row.step)));
        QFile::remove(host(fresh));
        const QString oldFile = put(old, "[s]\r\nk=1\r\n");
        const QString freshFile = QStringLiteral("C:\\") + fresh;
        const QString failing = host(QStringLiteral("Host\\") + QString::fromLatin1(row.failing));
        const bool failsFresh = failing.endsWith(QLatin1String("fresh.ini"));
        const QString closed = failsFresh ? host(QStringLiteral("Host")) : failing;
        const bool any = *row.failing;
        if (any && row.step == WriteStep::None)
            ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), failsFresh ? 0555 : 0444), 0);
        else if (any)
            platform::failNextAtomicWriteOf(failing, row.step);
        cSaveRecord record;
        platform::Result<> saved;
        {
            cSaveLocks locks;
            ASSERT_TRUE(*locks.Take({oldFile, freshFile}));
            saved = WriteSaveFiles({{oldFile, "[s]\r\nk=2\r\n"}, {freshFile, "[s]\r\nk=3\r\n"}}, record);
        }
        if (any && row.step == WriteStep::None)
            ::chmod(QFile::encodeName(closed).constData(), failsFresh ? 0755 : 0644);
        EXPECT_EQ(bool(saved), !any);
        if (!any) {
            EXPECT_EQ(record.WrittenFiles(), (QStringList{freshFile, oldFile}));
            EXPECT_TRUE(record.Told().isEmpty());
        } else {
            EXPECT_TRUE(saved.error().contains(QString::fromLatin1(row.failing))) << saved.error().toStdString();
        }
        // The new file goes first: only old.ini's write failing leaves it written.
        const bool freshWritten = !any || (!failsFresh && row.step != WriteStep::None);
        const bool oldWritten = !any;
        EXPECT_EQ(record.Holds(freshFile), freshWritten);
        EXPECT_EQ(record.Holds(host(fresh)), freshWritten); // any spelling of the path
        EXPECT_EQ(record.Holds(oldFile), oldWritten);
        EXPECT_EQ(QFile::exists(host(fresh)), freshWritten);
        EXPECT_EQ(disk(old), oldWritten ? QByteArray("[s]\r\nk=2\r\n") : QByteArray("[s]\r\nk=1\r\n"));
        EXPECT_EQ(record.AsRead(oldFile, QByteArray("[s]\r\nk=1\r\n")), disk(old));
        const std::optional<QByteArray> freshAsRead = record.AsRead(freshFile, std::nullopt);
        EXPECT_EQ(freshAsRead.has_value(), freshWritten);
        if (freshWritten)
            EXPECT_EQ(*freshAsRead, disk(fresh));
        if (any) {
            EXPECT_EQ(record.NotWrittenFiles().contains(oldFile), true);
            EXPECT_EQ(record.Told().contains(QStringLiteral("These files were written: ") + freshFile), freshWritten)
                << record.Told().toStdString();
            EXPECT_TRUE(record.Told().contains(QStringLiteral("were not written and are as they were: ")))
                << record.Told().toStdString();
        }
    }

    // A flush keeps the same record: what a file written holds, read back
    // under the lock, and the file after the failure as it was.
    const QString other = put(QStringLiteral("Host\\other.ini"), "[s]\r\nk=1\r\n");
    const QString oldFile = QStringLiteral("C:\\") + old;
    cSaveLocks locks;
    ASSERT_TRUE(*locks.Take({oldFile, other}));
    const platform::profile::QueuedFlushHold hold;
    for (const QString& file : {oldFile, other}) {
        const platform::Result<> queued =
            platform::profile::writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("4"), file);
        ASSERT_TRUE(queued) << queued.error().toStdString();
    }
    platform::failNextAtomicWriteOf(host(QStringLiteral("Host\\other.ini")), WriteStep::Rename);
    cSaveRecord record;
    ASSERT_FALSE(FlushSaveFiles({oldFile, other}, &record));
    EXPECT_EQ(record.WrittenFiles(), QStringList{oldFile});
    EXPECT_EQ(record.AsRead(oldFile, std::nullopt), QByteArray("[s]\r\nk=4\r\n"));
    EXPECT_EQ(record.AsRead(other, QByteArray("as read")), QByteArray("as read"));
    EXPECT_EQ(record.NotWrittenFiles(), QStringList{other});
}

} // namespace
