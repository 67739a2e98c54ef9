// libFuzzer target for the section writer over the INI engine: a fuzzed
// file is read, one key or list entry edited, the file changed by another
// program, and the save answered each way. Nothing crashes; every line
// neither side changed keeps its bytes; Cancel writes nothing; a section the
// writer says holds our lines reads back as them.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "platform/core/codec.h"
#include "platform/ini/document.h"
#include "platform/ini/profile.h"
#include "testsupport/fuzz.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct World {
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    World()
    {
        static int argc = 1;
        static char name[] = "common_sectionwriter_fuzz";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
    }
    // The file's Windows name (drive Z: is the root).
    QString file() const { return QStringLiteral("Z:") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("f.ini"))).replace(QLatin1Char('/'), QLatin1Char('\\')); }
    QString hostFile() const { return dir.filePath(QStringLiteral("f.ini")); }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(f.write(bytes) == bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The file's lines with their ends, as the engine splits them: at CR LF,
// LF or a lone CR.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    QList<QByteArray> out;
    qsizetype begin = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\n' && bytes[at] != '\r')
            continue;
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            ++at;
        out.append(bytes.mid(begin, at + 1 - begin));
        begin = at + 1;
    }
    if (begin < bytes.size())
        out.append(bytes.mid(begin));
    return out;
}

// A line without its end: a line the writer puts after the last one gives
// it the file's line end.
QByteArray WithoutEnd(QByteArray line)
{
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Without the blanks a line loses at its ends as the engine reads it:
// spaces, tabs and vertical tabs only (a form feed is text).
QByteArray WithoutBlanks(QByteArray t)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    while (!t.isEmpty() && blank(t.front()))
        t.remove(0, 1);
    while (!t.isEmpty() && blank(t.back()))
        t.chop(1);
    return t;
}

// A header line's section name; null when the line is none.
QByteArray Header(const QByteArray& line)
{
    QByteArray t = WithoutBlanks(WithoutEnd(line));
    if (t.startsWith("\xEF\xBB\xBF"))
        t = WithoutBlanks(t.mid(3));
    if (!t.startsWith('['))
        return {};
    const qsizetype close = t.indexOf(']');
    return close < 0 ? t.mid(1) : t.mid(1, close - 1);
}

// `part` stands in `whole` in its order.
bool InOrder(const QList<QByteArray>& part, const QList<QByteArray>& whole)
{
    qsizetype at = 0;
    for (const QByteArray& line : part) {
        while (at < whole.size() && whole[at] != line)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// A section's keys as the host reads them: the first line of a name counts;
// lines without "=" or a name, and switched-off keys, take no part.
QMap<QString, QString> KeysAsRead(const QStringList& lines)
{
    QMap<QString, QString> keys;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = platform::profile::withoutBlanks(QStringView(line).left(eq)).toString().toLower();
        if (eq < 0 || name.isEmpty() || name.startsWith(QLatin1Char(';')) || keys.contains(name))
            continue;
        keys.insert(name, platform::profile::valueAsRead(QStringView(line).mid(eq + 1)).toString());
    }
    return keys;
}

QString ListKey(ListShape shape, int n)
{
    switch (shape) {
    case ListShape::History: return QString::number(n);
    case ListShape::Menu: return QStringLiteral("menu%1").arg(n);
    case ListShape::Bar: return QStringLiteral("button%1").arg(n);
    case ListShape::Tabs: return QStringLiteral("%1_path").arg(n);
    case ListShape::None: break;
    }
    return QStringLiteral("key%1").arg(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 5)
        return 0;
    // data[0]: the list's shape and the answer; data[1], data[2]: what we
    // and the other program do; data[3], data[4]: to which line.
    const ListShape shapes[] = {ListShape::None, ListShape::History, ListShape::Menu, ListShape::Bar, ListShape::Tabs};
    const ListShape shape = shapes[(data[0] & 7) % 5];
    const ClashAnswer answer = (data[0] & 0x18) == 0 ? ClashAnswer::Cancel
                               : (data[0] & 0x10)    ? ClashAnswer::KeepTheirs
                                                     : ClashAnswer::Overwrite;
    const uint8_t ourOp = data[1], theirOp = data[2], ourLine = data[3], theirLine = data[4];
    const QByteArray original(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));

    const auto codec = platform::Codec::forCodePage(1252);
    const QStringList names = platform::ini::Document::parse(original, codec).sectionNames();
    const QString section = names.isEmpty() ? QStringLiteral("h") : names.first();
    // A redirection sends the section to another file: not this target's business.
    if (original.contains("edirect") || original.contains("lternateUserIni"))
        return 0;

    check(platform::profile::flushAll().has_value());
    WriteFile(world.hostFile(), original);
    const QString file = world.file();
    {
        cProfile profile(QStringLiteral("Fuzz"));
        const QStringList before = profile.SectionLines(section, file);

        // Ours: one line changed, removed, or an entry added.
        QStringList ours = before;
        const int at = before.isEmpty() ? 0 : ourLine % before.size();
        switch (ourOp % 3) {
        case 0:
            if (!before.isEmpty()) {
                const QString line = before[at];
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                ours[at] = (eq < 0 ? line : line.left(eq)) + QStringLiteral("=ours") + QString::number(ourOp);
            }
            break;
        case 1:
            if (!before.isEmpty())
                ours.removeAt(at);
            break;
        default: ours.insert(at, ListKey(shape, ourOp % 8) + QStringLiteral("=new")); break;
        }

        // The other program: a line of the file changed, removed or added.
        QList<QByteArray> theirLines = Lines(original);
        const int t = theirLines.isEmpty() ? 0 : theirLine % theirLines.size();
        switch (theirOp % 3) {
        case 0:
            if (!theirLines.isEmpty())
                theirLines[t] = theirLines[t].left(theirLines[t].indexOf('=') + 1) + "theirs\r\n";
            break;
        case 1:
            if (!theirLines.isEmpty())
                theirLines.removeAt(t);
            break;
        default: theirLines.insert(t, ListKey(shape, theirOp % 8).toLatin1() + "=other\r\n"); break;
        }
        const QByteArray theirs = theirLines.join();
        WriteFile(world.hostFile(), theirs);

        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            check(!clash.File.isEmpty());
            return clash.What == OtherChange::Entries || answer != ClashAnswer::KeepTheirs ? answer
                                                                                          : ClashAnswer::Overwrite;
        });
        const std::size_t index = writer.Add(section, before, ours, file, shape);
        const auto outcome = writer.Commit();
        if (!outcome.has_value()) {
            // A refused write (a name the file's encoding cannot hold) names
            // the file and, discarded, leaves it as the other program wrote it.
            check(outcome.error().contains(file));
            profile.Discard();
            check(ReadFile(world.hostFile()) == theirs);
            return 0;
        }
        check(profile.Flush().has_value());
        const QByteArray now = ReadFile(world.hostFile());
        if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
            std::fprintf(stderr, "section [%s]\nbefore: %s\nours: %s\ntheirs: %s\noutcome %d differs %d\nnow: %s\nreads: %s\n",
                         qPrintable(section), before.join(QLatin1Char('|')).toUtf8().toPercentEncoding(" =[];|").constData(), ours.join(QLatin1Char('|')).toUtf8().toPercentEncoding(" =[];|").constData(),
                         theirs.toPercentEncoding(" =[];").constData(), int(*outcome), int(writer.FileDiffers(index)),
                         now.toPercentEncoding(" =[];").constData(), profile.SectionLines(section, file).join(QLatin1Char('|')).toUtf8().toPercentEncoding(" =[];|").constData());
        if (*outcome != SectionWriteOutcome::Written)
            check(now == theirs);
        if (*outcome != SectionWriteOutcome::Cancelled && !writer.FileDiffers(index))
            check(KeysAsRead(profile.SectionLines(section, file)) == KeysAsRead(ours));

        // Every line outside the section, and every line in it that is no
        // key, keeps its bytes and its order (lines of bytes: a UTF-16 file
        // is left to the engine's own target).
        if (theirs.startsWith("\xFF\xFE") || theirs.startsWith("\xFE\xFF"))
            return 0;
        QList<QByteArray> kept;
        bool inSection = false;
        for (const QByteArray& line : Lines(theirs)) {
            const QByteArray header = Header(line);
            if (!header.isNull()) {
                // An ANSI or a UTF-8 file: the header names it either way.
                const QString ansi = codec->decode(header.constData(), header.size());
                const QString utf8 = QString::fromUtf8(header);
                inSection = platform::profile::withoutBlanks(ansi).compare(section, Qt::CaseInsensitive) == 0 ||
                            platform::profile::withoutBlanks(utf8).compare(section, Qt::CaseInsensitive) == 0;
            }
            if (!inSection || (header.isNull() && !line.contains('=')))
                kept.append(WithoutEnd(line));
        }
        QList<QByteArray> written = Lines(now);
        for (QByteArray& line : written)
            line = WithoutEnd(line);
        check(InOrder(kept, written));
    }
    check(platform::profile::flushAll().has_value());
    return 0;
}
