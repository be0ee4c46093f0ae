// stashfolio-cli: the wallet store from a terminal.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/context.h"
#include "cli/status.h"
#include "cli/texts.h"
#include "cli/tty_terminal.h"
#include "platform/posix_file_system.h"
#include "platform/resource_strings.h"
#include "platform/system_clock.h"

int main(int argc, char** argv) {
    using namespace stashfolio;
    if (!cli::resourceTextsAvailable()) {
        std::cerr << cli::kProgramName << ": " << platform::missingResourceLibraryText() << '\n';
        return static_cast<int>(cli::ExitCode::Failure);
    }
    platform::PosixFileSystem files;
    platform::SystemClock clock;
    cli::TtyTerminal terminal;
    cli::Context context{std::cin, std::cout, std::cerr, terminal, files, clock};
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = cli::Cli().run(context, args);
    std::cout.flush();
    return std::cout.good() ? code : static_cast<int>(cli::ExitCode::Io);
}
