#include "media/isolated_decode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <vector>

extern char** environ;

namespace stashfolio::media {
namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Setting -1 after the close keeps the destructor from closing a number that may by then
    // belong to another descriptor.
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The decoder process, killed and reaped however the exchange ends, with whatever it started:
// it leads a process group of its own.
class Child {
public:
    // By the system call: the C library's declaration of pidfd_open is not usable from C++.
    explicit Child(pid_t pid) : pid_(pid), ended_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Readable once the decoder has ended; -1 where the system cannot tell.
    int ended() const { return ended_.get(); }

private:
    pid_t pid_;
    Descriptor ended_;
};

// Waits for the socket until the deadline; false when it passed, the socket failed, or the
// decoder ended with nothing more for the socket (a process it started may still hold its end).
bool ready(int fd, short events, int ended, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched[2] = {{fd, events, 0}, {ended, POLLIN, 0}};
        const int got = ::poll(watched, ended >= 0 ? 2 : 1, static_cast<int>(left));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        if (watched[0].revents != 0) return true;
        // What the decoder sent before it ended is there by now.
        pollfd last{fd, events, 0};
        return ::poll(&last, 1, 0) > 0;
    }
}

bool sendAll(int fd, std::span<const std::uint8_t> bytes, int ended, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (!ready(fd, POLLOUT, ended, deadline)) return false;
        // MSG_NOSIGNAL: a decoder that died must not take the program with it.
        const ssize_t put = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (put <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

bool receiveAll(int fd, std::span<std::uint8_t> into, int ended, Clock::time_point deadline) {
    while (!into.empty()) {
        if (!ready(fd, POLLIN, ended, deadline)) return false;
        const ssize_t got = ::recv(fd, into.data(), into.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

pid_t spawnDecoder(const std::string& decoder, int socket, const DecodeLimits& limits) {
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    ::posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    // The decoding library's complaints about a damaged file are not the user's business.
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string bytes = std::to_string(limits.maxBytes);
    std::string side = std::to_string(limits.maxSide);
    std::string pixels = std::to_string(limits.maxPixels);
    std::string program = decoder;
    char* argv[] = {program.data(), bytes.data(), side.data(), pixels.data(), nullptr};
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, decoder.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

std::optional<std::string> findPictureDecoder(const std::string& programFolder) {
    // The folder of the program itself is tried first, so a decoder there wins over one in the
    // library folder.
    for (const std::string& candidate : {programFolder + "/" + kPictureDecoderName,
                                         programFolder + "/../lib/stashfolio/" + kPictureDecoderName}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

DecodeResult decodeIsolated(const std::string& decoder, std::span<const std::uint8_t> bytes,
                            const DecodeLimits& limits, RgbImage& image, int timeoutMs) {
    image.adopt(0, 0, {});
    if (bytes.empty()) return DecodeResult::NotDecodable;
    if (bytes.size() > limits.maxBytes) return DecodeResult::TooLarge;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return DecodeResult::Damaged;
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    const pid_t pid = spawnDecoder(decoder, theirs.get(), limits);
    if (pid <= 0) return DecodeResult::Damaged;
    const Child child(pid);
    theirs.reset();

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!sendAll(ours.get(), bytes, child.ended(), deadline) || ::shutdown(ours.get(), SHUT_WR) != 0) return DecodeResult::Damaged;
    std::uint32_t head[3] = {};
    if (!receiveAll(ours.get(), {reinterpret_cast<std::uint8_t*>(head), sizeof head}, child.ended(), deadline)) {
        return DecodeResult::Damaged;
    }
    const auto result = static_cast<DecodeResult>(head[0]);
    if (result != DecodeResult::Decoded) {
        const bool known = result == DecodeResult::NotDecodable || result == DecodeResult::TooLarge;
        return known ? result : DecodeResult::Damaged;
    }
    const std::uint64_t pixelCount = std::uint64_t{head[1]} * head[2];
    if (head[1] == 0 || head[2] == 0 || head[1] > limits.maxSide || head[2] > limits.maxSide ||
        pixelCount > limits.maxPixels) {
        return DecodeResult::Damaged;
    }
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(pixelCount * 3));
    } catch (const std::bad_alloc&) {
        return DecodeResult::TooLarge;
    }
    if (!receiveAll(ours.get(), pixels, child.ended(), deadline)) return DecodeResult::Damaged;
    return image.adopt(head[1], head[2], std::move(pixels), limits) ? DecodeResult::Decoded : DecodeResult::Damaged;
}

}  // namespace stashfolio::media
