#pragma once
// A small JSON value for the --json output of the commands. Objects keep their keys in the
// order they were set, so the output of a command is stable from run to run.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stashfolio::cli {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;  // null
    Json(std::nullptr_t) {}
    Json(bool value) : value_(value) {}
    template <std::signed_integral T>
    Json(T value) : value_(static_cast<std::int64_t>(value)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    Json(T value) : value_(static_cast<std::uint64_t>(value)) {}
    Json(std::string value) : value_(std::move(value)) {}
    Json(std::string_view value) : value_(std::string(value)) {}
    Json(const char* value) : value_(std::string(value)) {}

    static Json object() { return Json(Object{}); }
    static Json array() { return Json(Array{}); }

    // Adds a key to an object (keys are not checked for repeats: each caller sets each once).
    Json& set(std::string key, Json value);
    // Adds an element to an array.
    Json& push(Json value);

    // Two-space indentation, one key or element per line, a newline at the end.
    void write(std::ostream& out) const;

private:
    explicit Json(Object object) : value_(std::move(object)) {}
    explicit Json(Array array) : value_(std::move(array)) {}
    void writeAt(std::ostream& out, std::size_t depth) const;

    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, std::string, Array, Object>
        value_ = nullptr;
};

// The text as a JSON string literal, quotes included. Quotes, backslashes, control characters
// and invisible format characters are escaped; the rest of UTF-8 passes through, and bytes
// that are not UTF-8 become U+FFFD so the output is always valid JSON.
std::string jsonQuoted(std::string_view text);

}  // namespace stashfolio::cli
