/*
 * Turns wallet values and resource strings into text for the user. Form names and field labels go
 * through the forms module with resourceText as their lookup, which in turn uses one shared string
 * table loaded on first use. The other functions depend only on their arguments.
 */
#include "cli/texts.h"

#include <algorithm>

#include <cstdio>
#include <memory>

#include "cli/code_points.h"
#include "platform/resource_strings.h"

namespace stashfolio::cli {
namespace {

// The resource library is loaded once, on the first text asked for, and stays loaded.
const platform::ResourceStrings* loadedStrings() {
    // A failed load is remembered as well: the null pointer stays, and later calls do not try
    // again.
    static const std::unique_ptr<const platform::ResourceStrings> strings = platform::ResourceStrings::load();
    return strings.get();
}

}  // namespace

bool resourceTextsAvailable() { return loadedStrings() != nullptr; }

std::string resourceText(std::uint32_t id) {
    const platform::ResourceStrings* strings = loadedStrings();
    // A missing library gives an empty text rather than an error, so callers need no check of
    // their own.
    return strings ? strings->text(id) : std::string();
}

std::string formName(const forms::CardForm& form) {
    return forms::shownName(form, resourceText);
}

std::string fieldLabel(const forms::FormField& field) {
    return forms::shownLabel(field, resourceText);
}

std::string_view fieldKindName(forms::FieldKind kind) {
    using forms::FieldKind;
    // There is no default case, so a compiler can warn when a new kind lacks a name; a value
    // outside the enum falls through to "unknown".
    switch (kind) {
        case FieldKind::Text: return "text";
        case FieldKind::UpperAll: return "upper-all";
        case FieldKind::UpperFirst: return "upper-first";
        case FieldKind::WebAddress: return "url";
        case FieldKind::Date: return "date";
        case FieldKind::YesNo: return "yes-no";
        case FieldKind::Telephone: return "telephone";
        case FieldKind::Email: return "email";
        case FieldKind::FileLink: return "file-link";
        case FieldKind::Time: return "time";
    }
    return "unknown";
}

std::string formatDateTime(const store::DateTime& t) {
    char text[48];
    // The braces compile only where the conversion to unsigned loses nothing, which keeps the
    // arguments right for %u.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                  unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

std::string formatColour(std::uint32_t colour) {
    // Exactly "#", six digits and the terminating null. The masks hold each part to two digits and
    // drop the top byte: 0x00FF8000 gives "#0080FF".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu,
                  (colour >> 16) & 0xFFu);
    return text;
}

std::string printable(std::string_view text, bool keepLines) {
    // Most names are plain ASCII text, which stays as it is.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (const Character& character : charactersOf(text)) {
        const char32_t c = character.value;
        const bool kept = keepLines && (c == '\n' || c == '\t');
        const bool control = isUnsafeForTerminal(c);
        // One "?" stands for each replaced character: "a\tb" becomes "a?b" unless keepLines is
        // set.
        out += control && !kept ? std::string("?") : character.utf8;
    }
    return out;
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). "é" is C3 A9: C3 counts,
    // A9 does not, so the width is 1.
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

}  // namespace stashfolio::cli
