#pragma once
// Small POSIX file helpers of the platform layer: descriptors that close themselves, private
// folders and files (0700 and 0600), and the replacement of a file's contents in one step.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/file_system.h"

namespace stashfolio::platform::files {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting the result: a failed close can mean lost written data.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

constexpr mode_t kFileMode = S_IRUSR | S_IWUSR;                // 0600
constexpr mode_t kFolderMode = S_IRUSR | S_IWUSR | S_IXUSR;    // 0700

// open(2) with O_CLOEXEC, again after an interruption by a signal.
UniqueFd openRetrying(const std::string& path, int flags, mode_t mode = kFileMode);

// The folder part of a path: "." without a slash, "/" for a file in the root.
std::string parentFolder(const std::string& path);
bool isFolder(const std::string& path);
// Creates the folder and its missing parents with mode 0700.
bool ensureFolder(const std::string& folder);

bool writeAll(int fd, std::string_view text);
bool syncRetrying(int fd);
// Makes the names in the folder durable, as after a rename into it; false when it cannot.
bool syncFolder(const std::string& folder);

// What reading a small file found: no file there (nor its folder), the text, or something that
// is not a readable regular file.
enum class SmallFileState { Absent, Read, Unreadable };
struct SmallFile {
    SmallFileState state = SmallFileState::Absent;
    std::string text;  // at most the bytes asked for
};
// Reads the first maxBytes of a regular file. A FIFO or a device put in its place reads as
// Unreadable at once: the open does not wait for a writer.
SmallFile readSmallFile(const std::string& path, std::size_t maxBytes);

// XDG folders count only when absolute.
bool isAbsoluteFolder(const std::optional<std::string>& folder);
std::string joinPath(std::string folder, std::string_view name);

}  // namespace stashfolio::platform::files

namespace stashfolio::platform {

// The class of cause of a system error number.
store::FileError fileErrorOf(int error);

}  // namespace stashfolio::platform
