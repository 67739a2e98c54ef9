#pragma once

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

namespace result_detail {
struct NoValue {};
[[noreturn]] inline void valueOfFailure(const QString& error)
{
    qFatal("The value of a failed result was taken: %s", qUtf8Printable(error));
}
} // namespace result_detail

// Outcome of an operation that can fail for a reason the user must be told:
// a value of type T (none for Result<>), or the reason, a readable text that
// names the file where there is one. The shape is std::expected<T, QString>.
// It cannot be dropped: where a caller has nothing to do with a failure, one
// comment says why and `(void)` discards it.
//
//     Result<QString> host = toHostPath(path);
//     if (!host) return Result<>::failure(host.error());
//     use(*host);
template <class T = void>
class [[nodiscard]] Result {
    using Stored = std::conditional_t<std::is_void_v<T>, result_detail::NoValue, T>;

public:
    using value_type = T;

    // A success without a value.
    Result()
        requires std::is_void_v<T>
        : m_value(std::in_place)
    {
    }
    // A success carrying its value (so a function returns the value itself).
    Result(Stored value) : m_value(std::move(value)) {}

    static Result success()
        requires std::is_void_v<T>
    {
        return Result();
    }
    static Result failure(QString why) { return Result(Failed{}, std::move(why)); }

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }
    // The reason of a failure; empty on success.
    const QString& error() const { return m_error; }

    // The value; reaching for the value of a failure is a fault of the
    // caller and ends the program with the reason.
    Stored& value() &
        requires(!std::is_void_v<T>)
    {
        check();
        return *m_value;
    }
    const Stored& value() const&
        requires(!std::is_void_v<T>)
    {
        check();
        return *m_value;
    }
    Stored&& value() &&
        requires(!std::is_void_v<T>)
    {
        check();
        return std::move(*m_value);
    }
    Stored& operator*() &
        requires(!std::is_void_v<T>)
    {
        return value();
    }
    const Stored& operator*() const&
        requires(!std::is_void_v<T>)
    {
        return value();
    }
    Stored&& operator*() &&
        requires(!std::is_void_v<T>)
    {
        return std::move(*this).value();
    }
    Stored* operator->()
        requires(!std::is_void_v<T>)
    {
        return &value();
    }
    const Stored* operator->() const
        requires(!std::is_void_v<T>)
    {
        return &value();
    }
    template <class U>
    Stored value_or(U&& fallback) const&
        requires(!std::is_void_v<T>)
    {
        return m_value ? *m_value : Stored(std::forward<U>(fallback));
    }

    // As std::expected compares: a value equals a success holding an equal
    // value; two results are equal when both hold equal values or equal reasons.
    template <class U>
        requires(!std::is_void_v<T> && !std::is_same_v<std::remove_cvref_t<U>, Result>)
    friend bool operator==(const Result& r, const U& v)
    {
        return r.has_value() && *r.m_value == v;
    }
    friend bool operator==(const Result& a, const Result& b)
    {
        if (a.has_value() != b.has_value())
            return false;
        if constexpr (std::is_void_v<T>)
            return a.has_value() || a.m_error == b.m_error;
        else
            return a.has_value() ? *a.m_value == *b.m_value : a.m_error == b.m_error;
    }

private:
    struct Failed {};
    Result(Failed, QString why) : m_error(std::move(why)) {}
    void check() const
    {
        if (!m_value)
            result_detail::valueOfFailure(m_error);
    }

    std::optional<Stored> m_value;
    QString m_error;
};

// Keeps the first failure of several steps that all run (each later failure
// is dropped: the user is told one reason, the first).
//
//     FirstFailure outcome;
//     outcome.keep(write(a));
//     outcome.keep(write(b));
//     return outcome.result();
class FirstFailure {
public:
    // Takes one step's outcome; true when that step succeeded.
    template <class T>
    bool keep(const Result<T>& step)
    {
        if (!step && m_result)
            m_result = Result<>::failure(step.error());
        return bool(step);
    }
    // Success when every step succeeded, else the first failure.
    const Result<>& result() const { return m_result; }

private:
    Result<> m_result;
};

} // namespace platform
