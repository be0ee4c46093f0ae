#pragma once
// What a command runs with: its streams, the user's terminal, the files and the clock. The
// tool passes the real ones; tests pass string streams, a scripted terminal and a clock they
// move.

#include <cstdint>
#include <istream>
#include <ostream>

#include "cli/terminal.h"
#include "store/datetime.h"
#include "store/file_system.h"

namespace stashfolio::platform {
class FileKeeper;
}

namespace stashfolio::cli {

struct Context {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Terminal& terminal;
    store::FileSystem& files;
    const store::Clock& clock;
    // Passwords come from standard input, one line each, instead of the terminal.
    bool passwordFromStdin = false;
    // How long an open waits for a wallet that another program holds (--wait).
    std::uint32_t waitSeconds = 0;
    // Keeps earlier versions and the journal of written records; none keeps nothing.
    platform::FileKeeper* keeper = nullptr;
};

inline constexpr const char* kProgramName = "stashfolio-cli";

}  // namespace stashfolio::cli
