/*
 * Reads menus and accelerator tables from plain text into results that hold the good entries
 * beside the problems found. linesOf cuts the text into numbered lines of tokens, and idOf checks
 * the numbers for both readers. readMenu turns indentation into a tree with a stack of open
 * popups, while readAccelerators passes keys through canonicalKeys so that different spellings
 * compare as equal. A faulty line is reported once and left out, and reading goes on with the
 * next.
 */
#include "app/commands/menu_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>

namespace stashfolio::app::commands {
namespace {

constexpr int kMaxId = 65535;  // ids of commands and strings are 16-bit
constexpr int kSpacesPerLevel = 2;

// ---- Lines and tokens ----

struct Line {
    // Counts from 1 and includes blank and comment lines, so a reported problem matches the line
    // in the file.
    int number = 0;
    // This view and the tokens point into the text given to linesOf, so a Line is valid only as
    // long as that text.
    std::string_view indent;
    std::vector<std::string_view> tokens;  // up to a comment
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> tokensOf(std::string_view rest) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && isBlank(rest[pos])) ++pos;
        // A # starts a comment only at the beginning of a token: "7 #x" yields one token, but
        // "7#x" stays whole.
        if (pos >= rest.size() || rest[pos] == '#') break;
        std::size_t end = pos;
        while (end < rest.size() && !isBlank(rest[end])) ++end;
        tokens.push_back(rest.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

Line splitLine(std::string_view raw, int number) {
    // Removes the carriage return of a CRLF line end, which would otherwise stick to the last
    // token.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::size_t indentEnd = 0;
    while (indentEnd < raw.size() && isBlank(raw[indentEnd])) ++indentEnd;
    return Line{number, raw.substr(0, indentEnd), tokensOf(raw.substr(indentEnd))};
}

// The lines of a file with content, skipping blank lines and comments and a leading UTF-8
// byte order mark.
std::vector<Line> linesOf(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a final newline, find gives npos and min turns it into the end of the text;
        // start then moves past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        Line line = splitLine(text.substr(start, end - start), ++number);
        if (!line.tokens.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<int> idOf(std::string_view token) {
    // At most five digits keeps the value at 99999 or below, so the conversion cannot overflow an
    // int. The range check then refuses 0 and 65536, while leading zeros pass: "00012" is 12.
    if (token.empty() || token.size() > 5) return std::nullopt;
    if (!std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    if (value < 1 || value > kMaxId) return std::nullopt;
    return value;
}

// ---- Menus ----

struct Indent {
    // When this is set, depth is only a filler and must not be used.
    std::optional<FileProblemKind> problem;
    int depth = 0;
};

Indent depthOf(std::string_view indent) {
    // Tabs are refused rather than given a width. Four spaces make depth 2, and three are a
    // BadIndent.
    if (indent.find('\t') != std::string_view::npos) return {FileProblemKind::TabIndent, 0};
    if (indent.size() % kSpacesPerLevel != 0) return {FileProblemKind::BadIndent, 0};
    return {std::nullopt, static_cast<int>(indent.size()) / kSpacesPerLevel};
}

struct EntryOrProblem {
    MenuEntry entry;
    std::optional<FileProblemKind> problem;
};

// An entry's keyword and the ids it needs.
EntryOrProblem entryOf(const Line& line) {
    struct Shape {
        std::string_view keyword;
        MenuEntryKind kind;
        std::size_t values;
    };
    constexpr std::array kShapes = {
        Shape{"item", MenuEntryKind::Item, 2},
        Shape{"popup", MenuEntryKind::Popup, 1},
        Shape{"separator", MenuEntryKind::Separator, 0},
    };
    // Keywords must match exactly, including case, unlike key names. Taking the first token needs
    // no check because linesOf drops lines without tokens.
    const auto shape = std::find_if(kShapes.begin(), kShapes.end(), [&](const Shape& s) {
        return s.keyword == line.tokens.front();
    });
    if (shape == kShapes.end()) return {{}, FileProblemKind::UnknownKeyword};
    const std::size_t values = line.tokens.size() - 1;
    if (values < shape->values) return {{}, FileProblemKind::MissingValue};
    if (values > shape->values) return {{}, FileProblemKind::ExtraValue};

    std::vector<int> ids;
    for (std::size_t i = 1; i < line.tokens.size(); ++i) {
        const auto id = idOf(line.tokens[i]);
        if (!id) return {{}, FileProblemKind::BadNumber};
        ids.push_back(*id);
    }
    MenuEntry entry;
    entry.kind = shape->kind;
    entry.line = line.number;
    if (entry.kind == MenuEntryKind::Item) {
        // The count check above guarantees that these ids exist. For "item 100 200" the command is
        // 100 and the text 200.
        entry.command = ids[0];
        entry.text = ids[1];
    } else if (entry.kind == MenuEntryKind::Popup) {
        entry.text = ids[0];
    }
    return {std::move(entry), std::nullopt};
}

// ---- Key sequences ----

struct KeyName {
    std::string_view canonical;
    std::string_view alias;  // another spelling read as the same key, or empty
};

// Return and Enter are separate entries, so binding both is not a duplicate, whereas Del and
// Delete become the same key.
constexpr std::array kNamedKeys = {
    KeyName{"Del", "Delete"},   KeyName{"Ins", "Insert"},  KeyName{"Esc", "Escape"},
    KeyName{"Return", ""},      KeyName{"Enter", ""},      KeyName{"Tab", ""},
    KeyName{"Backspace", ""},   KeyName{"Space", ""},      KeyName{"Home", ""},
    KeyName{"End", ""},         KeyName{"PgUp", "PageUp"}, KeyName{"PgDown", "PageDown"},
    KeyName{"Left", ""},        KeyName{"Right", ""},      KeyName{"Up", ""},
    KeyName{"Down", ""},
};

// Modifiers in canonical order.
constexpr std::array<std::string_view, 4> kModifiers = {"Meta", "Ctrl", "Alt", "Shift"};
// The plus sign is absent because canonicalKeys splits on it.
constexpr std::string_view kPunctuationKeys = ",.;'/\\[]-=`";
constexpr int kFunctionKeys = 35;

bool sameLetters(std::string_view a, std::string_view b) {
    // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
    // have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::size_t> modifierIndex(std::string_view part) {
    for (std::size_t i = 0; i < kModifiers.size(); ++i) {
        if (sameLetters(part, kModifiers[i])) return i;
    }
    // The 1 is the position of Ctrl in kModifiers and must follow if that order changes.
    if (sameLetters(part, "Control")) return 1;
    return std::nullopt;
}

std::optional<std::string> functionKey(std::string_view part) {
    if (part.size() < 2 || (part[0] != 'F' && part[0] != 'f')) return std::nullopt;
    const auto number = idOf(part.substr(1));
    // The zero test refuses "F05", which idOf alone would read as 5 and so accept as another
    // spelling of F5.
    if (!number || *number > kFunctionKeys || part[1] == '0') return std::nullopt;
    return "F" + std::to_string(*number);
}

std::optional<std::string> keyName(std::string_view part) {
    if (part.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(part[0]);
        if (std::isalnum(c)) return std::string(1, static_cast<char>(std::toupper(c)));
        if (kPunctuationKeys.find(part[0]) != std::string_view::npos) return std::string(part);
        return std::nullopt;
    }
    if (auto f = functionKey(part)) return f;
    for (const KeyName& name : kNamedKeys) {
        // An empty alias means there is no second spelling and must not be compared, since
        // sameLetters finds two empty strings equal.
        const bool isAlias = !name.alias.empty() && sameLetters(part, name.alias);
        if (isAlias || sameLetters(part, name.canonical)) {
            return std::string(name.canonical);
        }
    }
    return std::nullopt;
}

}  // namespace

MenuReadResult readMenu(std::string_view text) {
    MenuReadResult result;
    // The popups that are open at each depth; depth 0 is the menu's top level.
    std::vector<MenuEntry*> open;
    for (const Line& line : linesOf(text)) {
        const Indent indent = depthOf(line.indent);
        // A line may go at most one level below the innermost open popup. Right after an item at
        // depth 1 inside a popup, depth 2 is refused, because an item opens no level.
        if (indent.problem || indent.depth > static_cast<int>(open.size())) {
            const auto kind = indent.problem.value_or(FileProblemKind::BadIndent);
            result.problems.push_back({line.number, kind});
            continue;
        }
        EntryOrProblem read = entryOf(line);
        if (read.problem) {
            result.problems.push_back({line.number, *read.problem});
            continue;
        }
        // Going back to a lower depth closes the deeper popups; the check above ensures this only
        // shrinks the stack. The pointers left are the ancestors of the new entry, and its
        // push_back can move only its siblings, so they stay valid.
        open.resize(static_cast<std::size_t>(indent.depth));
        auto& siblings = open.empty() ? result.menu.entries : open.back()->children;
        siblings.push_back(std::move(read.entry));
        // The address is taken after the push, because children must go into the stored entry and
        // not the one moved from.
        if (siblings.back().kind == MenuEntryKind::Popup) open.push_back(&siblings.back());
    }
    return result;
}

std::string canonicalKeys(std::string_view keys) {
    // Held modifiers are flags by position in kModifiers, so their order in the input is lost and
    // the output follows the table: "shift+Control+a" becomes "Ctrl+Shift+A".
    std::array<bool, kModifiers.size()> held{};
    std::string key;
    while (!keys.empty()) {
        const std::size_t plus = keys.find('+');
        const std::string_view part = keys.substr(0, plus);
        const bool last = plus == std::string_view::npos;
        if (last) {
            auto name = keyName(part);
            if (!name) return {};
            key = std::move(*name);
            break;
        }
        const auto modifier = modifierIndex(part);
        // A repeated modifier is refused, even under two names as in "Ctrl+Control+A", since both
        // give the same index.
        if (!modifier || held[*modifier]) return {};
        held[*modifier] = true;
        keys.remove_prefix(plus + 1);
    }
    // Reached without a key for empty input or a trailing plus such as "Ctrl+"; the empty result
    // tells the caller that the keys are bad.
    if (key.empty()) return {};
    std::string canonical;
    for (std::size_t i = 0; i < kModifiers.size(); ++i) {
        if (held[i]) canonical.append(kModifiers[i]).append("+");
    }
    return canonical + key;
}

AcceleratorReadResult readAccelerators(std::string_view text) {
    AcceleratorReadResult result;
    std::set<std::string> seen;
    for (const Line& line : linesOf(text)) {
        if (line.tokens.size() < 2) {
            result.problems.push_back({line.number, FileProblemKind::MissingValue});
            continue;
        }
        if (line.tokens.size() > 2) {
            result.problems.push_back({line.number, FileProblemKind::ExtraValue});
            continue;
        }
        std::string keys = canonicalKeys(line.tokens[0]);
        const auto command = idOf(line.tokens[1]);
        // One problem is reported per line, and a bad key hides a bad number.
        if (keys.empty()) {
            result.problems.push_back({line.number, FileProblemKind::BadKey});
        } else if (!command) {
            result.problems.push_back({line.number, FileProblemKind::BadNumber});
        } else if (!seen.insert(keys).second) {
            result.problems.push_back({line.number, FileProblemKind::DuplicateKey});
        } else {
            result.accelerators.push_back({std::move(keys), *command, line.number});
        }
    }
    return result;
}

}  // namespace stashfolio::app::commands
