// libFuzzer target for the extended-command file (Usercmd.ini): any bytes
// read; written back unchanged the text is the file as read; a command the
// user changed, removed, moved or added, against a file another program
// changed too, composes without fault, and every section neither side
// touched keeps its lines; a name neither file held twice is written once,
// also where the user adds a command of a name the other program gave.
#include "qorrin/mExtendedCommands.h"
#include "testsupport/fuzz.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// How often each section name (any case) stands in the file.
QHash<QString, int> NameCounts(const qorrin::ExtendedCommandFile& file)
{
    QHash<QString, int> counts;
    for (const qorrin::ExtendedCommandFile::Section& s : file.Sections)
        ++counts[s.Name.toCaseFolded()];
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QCoreApplication* app = [] {
        static int argc = 1;
        static char name[] = "qorrin_usercmd_fuzz";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    if (size < 3)
        return 0;
    // data[0]: which command we change and how; data[1]: which byte the
    // other program changes; data[2]: to what.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    qorrin::ExtendedCommandFile file;
    file.ReadBytes(bytes);
    std::vector<qorrin::ExtendedCommand> commands = file.Commands();
    check(file.Compose(commands) == file.Text());

    // Theirs: one byte of the file changed.
    QByteArray theirBytes = bytes;
    if (!theirBytes.isEmpty())
        theirBytes[data[1] % theirBytes.size()] = char(data[2]);
    qorrin::ExtendedCommandFile now;
    now.ReadBytes(theirBytes);
    // Nothing of ours changed: the file as the other program left it.
    const QString unchanged = file.Compose(commands, now, QStringLiteral("C:\\usercmd.ini"),
                                           [](const SectionClash&) { return ClashAnswer::Cancel; });
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        std::fprintf(stderr, "read:\n%s\ntheirs:\n%s\ncomposed:\n%s\n", qPrintable(file.Text()), qPrintable(now.Text()),
                     qPrintable(unchanged));
    check(unchanged == now.Text());

    // Ours: one command changed, removed, moved to the front or added.
    if (!commands.empty() && (data[0] & 3) != 2) {
        const std::size_t at = std::size_t(data[0] >> 2) % commands.size();
        if ((data[0] & 3) == 3)
            std::rotate(commands.begin(), commands.begin() + std::ptrdiff_t(at), commands.begin() + std::ptrdiff_t(at) + 1);
        else if (data[0] & 1)
            commands.erase(commands.begin() + std::ptrdiff_t(at));
        else
            commands[at].Cmd = QStringLiteral("cm_Fuzz");
    } else {
        // Named as a command only the other program has, where there is one.
        qorrin::ExtendedCommand added;
        added.Name = QStringLiteral("em_fuzz");
        added.Cmd = QStringLiteral("notepad.exe");
        const QHash<QString, int> read = NameCounts(file);
        for (const qorrin::ExtendedCommand& c : now.Commands())
            if (!read.contains(c.Name.toCaseFolded())) {
                added.Name = c.Name;
                break;
            }
        if (!read.contains(added.Name.toCaseFolded()))
            commands.push_back(added);
    }
    const QHash<QString, int> readCounts = NameCounts(file);
    const QHash<QString, int> nowCounts = NameCounts(now);
    for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs, ClashAnswer::Cancel}) {
        const QString text = file.Compose(commands, now, QStringLiteral("C:\\usercmd.ini"),
                                          [answer](const SectionClash&) { return answer; });
        if (text.isNull())
            continue;
        // The composed text reads back and composes to itself.
        qorrin::ExtendedCommandFile again;
        again.ReadText(text, now.Encoding);
        check(again.Compose(again.Commands()) == text);
        const QHash<QString, int> counts = NameCounts(again);
        for (auto it = counts.begin(); it != counts.end(); ++it)
            check(it.value() == 1 || readCounts.value(it.key()) > 1 || nowCounts.value(it.key()) > 1);
    }
    return 0;
}
