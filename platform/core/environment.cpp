#include "platform/core/environment.h"

#include <QProcessEnvironment>

#include <algorithm>
#include <mutex>
#include <type_traits>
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

[[gnu::hot]] bool EnvironmentWatch::changed()
{
    // The C library changes the table whenever a variable is set, replaced or
    // removed: a new string for a new value, entries moved or a new table for
    // a removal or an addition. The same pointers in the same places mean the
    // same variables. An entry is read only after every entry before it was
    // found as it was, none of them the end, so a shorter table is never read
    // past; the count spares a test for the end at each entry.
    char** table = environ;
    if (m_taken && table == m_table) {
        if (!table)
            return false;
        const char* const* saved = m_more ? m_more : m_entries;
        size_t i = 0;
        while (i < m_count && table[i] == saved[i])
            ++i;
        if (i == m_count && !table[i])
            return false;
    }
    take(table);
    return true;
}

void EnvironmentWatch::take(char** table)
{
    size_t count = 0;
    while (table && table[count])
        ++count;
    delete[] m_more;
    m_more = nullptr;
    const char** into = m_entries;
    if (count + 1 > kInline) {
        m_more = new const char*[count + 1];
        into = m_more;
    }
    std::copy(table, table + count, into);
    into[count] = nullptr;
    m_count = count;
    m_table = table;
    m_taken = true;
}

namespace {

struct SeenEnvironment {
    std::mutex mutex;
    EnvironmentWatch watch;
    uint64_t generation = 1;
};
// Nothing to destroy: static objects' destructors may still ask.
static_assert(std::is_trivially_destructible_v<SeenEnvironment>);
constinit SeenEnvironment seen;

} // namespace

uint64_t environmentGeneration()
{
    std::lock_guard<std::mutex> guard(seen.mutex);
    if (seen.watch.changed())
        ++seen.generation;
    return seen.generation;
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
