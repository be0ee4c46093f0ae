#include "platform/help_page.h"

#include <algorithm>

namespace stashfolio::platform {
namespace {

// The text's lines, the first after `lead`, the others indented to the same column.
void writeColumn(std::ostream& out, std::string_view lead, std::size_t column, std::string_view text) {
    out << lead;
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t indent = first ? column - std::min(column, lead.size()) : column;
        out << std::string(indent, ' ') << text.substr(start, end - start) << '\n';
        first = false;
        start = end + 1;
    }
}

void writeSectionText(std::ostream& out, const HelpSection& section) {
    // Past this column the texts would have too little room beside their terms; the terms
    // (long paths) get a line of their own instead.
    constexpr std::size_t kWidestColumn = 32;
    std::size_t widest = 0;
    for (const auto& item : section.items) widest = std::max(widest, item.term.size());
    const bool beside = widest + 4 <= kWidestColumn;
    out << '\n';
    if (!section.title.empty()) out << section.title << ":\n";
    for (const auto& item : section.items) {
        if (item.term.empty()) {
            writeColumn(out, "", 2, item.text);
        } else if (beside) {
            writeColumn(out, "  " + item.term, widest + 4, item.text);
        } else {
            out << "  " << item.term << '\n';
            writeColumn(out, "", 6, item.text);
        }
    }
    if (!section.after.empty()) out << section.after << '\n';
}

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace

void writeHelpText(std::ostream& out, const HelpPage& page) {
    for (std::size_t i = 0; i < page.usage.size(); ++i) {
        out << (i == 0 ? "Usage: " : "       ") << page.name << ' ' << page.usage[i] << '\n';
    }
    out << '\n' << page.description << '\n';
    for (const auto& section : page.sections) {
        if (section.shown != HelpSection::Shown::ManOnly) writeSectionText(out, section);
    }
}

std::string roffText(std::string_view text) {
    std::string out;
    bool lineStart = true;
    char previous = ' ';
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && (previous == ' ' || previous == '-' || previous == '\n' || previous == '[' ||
                                previous == '(' || previous == '|')) {
            out += "\\-";  // the minus of an option, not a hyphen in a word
        } else {
            out += c;
        }
        lineStart = c == '\n';
        previous = c;
    }
    return out;
}

std::string roffItem(std::string_view term, std::string_view text) {
    return ".TP\n.B " + roffText(term) + '\n' + roffText(text) + '\n';
}

void writeManPage(std::ostream& out, const HelpPage& page, std::string_view version, std::string_view date,
                  std::string_view extra) {
    out << ".TH " << upper(roffText(page.name)) << " 1 \"" << date << "\" \"Stashfolio Pro " << version
        << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << roffText(page.name) << " \\- " << roffText(page.summary) << '\n'
        << ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < page.usage.size(); ++i) {
        if (i > 0) out << ".br\n";
        out << ".B " << roffText(page.name) << '\n' << roffText(page.usage[i]) << '\n';
    }
    out << ".SH DESCRIPTION\n" << roffText(page.description) << '\n' << extra;
    for (const auto& section : page.sections) {
        if (section.shown == HelpSection::Shown::HelpOnly) continue;
        if (section.manTitle.empty()) {
            out << ".PP\n";
        } else {
            out << ".SH " << section.manTitle << '\n';
        }
        for (const auto& item : section.items) {
            out << (item.term.empty() ? ".PP\n" + roffText(item.text) + '\n' : roffItem(item.term, item.text));
        }
        if (!section.after.empty()) out << ".PP\n" << roffText(section.after) << '\n';
    }
}

}  // namespace stashfolio::platform
