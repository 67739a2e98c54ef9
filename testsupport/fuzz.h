#pragma once

// What the libFuzzer targets share: a check that stops at the first broken
// promise, naming its line, and a responder for targets that raise windows.

#include "platform/ui/responder.h"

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
