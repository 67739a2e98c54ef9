/*
 * Saves files under locks, so that a save of several files is either refused before its first
 * write or can tell which files it wrote. The caller takes the locks through cSaveLocks, then
 * calls FlushSaveFiles for changes queued in the profile engine or WriteSaveFiles for whole
 * contents. Both check every file first, write in SaveWriteOrder and note the results in a
 * cSaveRecord; neither takes a lock itself. RewriteUnderLock serves a single file and does its own
 * locking, round by round, until the caller's decide step ends the save.
 */
#include "common/mLockedRewrite.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "platform/ui/responder.h"

bool AskToWaitForLockedFile(const QString& hostPath)
{
    const platform::ui::Answer answer =
        platform::ui::msgBox(InsertText(GetResourceString(3709), platform::toWindowsPath(hostPath)),
                             platform::ui::Buttons::RetryCancel, platform::ui::MessageIcon::Exclamation, 1,
                             LinkedProgramTitle());
    return answer == platform::ui::Answer::Retry;
}

// Both are defaulted here and not in the header, since destroying m_Locks needs the full
// platform::FileLocks, which the header only declares.
cSaveLocks::cSaveLocks() = default;
cSaveLocks::~cSaveLocks() = default;

platform::Result<bool> cSaveLocks::Take(const QStringList& files)
{
    // The old locks go first: waiting for new ones while still holding these could make two saves
    // wait on each other. It also leaves Files() empty whenever Take does not succeed.
    Release();
    QStringList hosts;
    QHash<QString, QString> named; // host path: the file as given
    for (const QString& file : files) {
        const platform::Result<QString> host = platform::resolveHostPath(file);
        if (!host)
            return platform::Result<bool>::failure(host.error());
        hosts << *host;
        named.insert(*host, file);
    }
    // Kept in a local until success, so the early returns below destroy it and m_Locks stays
    // empty.
    auto locks = std::make_unique<platform::FileLocks>(hosts, AskToWaitForLockedFile);
    if (!locks->locked()) {
        // Busy means the user gave up waiting. That is the plain answer false, not a failure, so
        // the caller has no error to show.
        if (locks->busy())
            return false;
        return platform::Result<bool>::failure(QStringLiteral("Cannot save \"%1\": the file cannot be locked: %2.")
                                                   .arg(named.value(locks->failedPath()), locks->error()));
    }
    // order() speaks in host paths; the map turns them back into the form the caller gave.
    for (const QString& host : locks->order())
        m_Files << named.value(host);
    m_Locks = std::move(locks);
    return true;
}

void cSaveLocks::Release()
{
    m_Locks.reset();
    m_Files.clear();
}

platform::Result<> CheckSaveFiles(const QStringList& files, QString* failed)
{
    for (const QString& file : files) {
        platform::Result<> checked = platform::checkWritable(file);
        // The lock is looked at only once the file has passed as writable, so a failure of
        // checkWritable keeps its own reason.
        if (checked)
            if (const platform::Result<QString> host = platform::resolveHostPath(file);
                host && !platform::holdsFileLock(*host))
                checked = platform::Result<>::failure(
                    QStringLiteral("Cannot save \"%1\": the save does not hold the file's lock.").arg(file));
        if (!checked) {
            if (failed)
                *failed = file;
            return checked;
        }
    }
    return platform::Result<>::success();
}

// Each group keeps the order given: for A and C on disk and B new, the list A, B, C becomes B, A,
// C. What exists is tested at the call, so the order is worked out before any write.
QStringList SaveWriteOrder(const QStringList& files)
{
    QStringList fresh;
    QStringList there;
    for (const QString& file : files)
        (platform::pathExists(file) ? there : fresh) << file;
    return fresh + there;
}

namespace {

// A path that cannot be resolved stands for itself, so it can still be matched by its spelling.
QString HostOf(const QString& file)
{
    const platform::Result<QString> host = platform::resolveHostPath(file);
    return host ? *host : file;
}

} // namespace

void cSaveRecord::Wrote(const QString& file, const QByteArray& bytes)
{
    // m_Written, m_Hosts and m_Bytes share one index and must grow together. A file written again
    // only has its bytes replaced and keeps the spelling first recorded.
    const qsizetype at = IndexOf(file);
    if (at >= 0) {
        m_Bytes[at] = bytes;
        return;
    }
    m_Written << file;
    m_Hosts << HostOf(file);
    m_Bytes << bytes;
}

void cSaveRecord::NotWritten(const QString& file)
{
    // A file already written or listed is passed over. Callers rely on this: they report the
    // refused file first, then run through all the files without listing it twice.
    if (IndexOf(file) < 0 && !m_NotWritten.contains(file))
        m_NotWritten << file;
}

void cSaveRecord::Clear()
{
    m_Written.clear();
    m_Hosts.clear();
    m_Bytes.clear();
    m_NotWritten.clear();
}

qsizetype cSaveRecord::IndexOf(const QString& file) const
{
    // The spelling as given is tried first, which spares resolving the path; the host path then
    // catches another spelling of the same file.
    const qsizetype at = m_Written.indexOf(file);
    return at >= 0 ? at : m_Hosts.indexOf(HostOf(file));
}

bool cSaveRecord::Holds(const QString& file) const
{
    return IndexOf(file) >= 0;
}

std::optional<QByteArray> cSaveRecord::AsRead(const QString& file, const std::optional<QByteArray>& read) const
{
    const qsizetype at = IndexOf(file);
    // A file written empty comes back as an empty array, not as nullopt, so it still counts as
    // existing.
    return at >= 0 ? std::optional<QByteArray>(m_Bytes[at]) : read;
}

QString cSaveRecord::Told() const
{
    // With none written and one not, the reason alone is enough. None written and two not gives
    // text 3714 only; one written and one not gives both texts.
    if (m_NotWritten.isEmpty() || (m_Written.isEmpty() && m_NotWritten.size() < 2))
        return QString();
    QString text;
    if (!m_Written.isEmpty())
        text += InsertText(GetResourceString(3713), m_Written.join(QStringLiteral(", ")));
    if (!m_NotWritten.isEmpty())
        text += InsertText(GetResourceString(3714), m_NotWritten.join(QStringLiteral(", ")));
    return text;
}

QString RefusedBeforeAnyWrite(const QString& reason, const QStringList& changedFiles)
{
    const QString notWritten = GetResourceString(3714);
    // The part of text 3714 before its "%s" serves as the mark that the reason already carries
    // that line. Without a "%s", indexOf gives -1 and left(-1) keeps the whole text.
    if (changedFiles.size() < 2 || reason.contains(notWritten.left(notWritten.indexOf(QLatin1String("%s")))))
        return reason;
    return reason + InsertText(notWritten, changedFiles.join(QStringLiteral(", ")));
}

platform::Result<> FlushSaveFiles(const QStringList& given, QStringList* written)
{
    cSaveRecord record;
    const platform::Result<> flushed = FlushSaveFiles(given, &record);
    // Filled on failure too, with the files written before the one that failed.
    if (written)
        *written = record.WrittenFiles();
    return flushed;
}

platform::Result<> FlushSaveFiles(const QStringList& given, cSaveRecord* record)
{
    cSaveRecord own;
    // Told() needs a record even when the caller wants none, so a local one stands in.
    cSaveRecord& done = record ? *record : own;
    done.Clear();
    // Every file of the save, also one whose write was refused as it was
    // queued: the others are not written without it.
    QString refused;
    if (platform::Result<> checked = CheckSaveFiles(given, &refused); !checked) {
        // Noted before the loop so that it heads NotWrittenFiles().
        done.NotWritten(refused);
        for (const QString& file : given) {
            // Changes still queued are dropped, so that a later flush does not write part of a
            // refused save.
            if (platform::profile::cacheInfo(file).pending)
                platform::profile::discard(file);
            done.NotWritten(file);
        }
        if (given.size() < 2)
            return checked;
        return platform::Result<>::failure(checked.error() + done.Told());
    }
    const QStringList files = SaveWriteOrder(given);
    for (qsizetype i = 0; i < files.size(); ++i) {
        // A file without queued changes is neither written nor recorded, so AsRead gives back what
        // was read before.
        if (!platform::profile::cacheInfo(files[i]).pending)
            continue;
        // There is no rollback. If A, B and C are pending in this order and B fails, A keeps its
        // new contents, C is dropped, and the failure lists A as written and B, C as not.
        if (platform::Result<> flushed = platform::profile::flush(files[i]); !flushed) {
            done.NotWritten(files[i]);
            for (qsizetype j = i + 1; j < files.size(); ++j)
                if (platform::profile::cacheInfo(files[j]).pending) {
                    platform::profile::discard(files[j]);
                    done.NotWritten(files[j]);
                }
            return platform::Result<>::failure(flushed.error() + done.Told());
        }
        // Still under the save's lock: what it holds is our own write.
        const platform::Result<QByteArray> now = platform::readFile(files[i]);
        done.Wrote(files[i], now ? *now : QByteArray());
    }
    return platform::Result<>::success();
}

platform::Result<> WriteSaveFiles(const std::vector<SaveFileBytes>& files, cSaveRecord& record)
{
    record.Clear();
    QStringList given;
    for (const SaveFileBytes& file : files)
        given << file.File;
    QString refused;
    if (platform::Result<> checked = CheckSaveFiles(given, &refused); !checked) {
        record.NotWritten(refused);
        for (const QString& file : given)
            record.NotWritten(file);
        return checked;
    }
    const QStringList order = SaveWriteOrder(given);
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The order holds paths only, so the bytes are found again by path; each path must
        // therefore stand once in `files`.
        const SaveFileBytes& file = files[std::size_t(given.indexOf(order[i]))];
        if (platform::Result<> done = platform::writeFileAtomic(file.File, file.Bytes); !done) {
            // Starts at i, not i + 1: the failed file is listed first, then those never tried.
            for (qsizetype j = i; j < order.size(); ++j)
                record.NotWritten(order[j]);
            return done;
        }
        record.Wrote(file.File, file.Bytes);
    }
    return platform::Result<>::success();
}

platform::Result<RewriteOutcome> RewriteUnderLock(const QString& strFile, const RewriteDecide& decide)
{
    using Outcome = platform::Result<RewriteOutcome>;
    const platform::Result<QString> host = platform::resolveHostPath(strFile);
    if (!host)
        return Outcome::failure(host.error());
    // Each pass is a full round of lock, read and decide; only an Ask answered true leads to
    // another.
    for (;;) {
        // Declared outside the inner block because it must outlive both the lock and the step.
        std::function<bool()> question; // asked once the lock is let go
        {
            platform::FileLock lock(*host, AskToWaitForLockedFile);
            if (!lock.locked()) {
                if (lock.busy())
                    return RewriteOutcome::Cancelled;
                return Outcome::failure(QStringLiteral("the file cannot be locked: %1.").arg(lock.error()));
            }
            // Stays nullopt only when the read fails and no file is there. A file that exists but
            // cannot be read ends the save, so decide never mistakes it for a new one.
            std::optional<QByteArray> now;
            if (platform::Result<QByteArray> read = platform::readFile(strFile))
                now = std::move(*read);
            else if (platform::pathExists(strFile))
                return Outcome::failure(read.error());

            // Runs with the lock held, so decide must not put a question to the user itself but
            // return Ask.
            RewriteStep step = decide(now);
            switch (step.kind()) {
            case RewriteStep::Kind::Write:
                // Nothing to change on disk: the file keeps its bytes and its time.
                if (!(now && *now == step.bytes()))
                    if (platform::Result<> done = platform::writeFileAtomic(strFile, step.bytes()); !done)
                        return Outcome::failure(done.error());
                return RewriteOutcome::Written;
            case RewriteStep::Kind::Nothing:
                return RewriteOutcome::Unchanged;
            case RewriteStep::Kind::Cancel:
                return RewriteOutcome::Cancelled;
            case RewriteStep::Kind::Fail:
                return Outcome::failure(step.why());
            case RewriteStep::Kind::Ask:
                // Copied, since the step ends with the block. The break leaves only the switch;
                // the closing brace after it lets the lock go.
                question = step.question();
                break;
            }
        }
        // An Ask with an empty function counts as cancelled, as calling it would throw.
        if (!question || !question())
            return RewriteOutcome::Cancelled;
    }
}
