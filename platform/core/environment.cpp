#include "platform/core/environment.h"

#include <QProcessEnvironment>

#include <mutex>
#include <vector>

extern char** environ;

namespace platform {

std::optional<QString> environmentValue(const QString& name)
{
    // No name holds "=": the C library would read "A=B" as the variable A
    // when A's value begins with "B=".
    if (name.isEmpty() || name.contains(QLatin1Char('=')))
        return std::nullopt;
    // Exact name first (cheap), then any case, as Windows matches names.
    const QByteArray exact = name.toLocal8Bit();
    if (qEnvironmentVariableIsSet(exact.constData()))
        return qEnvironmentVariable(exact.constData());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return env.value(key);
    }
    return std::nullopt;
}

void setEnvironmentValue(const QString& name, const QString& value)
{
    // One variable per name ignoring case: a variable set under another
    // spelling gets the value and keeps its spelling, as on Windows.
    QString actual = name;
    if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
        const QStringList keys = QProcessEnvironment::systemEnvironment().keys();
        for (const QString& key : keys) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                actual = key;
                break;
            }
        }
    }
    qputenv(actual.toLocal8Bit().constData(), value.toLocal8Bit());
}

[[gnu::hot]] uint64_t environmentGeneration()
{
    // The C library changes the table whenever a variable is set, replaced or
    // removed: a new string for a new value, entries moved or a new table for
    // a removal or an addition. The same pointers in the same places mean the
    // same variables. Walking the table stops at its end, so a shorter table
    // is never read past.
    struct Seen {
        std::mutex mutex;
        std::vector<const char*> entries{nullptr};
        char** table = nullptr;
        uint64_t generation = 1;
    };
    // Never destroyed: static objects' destructors may still ask.
    static Seen* const seen = new Seen;
    std::lock_guard<std::mutex> guard(seen->mutex);
    char** table = environ;
    bool same = table == seen->table;
    if (same && table) {
        for (size_t i = 0;; ++i) {
            if (i >= seen->entries.size() || table[i] != seen->entries[i]) {
                same = false;
                break;
            }
            if (!table[i])
                break;
        }
    }
    if (same)
        return seen->generation;
    seen->table = table;
    seen->entries.clear();
    for (size_t i = 0; table && table[i]; ++i)
        seen->entries.push_back(table[i]);
    seen->entries.push_back(nullptr);
    return ++seen->generation;
}

QString expandEnvironmentStrings(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('%'), i + 1);
        if (close < 0) {
            // A lone % stays as written.
            out += text.mid(i);
            break;
        }
        const QString name = text.mid(i + 1, close - i - 1);
        const std::optional<QString> value = environmentValue(name);
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // Unknown name (or %%): keep the first % and look again from the
            // second, which may open a name of its own.
            out += QLatin1Char('%');
            out += name;
            i = close;
        }
    }
    return out;
}

} // namespace platform
