#include "cli/clipboard_holder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollStep = 50ms;
constexpr int kReadBackMs = 2000;

bool given(const char* variable) { return variable != nullptr && *variable != '\0'; }

bool onPath(std::string_view program, const char* path) {
    if (!given(path)) return false;
    std::string_view rest = path;
    while (true) {
        const std::size_t end = rest.find(':');
        const std::string folder(rest.substr(0, end));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
}

struct Spawned {
    pid_t pid = -1;
    int error = 0;
};

// Runs argv with in and out as its standard input and output (/dev/null for -1) and its
// standard error on /dev/null, as a child that ends when this process ends. An exec that
// fails is told through a close-on-exec pipe.
Spawned spawn(const std::vector<std::string>& argv, int in, int out) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {-1, error};
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(in >= 0 ? in : null, STDIN_FILENO);
        ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(args[0], args.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(pid, nullptr, 0);
        return {-1, error};
    }
    return {pid, 0};
}

void endChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Sends all of the value; the peer may have gone, which must not end the tool by SIGPIPE.
bool sendAll(int socket, std::string_view value) {
    while (!value.empty()) {
        const ssize_t sent = ::send(socket, value.data(), value.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        value.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string startFailure(const ClipboardProgram& program, int error) {
    if (error == ENOENT) return program.name + " is not installed; clip needs it to reach the clipboard";
    return "cannot start " + program.name + ": " + std::strerror(error);
}

}  // namespace

ClipboardChoice clipboardProgramFor(const char* waylandDisplay, const char* x11Display, const char* path) {
    if (given(waylandDisplay) && onPath("wl-copy", path) && onPath("wl-paste", path)) {
        return {true, ClipboardProgram{"wl-copy",
                                       {"wl-copy", "--foreground", "--type", "text/plain;charset=utf-8"},
                                       {"wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"}}};
    }
    if (given(x11Display)) {
        return {true, ClipboardProgram{"xclip",
                                       {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-quiet", "-in"},
                                       {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-out"}}};
    }
    return {given(waylandDisplay), std::nullopt};
}

Status ClipboardHolder::hold(std::string_view value, std::chrono::milliseconds settle) {
    release();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return fail(ExitCode::Failure, std::string("cannot start ") + program_.name + ": " + std::strerror(errno));
    }
    const Spawned started = spawn(program_.hold, ends[1], -1);
    ::close(ends[1]);
    if (started.pid < 0) {
        ::close(ends[0]);
        return fail(ExitCode::Failure, startFailure(program_, started.error));
    }
    holder_ = started.pid;
    sendAll(ends[0], value);
    ::shutdown(ends[0], SHUT_WR);
    ::close(ends[0]);

    const auto deadline = std::chrono::steady_clock::now() + settle;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!holderRunning()) {
            const int code = WIFEXITED(holderStatus_) ? WEXITSTATUS(holderStatus_) : -1;
            return fail(ExitCode::NoDisplay, program_.name + " could not put the value on the clipboard (it ended with " +
                                                 std::to_string(code) + "): the display cannot be reached");
        }
        if (readsBack(value)) return {};
        std::this_thread::sleep_for(kPollStep);
    }
    release();
    return fail(ExitCode::Failure, program_.name + " did not take the clipboard");
}

HoldEnd ClipboardHolder::wait(std::chrono::steady_clock::duration time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!holderRunning()) return HoldEnd::Replaced;
        std::this_thread::sleep_for(kPollStep);
    }
    if (!holderRunning()) return HoldEnd::Replaced;
    release();
    return HoldEnd::TimedOut;
}

void ClipboardHolder::release() {
    if (holder_ < 0) return;
    endChild(holder_);
    holder_ = -1;
}

bool ClipboardHolder::holderRunning() {
    if (holder_ < 0) return false;
    pid_t ended = 0;
    do {
        ended = ::waitpid(holder_, &holderStatus_, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) return true;
    holder_ = -1;
    return false;
}

// What the clipboard holds now, read by the reading program and compared; only as many bytes
// as the value has, and one more, are kept, and they are wiped.
bool ClipboardHolder::readsBack(std::string_view value) const {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    const Spawned reader = spawn(program_.read, -1, out[1]);
    ::close(out[1]);
    if (reader.pid < 0) {
        ::close(out[0]);
        return false;
    }
    std::string seen(value.size() + 1, '\0');
    std::size_t kept = 0;
    bool more = false;
    pollfd wanted{out[0], POLLIN, 0};
    while (::poll(&wanted, 1, kReadBackMs) > 0) {
        char block[256];
        const ssize_t got = ::read(out[0], block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (kept < seen.size()) seen[kept++] = block[i];
            else more = true;
        }
        store::secureWipe(block, sizeof block);
    }
    ::close(out[0]);
    endChild(reader.pid);
    const bool same = !more && kept == value.size() && std::string_view(seen.data(), kept) == value;
    store::secureWipe(seen.data(), seen.size());
    return same;
}

}  // namespace stashfolio::cli
