// Writes the manual page of the desktop program or of the command-line tool from the help
// they print themselves, so that the two always agree.
// Usage: stashfolio-manpage (stashfolio | stashfolio-cli) VERSION DATE > PAGE.1

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/usage.h"
#include "cli/cli.h"

namespace {

using stashfolio::platform::roffItem;
using stashfolio::platform::roffText;

// Every command of the tool as its own --help tells it.
std::string commandsSection(const stashfolio::cli::Cli& cli) {
    std::ostringstream out;
    out << ".SH COMMANDS\n";
    for (const auto& command : cli.commands()) {
        out << ".SS " << roffText(command->name()) << '\n'
            << ".B stashfolio\\-cli " << roffText(command->name()) << '\n'
            << roffText(command->synopsis()) << "\n.PP\n"
            << roffText(command->summary()) << '\n';
        if (!command->details().empty()) out << ".PP\n" << roffText(command->details()) << '\n';
        const auto spec = command->arguments();
        if (spec.options.empty()) continue;
        out << ".RS\n";
        for (const auto& option : spec.options) {
            std::string term(option.name);
            if (option.takesValue()) term += ' ' + std::string(option.valueName);
            out << roffItem(term, option.help);
        }
        out << ".RE\n";
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: stashfolio-manpage (stashfolio | stashfolio-cli) VERSION DATE\n";
        return 2;
    }
    const std::string_view program = argv[1];
    if (program == "stashfolio") {
        stashfolio::platform::writeManPage(std::cout, stashfolio::app::desktopHelpPage(), argv[2], argv[3]);
    } else if (program == "stashfolio-cli") {
        const stashfolio::cli::Cli cli;
        stashfolio::platform::writeManPage(std::cout, cli.helpPage(), argv[2], argv[3], commandsSection(cli));
    } else {
        std::cerr << "stashfolio-manpage: no manual page for '" << program << "'\n";
        return 2;
    }
    return std::cout.flush() ? 0 : 1;
}
