#pragma once

#include <QString>

#include <optional>

// The process environment with Windows rules: names ignore case.
namespace platform {

std::optional<QString> environmentValue(const QString& name);
void setEnvironmentValue(const QString& name, const QString& value);

// %NAME% expansion: a set variable (name matched ignoring case) becomes its
// value; an unset name, a lone % and %% stay as written.
QString expandEnvironmentStrings(const QString& text);

} // namespace platform
