#pragma once
// A program's help as data: the lines of its usage, its description and sections of terms
// with their texts. One page feeds both the --help text and the manual page, so the two
// never disagree. Texts are written for an 80-column terminal: "\n" breaks a line there,
// and the manual page fills the lines again.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::platform {

// A term and its text ("--wait SECONDS", "wait up to ..."); without a term, a paragraph.
struct HelpItem {
    std::string term;
    std::string text;
};

struct HelpSection {
    std::string title;     // as --help shows it: "Exit codes"; empty for a bare paragraph
    std::string manTitle;  // the manual page's heading: "EXIT STATUS"
    std::vector<HelpItem> items;
    // A paragraph after the items, flush with the heading.
    std::string after;
    // Where the section is shown: --help is kept short, the manual page tells the whole story.
    enum class Shown { Everywhere, HelpOnly, ManOnly } shown = Shown::Everywhere;
};

struct HelpPage {
    std::string name;     // "stashfolio-cli"
    std::string summary;  // the manual page's one-line description
    // The usage lines after "Usage: NAME " (the name is written before each).
    std::vector<std::string> usage;
    std::string description;
    std::vector<HelpSection> sections;
};

// The --help text: the usage lines, the description and the sections it shows,
// each item's text in a column after the longest term.
void writeHelpText(std::ostream& out, const HelpPage& page);

// The roff source of a manual page in section 1. `extra` is written before the sections that
// follow the description (a program with commands describes each there).
void writeManPage(std::ostream& out, const HelpPage& page, std::string_view version, std::string_view date,
                  std::string_view extra = {});

// Text as roff reads it literally: backslashes, leading dots and quotes, and the minus signs
// of options escaped.
std::string roffText(std::string_view text);
// A definition list entry: the term in bold, the text indented below it.
std::string roffItem(std::string_view term, std::string_view text);

}  // namespace stashfolio::platform
