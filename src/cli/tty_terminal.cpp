#include "cli/tty_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace stashfolio::cli {
namespace {

// Turns echo, line buffering and the signal keys off for as long as it lives, and puts the
// terminal's settings back when it goes, on every way out of the read.
class RawModeGuard {
public:
    explicit RawModeGuard(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &raw) == 0;
    }
    ~RawModeGuard() {
        if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;

    bool active() const { return active_; }
    // The user's own editing keys, so that Backspace and Ctrl-C behave as they do elsewhere.
    SecretLineEditor::Keys keys() const {
        SecretLineEditor::Keys keys;
        keys.interrupt = saved_.c_cc[VINTR];
        keys.endOfInput = saved_.c_cc[VEOF];
        keys.erase = saved_.c_cc[VERASE];
        keys.kill = saved_.c_cc[VKILL];
        return keys;
    }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

TtyTerminal::TtyTerminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ >= 0 && !::isatty(fd_)) {
        ::close(fd_);
        fd_ = -1;
    }
}

TtyTerminal::~TtyTerminal() {
    if (fd_ >= 0) ::close(fd_);
}

void TtyTerminal::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<unsigned char> TtyTerminal::readByte() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

std::optional<Secret> TtyTerminal::readSecret(std::string_view prompt) {
    if (!available()) return std::nullopt;
    write(prompt);
    std::optional<Secret> result;
    {
        RawModeGuard raw(fd_);
        if (!raw.active()) return std::nullopt;  // never read a password with echo on
        SecretLineEditor editor(raw.keys());
        while (editor.state() == SecretLineEditor::State::Reading) {
            const auto byte = readByte();
            if (!byte) break;
            editor.feed(*byte);
        }
        if (editor.state() == SecretLineEditor::State::Done) result = editor.take();
    }
    write("\n");  // the Enter key was not echoed
    return result;
}

std::optional<std::string> TtyTerminal::readLine(std::string_view prompt) {
    if (!available()) return std::nullopt;
    write(prompt);
    std::string line;
    for (;;) {
        const auto byte = readByte();
        if (!byte) return std::nullopt;
        if (*byte == '\n') return line;
        line += static_cast<char>(*byte);
    }
}

void TtyTerminal::tell(std::string_view line) {
    if (!available()) return;
    write(line);
    write("\n");
}

}  // namespace stashfolio::cli
