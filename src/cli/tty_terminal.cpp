#include "cli/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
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

// While a password is typed with echo off, the signals that end the program are held back and
// read as events instead, so that the terminal's settings are put back before the program ends
// by the signal as it would have. Signals the program was told to ignore (nohup) stay ignored.
class EndingSignalWatch {
public:
    EndingSignalWatch() {
        sigemptyset(&watched_);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
                sigaddset(&watched_, signal);
            }
        }
        if (::pthread_sigmask(SIG_BLOCK, &watched_, &saved_) != 0) return;
        blocked_ = true;
        fd_ = ::signalfd(-1, &watched_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~EndingSignalWatch() {
        if (fd_ >= 0) ::close(fd_);
        if (blocked_) ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    EndingSignalWatch(const EndingSignalWatch&) = delete;
    EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

    int fd() const { return fd_; }
    // The signal that arrived; 0 when none did.
    int take() const {
        signalfd_siginfo info{};
        if (fd_ < 0 || ::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
        return static_cast<int>(info.ssi_signo);
    }
    // Ends the program by the signal with its default action: raised while still held back,
    // it is delivered the moment the old mask returns.
    [[noreturn]] void endBy(int signal) const {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        ::_exit(128 + signal);  // only if the signal's action did not end the program
    }

private:
    sigset_t watched_{};
    sigset_t saved_{};
    bool blocked_ = false;
    int fd_ = -1;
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

TtyTerminal::Input TtyTerminal::readInput(int signalFd) {
    pollfd watched[] = {{fd_, POLLIN, 0}, {signalFd, POLLIN, 0}};  // poll skips a negative fd
    for (;;) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return {Input::End, 0};
        if (watched[1].revents & POLLIN) return {Input::Signal, 0};
        unsigned char byte = 0;
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n == 1) return {Input::Byte, byte};
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return {Input::End, 0};
    }
}

std::optional<Secret> TtyTerminal::readSecret(std::string_view prompt) {
    if (!available()) return std::nullopt;
    write(prompt);
    std::optional<Secret> result;
    EndingSignalWatch signals;
    int caught = 0;
    {
        RawModeGuard raw(fd_);
        if (!raw.active()) return std::nullopt;  // never read a password with echo on
        SecretLineEditor editor(raw.keys());
        while (editor.state() == SecretLineEditor::State::Reading) {
            const Input input = readInput(signals.fd());
            if (input.kind == Input::Signal) caught = signals.take();
            if (input.kind != Input::Byte) break;
            editor.feed(input.byte);
        }
        if (editor.state() == SecretLineEditor::State::Done && caught == 0) result = editor.take();
    }
    write("\n");  // the Enter key was not echoed
    if (caught != 0) signals.endBy(caught);
    return result;
}

std::optional<std::string> TtyTerminal::readLine(std::string_view prompt) {
    if (!available()) return std::nullopt;
    write(prompt);
    std::string line;
    for (;;) {
        const Input input = readInput(-1);
        if (input.kind != Input::Byte) return std::nullopt;
        if (input.byte == '\n') return line;
        line += static_cast<char>(input.byte);
    }
}

void TtyTerminal::tell(std::string_view line) {
    if (!available()) return;
    write(line);
    write("\n");
}

}  // namespace stashfolio::cli
