#include "platform/posix_file_system.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

namespace stashfolio::platform {
namespace {

constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

int openRetrying(const std::string& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, kPrivateMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// flock locks belong to the open file description, not to the process: a second open() of
// the same file in this process gets its own description and is refused just like another
// process would be, so no lock table of our own is needed.
bool lockExclusiveNow(int fd) {
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// off_t is signed; a position beyond its range is refused rather than wrapped.
std::optional<off_t> toOffset(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
    return static_cast<off_t>(value);
}

class PosixFile final : public store::File {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }  // closing also drops the flock
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        const auto start = toOffset(offset);
        if (!start) return std::nullopt;
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                      *start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) break;  // end of file
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        const auto start = toOffset(offset);
        if (!start) return false;
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                       *start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // 0 for a non-empty write would loop for ever
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::optional<std::uint64_t> size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    bool truncate(std::uint64_t length) override {
        const auto end = toOffset(length);
        if (!end) return false;
        int rc = 0;
        do {
            rc = ::ftruncate(fd_, *end);
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    }

    bool sync() override {
        int rc = 0;
        do {
            rc = ::fsync(fd_);
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    }

private:
    int fd_;
};

// Device and inode: what makes two paths one file.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

std::unique_ptr<store::File> PosixFileSystem::openExclusive(const std::string& path) {
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixFile>(fd);  // owns the descriptor on every path from here
    if (!lockExclusiveNow(fd)) return nullptr;
    return file;
}

std::unique_ptr<store::File> PosixFileSystem::createAnew(const std::string& path) {
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The new directory entry is durable only once the folder itself is synced.
    const std::string folder = std::filesystem::path(to).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    ::fsync(fd);
    ::close(fd);
    return true;
}

std::string PosixFileSystem::resolvedPath(const std::string& path) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
    const auto first = identityOf(a);
    const auto second = identityOf(b);
    return first && second && *first == *second;
}

}  // namespace stashfolio::platform
