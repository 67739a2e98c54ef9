#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "platform/core/result.h"

// The save of a file an editor writes whole (a menu file, Usercmd.ini):
// read, decide and write under the lock the INI engine takes, so that no
// other writer of ours comes between the read and the write, with the lock
// let go for every question the save asks the user.
//
// RewriteUnderLock resolves the file, then loops: it takes the lock, reads
// the file as it is now (nullopt when there is none) and hands the bytes to
// the caller's decide step, which answers with one RewriteStep:
//   - Write: these bytes become the file (replaced atomically, still under
//     the lock); bytes equal to the file's leave it untouched, time and all;
//   - Ask: the lock is let go and the question asked; true goes round again
//     (the file read anew, decide run on what it holds then, since another
//     program may have written it meanwhile), false cancels;
//   - Nothing: there is nothing to write; the file stays as it is;
//   - Cancel: the save stops, nothing written (the caller has told the user);
//   - Fail: the save stops with this reason, nothing written.
// A question's function runs after decide has returned and the lock is let
// go: it captures what it needs by value or from the caller's scope, never
// decide's own locals. What the caller keeps from one round to the next (the
// answers given) lives in the caller's scope.
class RewriteStep {
public:
    enum class Kind { Write, Ask, Nothing, Cancel, Fail };

    static RewriteStep Write(QByteArray bytes) { return RewriteStep(Kind::Write, std::move(bytes)); }
    static RewriteStep Ask(std::function<bool()> question)
    {
        RewriteStep step(Kind::Ask);
        step.m_Question = std::move(question);
        return step;
    }
    static RewriteStep Nothing() { return RewriteStep(Kind::Nothing); }
    static RewriteStep Cancel() { return RewriteStep(Kind::Cancel); }
    static RewriteStep Fail(QString why)
    {
        RewriteStep step(Kind::Fail);
        step.m_Why = std::move(why);
        return step;
    }

    Kind kind() const { return m_Kind; }
    const QByteArray& bytes() const { return m_Bytes; }
    const std::function<bool()>& question() const { return m_Question; }
    const QString& why() const { return m_Why; }

private:
    explicit RewriteStep(Kind kind, QByteArray bytes = {}) : m_Kind(kind), m_Bytes(std::move(bytes)) {}
    Kind m_Kind;
    QByteArray m_Bytes;
    std::function<bool()> m_Question;
    QString m_Why;
};

// The file as it is now: its bytes, nullopt when there is no file.
using RewriteDecide = std::function<RewriteStep(const std::optional<QByteArray>& now)>;

enum class RewriteOutcome {
    Written,   // the file holds the bytes of the last Write (written now or already so)
    Unchanged, // decide found nothing to write
    Cancelled, // a question was answered false, or decide cancelled
};

// The failure names the file or the step that failed: the path cannot be
// resolved, the lock cannot be taken, the file exists but cannot be read,
// the write fails, or decide's own Fail reason.
platform::Result<RewriteOutcome> RewriteUnderLock(const QString& strFile, const RewriteDecide& decide);
