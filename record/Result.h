// How an operation of the records layer went: its value, or why it failed in words for the user.
// Result<> is an operation that gives nothing back. Test it as a bool; why() says what went wrong.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

struct Failure {
    QString why;
};

template <typename T = std::monostate> class [[nodiscard]] Result {
public:
    Result(T value = {}) : value_(std::move(value)) {}
    Result(Failure failure) : why_(std::move(failure.why)) {}

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // Why it failed; empty when it did not.
    const QString& why() const { return why_; }

private:
    std::optional<T> value_;
    QString why_;
};
