/*
 * Builds registry values for tests: each helper sets the type and the one payload field that goes
 * with it, and leaves the other fields as a new Value has them.
 */
#pragma once

#include "platform/core/registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Registry values as tests write them.
namespace orvane::test {

// The type is stored as given, without a check that it suits text.
inline platform::registry::Value textValue(const QString& text,
                                           platform::registry::ValueType type = platform::registry::ValueType::String)
{
    platform::registry::Value v;
    v.type = type;
    v.text = text;
    return v;
}

inline platform::registry::Value numberValue(uint32_t n)
{
    platform::registry::Value v;
    v.type = platform::registry::ValueType::Dword;
    v.number = n;
    return v;
}

inline platform::registry::Value binaryValue(const QByteArray& bytes)
{
    platform::registry::Value v;
    v.type = platform::registry::ValueType::Binary;
    v.bytes = bytes;
    return v;
}

} // namespace orvane::test
