#include "common/mLockedRewrite.h"

#include "platform/core/fileio.h"
#include "platform/core/paths.h"

platform::Result<RewriteOutcome> RewriteUnderLock(const QString& strFile, const RewriteDecide& decide)
{
    using Outcome = platform::Result<RewriteOutcome>;
    const platform::Result<QString> host = platform::resolveHostPath(strFile);
    if (!host)
        return Outcome::failure(host.error());
    for (;;) {
        std::function<bool()> question; // asked once the lock is let go
        {
            platform::FileLock lock(*host);
            if (!lock.locked())
                return Outcome::failure(QStringLiteral("the file cannot be locked: %1.").arg(lock.error()));
            std::optional<QByteArray> now;
            if (platform::Result<QByteArray> read = platform::readFile(strFile))
                now = std::move(*read);
            else if (platform::pathExists(strFile))
                return Outcome::failure(read.error());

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
                question = step.question();
                break;
            }
        }
        if (!question || !question())
            return RewriteOutcome::Cancelled;
    }
}
