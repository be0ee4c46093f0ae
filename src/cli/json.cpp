/*
 * Builds a tree of JSON values and writes it as indented text. Callers add members or elements,
 * then write starts a recursive walk at depth 0 that handles one kind of value per branch. Keys
 * and string values both go through the same quoting function, which decides character by
 * character what to escape.
 */
#include "cli/json.h"

#include <cstdio>

#include "cli/code_points.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

void indent(std::ostream& out, std::size_t depth) {
    for (std::size_t i = 0; i < depth; ++i) out << "  ";
}

// "\\u" and four hex digits; a surrogate pair beyond the first plane.
void appendUnicodeEscape(std::string& out, char32_t c) {
    // The longest result is a pair of six characters each, 12 plus the terminating zero, which
    // fits.
    char escaped[16];
    if (c < 0x10000) {
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
    } else {
        const char32_t offset = c - 0x10000;
        std::snprintf(escaped, sizeof escaped, "\\u%04x\\u%04x", static_cast<unsigned>(0xD800 + (offset >> 10)),
                      static_cast<unsigned>(0xDC00 + (offset & 0x3FF)));
    }
    out += escaped;
}

}  // namespace

// Throws std::bad_variant_access if this value is not an object. The returned reference lets a
// caller fill a nested object in place, but holds only until the next set on the same object,
// which may move the members.
Json& Json::set(std::string key, Json value) {
    auto& members = std::get<Object>(value_);
    members.emplace_back(std::move(key), std::move(value));
    return members.back().second;
}

// As with set, the value must already be an array, and the reference holds only until the next
// push.
Json& Json::push(Json value) {
    auto& elements = std::get<Array>(value_);
    elements.push_back(std::move(value));
    return elements.back();
}

void Json::write(std::ostream& out) const {
    writeAt(out, 0);
    out << '\n';
}

// Starts where the caller left the cursor: the caller has written the indent or the key, and adds
// the comma and newline after. At depth 1, members are indented by four spaces and the closing
// bracket by two.
void Json::writeAt(std::ostream& out, std::size_t depth) const {
    if (std::holds_alternative<std::nullptr_t>(value_)) {
        out << "null";
    } else if (const auto* flag = std::get_if<bool>(&value_)) {
        out << (*flag ? "true" : "false");
    } else if (const auto* number = std::get_if<std::int64_t>(&value_)) {
        out << *number;
    } else if (const auto* unsignedNumber = std::get_if<std::uint64_t>(&value_)) {
        // Kept apart from the signed case so that values above the int64_t maximum do not turn
        // negative.
        out << *unsignedNumber;
    } else if (const auto* text = std::get_if<std::string>(&value_)) {
        out << jsonQuoted(*text);
    } else if (const auto* elements = std::get_if<Array>(&value_)) {
        if (elements->empty()) {
            out << "[]";
            return;
        }
        out << "[\n";
        for (std::size_t i = 0; i < elements->size(); ++i) {
            indent(out, depth + 1);
            (*elements)[i].writeAt(out, depth + 1);
            out << (i + 1 < elements->size() ? ",\n" : "\n");
        }
        indent(out, depth);
        out << ']';
    } else {
        const auto& members = std::get<Object>(value_);
        if (members.empty()) {
            out << "{}";
            return;
        }
        out << "{\n";
        for (std::size_t i = 0; i < members.size(); ++i) {
            indent(out, depth + 1);
            out << jsonQuoted(members[i].first) << ": ";
            members[i].second.writeAt(out, depth + 1);
            // JSON allows no comma after the last member, so that one gets a bare newline.
            out << (i + 1 < members.size() ? ",\n" : "\n");
        }
        indent(out, depth);
        out << '}';
    }
}

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const Character& character : charactersOf(text)) {
        const char32_t c = character.value;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Controls and invisible format characters are written as escapes: the value
                // is kept exactly, and a terminal showing the output never acts on them.
                if (isUnsafeForTerminal(c)) {
                    appendUnicodeEscape(out, c);
                } else {
                    out += character.utf8;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace stashfolio::cli
