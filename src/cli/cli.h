#pragma once
// Layer: on top beside app, over store, forms, platform and the export (scripts/check-layers).
// The front of stashfolio-cli: the options before the command, the tool's help, and the
// dispatch to the subcommand.

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/context.h"
#include "platform/help_page.h"

namespace stashfolio::cli {

class Cli {
public:
    Cli();

    // The arguments after the program's name; the exit code.
    int run(Context& context, std::span<const std::string> args);
    void writeHelp(std::ostream& out) const;
    // The options before the command, which every command also takes after its name.
    static ArgSpec toolOptions();
    // The tool's help, which --help prints and the manual page is made from.
    platform::HelpPage helpPage() const;
    // The command table, in the order the help lists it.
    const std::vector<std::unique_ptr<Command>>& commands() const { return commands_; }

private:
    Command* find(std::string_view name) const;

    std::vector<std::unique_ptr<Command>> commands_;
};

}  // namespace stashfolio::cli
