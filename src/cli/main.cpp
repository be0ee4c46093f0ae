// stashfolio-cli: the wallet store from a terminal.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/context.h"
#include "cli/descriptor_input.h"
#include "cli/status.h"
#include "cli/texts.h"
#include "cli/tty_terminal.h"
#include "cli/keeper_commands.h"
#include "platform/file_keeper.h"
#include "platform/keeper_folders.h"
#include "platform/posix_file_system.h"
#include "platform/process_hardening.h"
#include "platform/resource_strings.h"
#include "platform/system_clock.h"

int main(int argc, char** argv) {
    using namespace stashfolio;
    platform::turnCoreDumpsOff();
    if (!cli::resourceTextsAvailable()) {
        std::cerr << cli::kProgramName << ": " << platform::missingResourceLibraryText() << '\n';
        return static_cast<int>(cli::ExitCode::Failure);
    }
    platform::PosixFileSystem files;
    platform::SystemClock clock;
    cli::TtyTerminal terminal;
    cli::DescriptorInput standardInput(STDIN_FILENO);
    std::istream in(&standardInput);
    // The tool reads no settings of its own: the keeper keeps its defaults.
    platform::FileKeeper keeper(platform::programDataFolder(), {}, clock);
    keeper.setNotice([](platform::FileKeeper::Notice notice, const std::string& folder) {
        std::cerr << cli::kProgramName << ": " << cli::keeperNoticeText(notice, folder) << '\n';
    });
    cli::Context context{in, std::cout, std::cerr, terminal, files, clock};
    context.keeper = &keeper;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The commands flush their output and say themselves when it could not be written.
    return cli::Cli().run(context, args);
}
