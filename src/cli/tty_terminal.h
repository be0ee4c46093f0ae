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
    void write(std::string_view text);
    // One byte; none at the end of the input or on an error.
    std::optional<unsigned char> readByte();

    int fd_ = -1;
};

}  // namespace stashfolio::cli
