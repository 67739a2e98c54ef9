#pragma once

#include <QString>

namespace platform {

// Outcome of an operation that can fail for a reason the user must be told.
struct Result {
    bool ok = true;
    QString error; // human-readable reason, naming the file where there is one

    static Result success() { return {}; }
    static Result failure(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

} // namespace platform
