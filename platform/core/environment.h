#pragma once

#include <QString>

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

// %NAME% expansion: a set variable (name matched ignoring case) becomes its
// value; an unset name, a lone % and %% stay as written.
QString expandEnvironmentStrings(const QString& text);

} // namespace platform
