#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/keeper_commands.h"
#include "cli/texts.h"

namespace stashfolio::cli {

std::vector<std::unique_ptr<Command>> makeCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<CreateCommand>());
    commands.push_back(std::make_unique<InfoCommand>());
    commands.push_back(std::make_unique<LsCommand>());
    commands.push_back(std::make_unique<ShowCommand>());
    commands.push_back(std::make_unique<ClipCommand>());
    commands.push_back(std::make_unique<AddCategoryCommand>());
    commands.push_back(std::make_unique<SetCategoryCommand>());
    commands.push_back(std::make_unique<AddCardCommand>());
    commands.push_back(std::make_unique<SetCommand>());
    commands.push_back(std::make_unique<RenameCommand>());
    commands.push_back(std::make_unique<RmCommand>());
    commands.push_back(std::make_unique<PasswdCommand>());
    commands.push_back(std::make_unique<CopyCommand>());
    commands.push_back(std::make_unique<RebuildCommand>());
    commands.push_back(std::make_unique<SearchCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ExtractCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<MergeCommand>());
    commands.push_back(std::make_unique<FormsCommand>());
    commands.push_back(std::make_unique<BackupsCommand>());
    commands.push_back(std::make_unique<RestoreCommand>());
    commands.push_back(std::make_unique<RecoverCommand>());
    return commands;
}

Cli::Cli() : commands_(makeCommands()) {}

Command* Cli::find(std::string_view name) const {
    for (const auto& command : commands_) {
        if (command->name() == name) return command.get();
    }
    return nullptr;
}

void Cli::writeHelp(std::ostream& out) const {
    out << "Usage: " << kProgramName << " [--password-stdin] [--wait SECONDS] COMMAND WALLET [ARGS]\n"
        << "       " << kProgramName << " COMMAND --help\n\n"
        << "Reads and changes the categories and cards of a Stashfolio Pro wallet.\n\n"
        << "Commands:\n";
    for (const auto& command : commands_) {
        out << "  " << command->name() << std::string(14 - command->name().size(), ' ') << command->summary()
            << '\n';
    }
    out << "\nCategories and cards are named by id or by name (exactly, else ignoring case).\n\n"
        << "Options:\n"
        << "  --password-stdin  read passwords from standard input, one line each, instead of\n"
        << "                    asking on the terminal; passwords are never taken from the\n"
        << "                    command line or the environment; field values and notes\n"
        << "                    can be kept off it too (see add-card --help)\n"
        << "  --wait SECONDS    wait up to SECONDS for a wallet that another program holds,\n"
        << "                    instead of failing at once as in use\n"
        << "  -h, --help        show this help\n\n"
        << "Exit codes:\n"
        << "  0  success\n"
        << "  1  failure, also a name that fits more than one category or card\n"
        << "  2  usage: unknown command or option, missing or extra argument\n"
        << "  3  not found: category, card, form or field\n"
        << "  4  wrong, missing or mismatched password, or the wallet is locked out\n"
        << "  5  not a wallet, or damaged\n"
        << "  6  input/output: cannot open or create the file, in use, read or write failed;\n"
        << "     the message names the cause (disk full, permission denied, I/O error), or\n"
        << "     another program (a sync tool) replaced or changed the wallet while it was open\n"
        << "  7  no display: clip found no graphical session to reach the clipboard\n"
        << "A non-zero exit code means the wallet was not changed, unless the message says the\n"
        << "folder could not be synced afterwards. A change that was made but whose output could\n"
        << "not be written exits 0 and says so on standard error.\n\n"
        << "Files:\n"
        << "  Commands that only read (info, ls, show, copy, rebuild, extract) open the\n"
        << "  wallet for reading, so a read-only wallet can be listed. A change other than an\n"
        << "  addition writes the wallet anew and puts the new file in its\n"
        << "  place, with the wallet's owner, group and mode where the system allows: other\n"
        << "  hard links to the wallet keep the old content and no longer share its changes.\n"
        << "  Copies, repaired copies, exports, extracted pictures and sounds and new wallets\n"
        << "  appear only once they are complete, with mode 0600; a killed run leaves nothing.\n"
        << "  A link that another user planted in a shared sticky folder is not followed.\n";
}

int Cli::run(Context& context, std::span<const std::string> args) {
    Context local = context;
    std::size_t next = 0;
    for (; next < args.size() && args[next].size() > 1 && args[next][0] == '-'; ++next) {
        const std::string& option = args[next];
        if (option == kHelpOption || option == "-h") {
            writeHelp(context.out);
            return outputWritten(local, false);
        }
        if (option == kWaitOption || option.starts_with(std::string(kWaitOption) + "=")) {
            const bool joined = option.size() > kWaitOption.size();
            if (!joined && ++next == args.size()) {
                return report(local, fail(ExitCode::Usage, std::string(kWaitOption) + " needs a value (SECONDS)"));
            }
            auto seconds = waitSeconds(joined ? option.substr(kWaitOption.size() + 1) : args[next]);
            if (!seconds.ok()) return report(local, seconds.failure());
            local.waitSeconds = seconds.value();
            continue;
        }
        if (option != kPasswordStdinOption) {
            return report(local, fail(ExitCode::Usage, "unknown option " + option));
        }
        local.passwordFromStdin = true;
    }
    if (next == args.size()) return report(local, fail(ExitCode::Usage, "no command given"));
    Command* command = find(args[next]);
    if (!command) return report(local, fail(ExitCode::Usage, "unknown command '" + args[next] + "'"));
    return command->execute(local, args.subspan(next + 1));
}

}  // namespace stashfolio::cli
