#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The process environment with Windows rules: names ignore case.
namespace platform {

std::optional<QString> environmentValue(const QString& name);
void setEnvironmentValue(const QString& name, const QString& value);

// A number that changes when the process environment has changed since it
// was last asked, by whatever road (setEnvironmentValue, qputenv, setenv,
// unsetenv, putenv): the table of variables is compared with the one seen
// last. Lets a cache of something the environment decides (the drive map)
// stay valid without reading the variables at every call. (A value written
// into a string that putenv() handed over is not seen; nothing of ours does
// that.)
uint64_t environmentGeneration();

// The process environment as one caller saw it last, for a check at every
// call of a hot path (environmentGeneration keeps one): the C library's table
// of variables is compared with the copy held here, so that a check reads
// that table and this object only, and an owner can keep it beside whatever
// else its calls touch. Not synchronised: its owner guards it. Meant for
// objects that live as long as the program (a long table's copy is let go
// only when taken anew).
class EnvironmentWatch {
public:
    constexpr EnvironmentWatch() = default;
    // True at the first call and whenever the environment differs from the
    // one seen at the last call (which it then becomes).
    bool changed();

private:
    [[gnu::noinline]] void take(char** table);
    static constexpr size_t kInline = 192;
    char** m_table = nullptr;
    bool m_taken = false;
    size_t m_count = 0;            // entries before the table's end
    const char** m_more = nullptr; // the entries when they do not fit below
    const char* m_entries[kInline] = {};
};

// %NAME% expansion: a set variable (name matched ignoring case) becomes its
// value; an unset name, a lone % and %% stay as written.
QString expandEnvironmentStrings(const QString& text);

} // namespace platform
