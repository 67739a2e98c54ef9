#pragma once

// What the libFuzzer targets share: a check that stops at the first broken
// promise, naming its line, and a responder for targets that raise windows.

#include "platform/ui/responder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#define check(ok)                                                                                  \
    do {                                                                                           \
        if (!(ok)) {                                                                               \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #ok);                   \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (0)

namespace orvane::fuzz {

// A file as another program writes it: a new file put in the old one's place,
// so the INI engine sees it changed whatever its time stamp.
inline void Put(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    {
        QFile f(temporary);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
    }
    check(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
}

// The file's bytes; none when it cannot be read.
inline QByteArray Disk(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The input read as a run of choices: each byte picks one of `range`; past
// the end every choice is the first.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    int next(int range)
    {
        if (range <= 1)
            return 0;
        const int b = at < size ? data[at++] : 0;
        return b % range;
    }
    bool more() const { return at < size; }
};

// Every message answered OK, every other dialog cancelled.
class AgreeingResponder : public platform::ui::Responder {
public:
    platform::ui::Answer message(const platform::ui::MessageRequest&) override { return platform::ui::Answer::OK; }
    platform::ui::InputResult input(const platform::ui::InputRequest&) override { return {}; }
    platform::ui::FileResult file(const platform::ui::FileRequest&) override { return {}; }
    platform::ui::ColorResult color(const platform::ui::ColorRequest&) override { return {}; }
    platform::ui::FontResult font(const platform::ui::FontRequest&) override { return {}; }
    platform::ui::FolderResult folder(const platform::ui::FolderRequest&) override { return {}; }
    QAction* popup(QMenu*, const QPoint&) override { return nullptr; }
};

} // namespace orvane::fuzz
