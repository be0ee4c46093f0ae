#pragma once
// The controlling terminal, /dev/tty. When the tool has none (a cron job, a pipe from
// another program), it is simply not available and nothing is asked.

#include "cli/terminal.h"

namespace stashfolio::cli {

class TtyTerminal final : public Terminal {
public:
    TtyTerminal();
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    bool available() override { return fd_ >= 0; }
    std::optional<Secret> readSecret(std::string_view prompt) override;
    std::optional<std::string> readLine(std::string_view prompt) override;
    void tell(std::string_view line) override;

private:
    struct Input {
        enum Kind { Byte, End, Signal } kind;
        unsigned char byte;
    };

    void write(std::string_view text);
    // One byte, the end of the input (or an error), or a signal readable on signalFd (-1: none
    // is watched).
    Input readInput(int signalFd);

    int fd_ = -1;
};

}  // namespace stashfolio::cli
