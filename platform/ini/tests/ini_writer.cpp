// Another process for the tests: writes into an INI file through the engine.
//   ini_writer keys <file> <prefix> <count>   keys <prefix>1..<count> in [Keys], each flushed
//   ini_writer set <file> <section> <key> <value>
//   ini_writer queue <file> <section> <key> <value>   no flush: the exit writes it
//   ini_writer late <file> <section> <key> <value>    queued as "queue", and the key
//       "late" written again from a static object's destructor after the exit flush
#include "platform/ini/profile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Writes when static objects go, after the engine's own exit flush has run.
struct WriterAtExit {
    QString file, section;
    ~WriterAtExit()
    {
        if (!platform::profile::writeString(section, QStringLiteral("late"), QStringLiteral("1"), file))
            std::_Exit(3);
    }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace platform::profile;
    if (argc == 6 && std::strcmp(argv[1], "late") == 0) {
        static WriterAtExit atExit; // constructed before the first write: destroyed after the exit flush
        atExit.file = QString::fromLocal8Bit(argv[2]);
        atExit.section = QString::fromLocal8Bit(argv[3]);
        argv[1] = const_cast<char*>("queue");
    }
    if (argc == 5 && std::strcmp(argv[1], "keys") == 0) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            const QString key = prefix + QString::number(i);
            platform::Result<> r = writeString(QStringLiteral("Keys"), key, QStringLiteral("v") + key, file);
            if (r)
                r = flush(file);
            if (!r) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error()));
                return 1;
            }
        }
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[1], "queue") == 0) {
        const platform::Result<> r = writeString(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                                               QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[2]));
        return r ? 0 : 1;
    }
    if (argc == 6 && std::strcmp(argv[1], "set") == 0) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        platform::Result<> r = writeString(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                                         QString::fromLocal8Bit(argv[5]), file);
        if (r)
            r = flush(file);
        if (!r) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error()));
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: ini_writer keys <file> <prefix> <count> | set|queue <file> <section> <key> <value>\n");
    return 2;
}
