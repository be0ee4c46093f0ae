#include "cli/command.h"

#include "cli/texts.h"

namespace stashfolio::cli {

int report(Context& context, const Failure& failure, std::string_view helpTopic) {
    // An empty message: the store has shown the failure already.
    if (!failure.message.empty()) context.err << kProgramName << ": " << printable(failure.message) << '\n';
    if (failure.code == ExitCode::Usage) {
        context.err << "Try '" << kProgramName << ' ';
        if (!helpTopic.empty()) context.err << helpTopic << ' ';
        context.err << "--help' for more information.\n";
    }
    return static_cast<int>(failure.code);
}

int Command::execute(Context& context, std::span<const std::string> args) {
    auto parsed = parseArguments(arguments(), args);
    if (!parsed.ok()) {
        context.err << kProgramName << ": " << name() << ": " << printable(parsed.failure().message) << '\n'
                    << "Usage: " << kProgramName << ' ' << name() << ' ' << synopsis() << '\n'
                    << "Try '" << kProgramName << ' ' << name() << " --help' for more information.\n";
        return static_cast<int>(ExitCode::Usage);
    }
    if (parsed->has(kHelpOption)) {
        writeHelp(context.out);
        return outputWritten(context, false);
    }
    Context local = context;
    local.passwordFromStdin = context.passwordFromStdin || parsed->has(kPasswordStdinOption);
    if (const auto wait = parsed->value(kWaitOption)) {
        auto seconds = waitSeconds(*wait);
        if (!seconds.ok()) return report(local, seconds.failure(), name());
        local.waitSeconds = seconds.value();
    }
    const Status status = run(local, parsed.value());
    if (!status.ok()) return report(local, status.failure(), name());
    return outputWritten(local, makesChanges());
}

Result<std::uint32_t> waitSeconds(std::string_view given) {
    if (const auto seconds = parseDecimal(given)) return *seconds;
    return fail(ExitCode::Usage, std::string(kWaitOption) + " needs a whole number of seconds, not '" +
                                     std::string(given) + "'");
}

int outputWritten(Context& context, bool changeMade) {
    // A stream that failed earlier stays failed, so this also catches writes lost before the
    // flush.
    if (context.out.flush()) return static_cast<int>(ExitCode::Success);
    if (changeMade) {
        context.err << kProgramName << ": the change was made, but its output could not be written\n";
        return static_cast<int>(ExitCode::Success);
    }
    return report(context, fail(ExitCode::Io, "the output could not be written"));
}

void Command::writeHelp(std::ostream& out) const {
    out << "Usage: " << kProgramName << " [--password-stdin] [--wait SECONDS] " << name() << ' ' << synopsis() << "\n\n"
        << summary() << '\n';
    if (!details().empty()) out << '\n' << details() << '\n';
    const ArgSpec spec = arguments();
    if (!spec.options.empty()) {
        out << "\nOptions:\n";
        for (const auto& option : spec.options) {
            std::string left = std::string(option.name);
            if (option.takesValue()) left += ' ' + std::string(option.valueName);
            out << "  " << left;
            for (std::size_t i = left.size(); i < 26; ++i) out << ' ';
            out << ' ' << option.help << '\n';
        }
    }
}

}  // namespace stashfolio::cli
