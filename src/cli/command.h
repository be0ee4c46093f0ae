#pragma once
// One subcommand of stashfolio-cli. Each subcommand is a class that declares its arguments
// and runs with a Context, so tests drive it with string streams and a scripted terminal.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/args.h"
#include "cli/context.h"
#include "cli/status.h"

namespace stashfolio::cli {

class Command {
public:
    virtual ~Command() = default;

    virtual std::string_view name() const = 0;
    // The arguments after the name, as the help shows them: "WALLET CARD [--reveal] [--json]".
    virtual std::string_view synopsis() const = 0;
    virtual std::string_view summary() const = 0;
    // More about the command for its --help; may be empty.
    virtual std::string_view details() const { return {}; }
    virtual ArgSpec arguments() const = 0;
    // Whether a run that succeeds has changed a file: its exit code then stays 0 even when
    // its output cannot be written, so that nobody makes the change a second time.
    virtual bool makesChanges() const { return true; }

    // Checks the arguments, answers --help, runs the command and reports a failure as one
    // line on standard error. The exit code.
    int execute(Context& context, std::span<const std::string> args);

    void writeHelp(std::ostream& out) const;

protected:
    // Runs with arguments that fit arguments(); the context's password source already
    // includes this command line's --password-stdin.
    virtual Status run(Context& context, const ParsedArgs& args) = 0;
};

// Reports a failure as "stashfolio-cli: message", with a pointer to the help of the topic (a
// command name, or empty for the tool) after a usage failure; the failure's exit code.
int report(Context& context, const Failure& failure, std::string_view helpTopic = {});

// The value of --wait; a usage failure for anything but whole seconds.
Result<std::uint32_t> waitSeconds(std::string_view given);

// The exit code of a run that succeeded, once its output is flushed: 0, or an output failure
// (said on standard error) that is a failure only when nothing was changed.
int outputWritten(Context& context, bool changeMade);

}  // namespace stashfolio::cli
