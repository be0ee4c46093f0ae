#pragma once
// How a step of a command ends: success, or a failure with its exit code and the one line
// the user reads. Steps hand failures up by value; nothing is thrown.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace stashfolio::cli {

// The exit codes of stashfolio-cli; --help lists them.
enum class ExitCode : int {
    Success = 0,
    Failure = 1,   // anything else, also a name that matches more than one record
    Usage = 2,     // unknown command or option, missing or extra argument
    NotFound = 3,  // category, card, form or field
    Password = 4,  // wrong, missing or mismatched password, or the wallet is locked out
    Damaged = 5,   // not a wallet, or damaged
    Io = 6,        // cannot open or create, in use, write failed
    NoDisplay = 7, // clip: no graphical session whose clipboard it could reach
};

struct Failure {
    ExitCode code = ExitCode::Failure;
    std::string message;
};

inline Failure fail(ExitCode code, std::string message) { return {code, std::move(message)}; }

class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : value_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(value_); }
    T& value() { return std::get<T>(value_); }
    const T& value() const { return std::get<T>(value_); }
    T* operator->() { return &value(); }
    const Failure& failure() const { return std::get<Failure>(value_); }
    Status status() const { return ok() ? Status{} : Status{failure()}; }

private:
    std::variant<T, Failure> value_;
};

}  // namespace stashfolio::cli
