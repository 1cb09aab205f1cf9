// A value or one English sentence for the user: the return type of every native operation that
// can fail. Our own small type because g++ 12 has no std::expected under -std=c++20.
#pragma once

#include <cstdlib>
#include <cstdio>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarnwick {

/// A failure: `message` is shown to the user unchanged; `detail` is for a developer only and
/// never reaches the page. A failed file operation also keeps the system's error number, so a
/// caller can tell "there is no such file" from every other failure (files::is_missing).
struct Error {
    std::string message;
    std::string detail;
    std::source_location where = std::source_location::current();
    int os_error = 0;   // errno of a failed file operation; 0 for every other failure
};

/// Builds an Error; the call site is recorded for debugging.
inline Error fail(std::string message, std::string detail = {},
                  std::source_location where = std::source_location::current()) {
    return Error{std::move(message), std::move(detail), where};
}

[[noreturn]] inline void broken_invariant(const char* what,
                                          std::source_location where = std::source_location::current()) {
    std::fprintf(stderr, "Tarnwick: broken invariant at %s:%u: %s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), what);
    std::abort();
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { check_ok(); return std::get<0>(state_); }
    const T& value() const& { check_ok(); return std::get<0>(state_); }
    T&& value() && { check_ok(); return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        if (ok()) broken_invariant("error() called on a successful result");
        return std::get<1>(state_);
    }

private:
    void check_ok() const {
        if (!ok()) broken_invariant(std::get<1>(state_).message.c_str());
    }
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        if (!failed_) broken_invariant("error() called on a successful result");
        return error_;
    }

private:
    Error error_;
    bool failed_ = false;
};

}  // namespace tarnwick
