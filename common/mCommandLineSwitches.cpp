/*
 * Cuts an argument that holds several switches run together into one argument per switch, using
 * the caller's list of names. A slash starts a new piece only where a listed name follows it, so
 * other slashes stay inside the value. Arguments that don't begin with a known switch pass through
 * unchanged, and order is kept.
 */
#include "common/mCommandLineSwitches.h"

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qsizetype SkipBlanks(const QString& text, qsizetype at)
{
    while (at < text.size() && IsBlank(text.at(at)))
        ++at;
    return at;
}

// The switch that begins right after the "/" at `slash`, or null. A name
// that stands alone must be followed by the end, a blank or the next switch.
const SwitchName* SwitchAfter(const QString& text, qsizetype slash, std::initializer_list<SwitchName> names)
{
    const qsizetype at = SkipBlanks(text, slash + 1);
    // The first fitting entry wins, so a prefix entry hides longer names listed after it.
    for (const SwitchName& name : names) {
        const QLatin1StringView n(name.name);
        if (!QStringView(text).mid(at).startsWith(n, Qt::CaseInsensitive))
            continue;
        const qsizetype end = at + n.size();
        // The recursion accepts a name directly followed by another switch: with "a" and "b"
        // listed, "/a/b" matches "a" because "/b" matches too, while "/a/z" doesn't.
        if (name.prefix || n.endsWith(QLatin1Char('=')) || end == text.size() || IsBlank(text.at(end)) ||
            (text.at(end) == QLatin1Char('/') && SwitchAfter(text, end, names)))
            return &name;
    }
    return nullptr;
}

} // namespace

QStringList SplitJoinedSwitches(const QStringList& arguments, std::initializer_list<SwitchName> names)
{
    QStringList out;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('/')) || !SwitchAfter(argument, 0, names)) {
            out << argument;
            continue;
        }
        qsizetype start = 0;
        while (start < argument.size()) {
            // Never null: start is 0 or a slash that SwitchAfter has already accepted.
            const SwitchName* name = SwitchAfter(argument, start, names);
            const qsizetype nameEnd = SkipBlanks(argument, start + 1) + qsizetype(qstrlen(name->name));
            qsizetype next = argument.size();
            // A value after "=" that begins with a slash, quoted or not, takes the rest of the
            // argument, so path parts named like switches aren't cut off.
            const bool hostPath = QLatin1StringView(name->name).endsWith(QLatin1Char('=')) && [&] {
                const QStringView value = QStringView(argument).mid(SkipBlanks(argument, nameEnd));
                return value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1String("\"/"));
            }();
            if (!hostPath)
                for (qsizetype slash = argument.indexOf(QLatin1Char('/'), nameEnd); slash >= 0;
                     slash = argument.indexOf(QLatin1Char('/'), slash + 1))
                    if (SwitchAfter(argument, slash, names)) {
                        next = slash;
                        break;
                    }
            out << argument.mid(start, next - start);
            start = next;
        }
    }
    return out;
}
