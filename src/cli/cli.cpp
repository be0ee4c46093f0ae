#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/health_commands.h"
#include "cli/keeper_commands.h"
#include "cli/texts.h"
#include "platform/program_files.h"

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
    commands.push_back(std::make_unique<HealthCommand>());
    commands.push_back(std::make_unique<GenerateCommand>());
    commands.push_back(std::make_unique<BackupsCommand>());
    commands.push_back(std::make_unique<RestoreCommand>());
    commands.push_back(std::make_unique<RecoverCommand>());
    return commands;
}

Cli::Cli() : commands_(makeCommands()) {}

// The match is exact and case-sensitive. The pointer is borrowed: commands_ keeps ownership, so it
// is valid only as long as this Cli.
Command* Cli::find(std::string_view name) const {
    for (const auto& command : commands_) {
        if (command->name() == name) return command.get();
    }
    return nullptr;
}

ArgSpec Cli::toolOptions() {
    return {{{kPasswordStdinOption, "", false,
              "read passwords from standard input, one line each, instead of\n"
              "asking on the terminal; passwords are never taken from the\n"
              "command line or the environment; field values and notes\n"
              "can be kept off it too (see add-card --help)"},
             {kWaitOption, "SECONDS", false,
              "wait up to SECONDS for a wallet that another program holds,\n"
              "instead of failing at once as in use"},
             {kHelpOption, "", false, "show this help"}},
            0,
            0};
}

platform::HelpPage Cli::helpPage() const {
    platform::HelpPage page{kProgramName, "read and change Stashfolio Pro wallets from a terminal",
                            {"[--password-stdin] [--wait SECONDS] COMMAND WALLET [ARGS]", "COMMAND --help"},
                            "Reads and changes the categories and cards of a Stashfolio Pro wallet.",
                            {}};
    // The manual page describes each command in full instead (writeManPage).
    platform::HelpSection commands{"Commands", "", {}, "", platform::HelpSection::Shown::HelpOnly};
    for (const auto& command : commands_) {
        commands.items.push_back({std::string(command->name()), std::string(command->summary())});
    }
    page.sections.push_back(std::move(commands));
    page.sections.push_back(
        {"", "", {}, "Categories and cards are named by id or by name (exactly, else ignoring case)."});
    platform::HelpSection options{"Options", "OPTIONS", {}, ""};
    for (const auto& option : toolOptions().options) {
        std::string term = option.name == kHelpOption ? "-h, " + std::string(option.name) : std::string(option.name);
        if (option.takesValue()) term += ' ' + std::string(option.valueName);
        options.items.push_back({std::move(term), std::string(option.help)});
    }
    page.sections.push_back(std::move(options));
    page.sections.push_back({"Exit codes", "EXIT STATUS",
        {{"0", "success"},
         {"1", "failure, also a name that fits more than one category or card"},
         {"2", "usage: unknown command or option, missing or extra argument"},
         {"3", "not found: category, card, form or field"},
         {"4", "wrong, missing or mismatched password, or the wallet is locked out"},
         {"5", "not a wallet, or damaged"},
         {"6", "input/output: cannot open or create the file, in use, read or write failed;\n"
               "the message names the cause (disk full, permission denied, I/O error), or\n"
               "another program (a sync tool) replaced or changed the wallet while it was open"},
         {"7", "no display: clip found no graphical session to reach the clipboard"}},
        "A non-zero exit code means the wallet was not changed, unless the message says the\n"
        "folder could not be synced afterwards. A change that was made but whose output could\n"
        "not be written exits 0 and says so on standard error."});
    page.sections.push_back({"Files", "FILES",
        {{"", "Commands that only read (info, ls, show, copy, rebuild, extract) open the\n"
              "wallet for reading, so a read-only wallet can be listed. A change other than an\n"
              "addition writes the wallet anew and puts the new file in its\n"
              "place, with the wallet's owner, group and mode where the system allows: other\n"
              "hard links to the wallet keep the old content and no longer share its changes.\n"
              "Copies, repaired copies, exports, extracted pictures and sounds and new wallets\n"
              "appear only once they are complete, with mode 0600; a killed run leaves nothing.\n"
              "A link that another user planted in a shared sticky folder is not followed."}},
        ""});
    for (auto& item : platform::keptFilesItems()) page.sections.back().items.push_back(std::move(item));
    page.sections.push_back({"Environment", "ENVIRONMENT", platform::dataFolderVariables(), ""});
    page.sections.push_back({"Examples", "EXAMPLES",
        {{"stashfolio-cli create ~/wallet.stw --default-categories",
          "make a wallet with the ready-made categories; asks for its password twice"},
         {"stashfolio-cli ls ~/wallet.stw", "list the categories and cards; needs no password"},
         {"stashfolio-cli show ~/wallet.stw 'Home bank' --reveal",
          "show a card with its hidden fields"},
         {"stashfolio-cli --password-stdin export ~/wallet.stw - <password.txt",
          "write the whole wallet as text to standard output, the password read from a file"},
         {"stashfolio-cli --wait 30 add-category ~/wallet.stw Travel",
          "add a category, waiting for the desktop program to let go of the wallet"}},
        "", platform::HelpSection::Shown::ManOnly});
    page.sections.push_back({"", "SEE ALSO", {}, "stashfolio(1)", platform::HelpSection::Shown::ManOnly});
    return page;
}

void Cli::writeHelp(std::ostream& out) const { platform::writeHelpText(out, helpPage()); }

int Cli::run(Context& context, std::span<const std::string> args) {
    // Asked by the shells' completion scripts; not an option a user types.
    if (!args.empty() && args[0] == kCompleteOption) {
        complete(context, commands_, toolOptions().options, args.subspan(1));
        return 0;
    }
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
