#include "platform/posix_file_system.h"

#include <filesystem>

#include "platform/output_place.h"
#include "store/file_replacement.h"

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

using store::FileError;

constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;
// A file replaced this often between its open and its lock is taken as held by another.
constexpr int kOpenAttempts = 8;

int openRetrying(const std::string& path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, kPrivateMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// flock locks belong to the open file description, not to the process: a second open() of
// the same file in this process gets its own description and is refused just like another
// process would be, so no lock table of our own is needed.
bool lockNow(int fd, int operation) {
    int rc = 0;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// off_t is signed; a position beyond its range is refused rather than wrapped.
std::optional<off_t> toOffset(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
    return static_cast<off_t>(value);
}

bool sameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

store::FileIdentity identityFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

template <typename Base>
class PosixFileOf : public Base {
public:
    explicit PosixFileOf(int fd) : fd_(fd) {}
    ~PosixFileOf() override { ::close(fd_); }  // closing also drops the flock
    PosixFileOf(const PosixFileOf&) = delete;
    PosixFileOf& operator=(const PosixFileOf&) = delete;

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        const auto start = toOffset(offset);
        if (!start) {
            failed(EINVAL);
            return std::nullopt;
        }
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                      *start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed(errno);
                return std::nullopt;
            }
            if (n == 0) break;  // end of file
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        const auto start = toOffset(offset);
        if (!start) return failed(EINVAL);
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done,
                                       *start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed(errno);
            if (n == 0) return failed(ENOSPC);  // a write that takes nothing would loop for ever
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::optional<std::uint64_t> size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            failed(errno);
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(st.st_size);
    }

    bool truncate(std::uint64_t length) override {
        const auto end = toOffset(length);
        if (!end) return failed(EINVAL);
        return retried([&] { return ::ftruncate(fd_, *end); });
    }

    bool sync() override {
        return retried([&] { return ::fsync(fd_); });
    }

    std::optional<store::FileOwnership> ownership() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            failed(errno);
            return std::nullopt;
        }
        return store::FileOwnership{st.st_uid, st.st_gid, static_cast<std::uint32_t>(st.st_mode & 07777)};
    }

    bool adoptOwnership(const store::FileOwnership& wanted) override {
        // Only a privileged user may give a file away; a member of the group may still give
        // it the group. The mode is set last, as a change of owner clears set-id bits.
        if (::fchown(fd_, wanted.user, wanted.group) != 0) {
            // The group alone is best effort: a file that keeps its group is still the user's.
            [[maybe_unused]] const int groupOnly = ::fchown(fd_, static_cast<uid_t>(-1), wanted.group);
        }
        return retried([&] { return ::fchmod(fd_, static_cast<mode_t>(wanted.mode & 07777)); });
    }

    std::optional<store::FileIdentity> identity() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            failed(errno);
            return std::nullopt;
        }
        return identityFrom(st);
    }

    FileError lastError() const override { return lastError_; }

protected:
    bool failed(int error) { return failedWith(fileErrorOf(error)); }
    bool failedWith(FileError error) {
        lastError_ = error;
        return false;
    }

    template <typename Call>
    bool retried(Call call) {
        int rc = 0;
        do {
            rc = call();
        } while (rc != 0 && errno == EINTR);
        return rc == 0 || failed(errno);
    }

    int fd_;
    FileError lastError_ = FileError::None;
};

using PosixFile = PosixFileOf<store::File>;

// A file that is unnamed until it is placed, or, where the file system cannot make unnamed
// files, has a temporary name beside the target that it removes unless it is placed.
class PosixNewFile final : public PosixFileOf<store::NewFile> {
public:
    PosixNewFile(int fd, OutputPlace place, std::string temporary)
        : PosixFileOf(fd), place_(std::move(place)), temporary_(std::move(temporary)),
          unnamed_(temporary_.empty()) {}
    ~PosixNewFile() override {
        if (!temporary_.empty()) ::unlinkat(folder(), temporary_.c_str(), 0);
    }
    PosixNewFile(const PosixNewFile&) = delete;
    PosixNewFile& operator=(const PosixNewFile&) = delete;

    bool place() override {
        if (placed_) return true;
        // What stands at the target now is looked at again: a FIFO or device put there since
        // the file was started is left alone, a link is replaced itself.
        struct stat there {};
        const bool taken = ::fstatat(folder(), target().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
        if (taken && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) return failedWith(FileError::NotAFile);
        if (unnamed_) {
            if (!taken && linkAs(target())) return placedNow();
            if (!linkUnderTemporaryName()) return failed(errno);
        }
        if (::renameat(folder(), temporary_.c_str(), folder(), target().c_str()) != 0) return failed(errno);
        return placedNow();
    }

private:
    int folder() const { return place_.folder.get(); }
    const std::string& target() const { return place_.name; }

    bool placedNow() {
        placed_ = true;
        temporary_.clear();
        return files::syncRetrying(folder()) || failedWith(FileError::FolderNotSynced);
    }

    bool linkAs(const std::string& name) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), folder(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc, the privileged form of the call.
        return errno == ENOENT && ::linkat(fd_, "", folder(), name.c_str(), AT_EMPTY_PATH) == 0;
    }

    bool linkUnderTemporaryName() {
        constexpr int kAttempts = 16;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            std::string name = temporaryName(target());
            if (linkAs(name)) {
                temporary_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    OutputPlace place_;
    std::string temporary_;  // the file's name while it has one that is not the target's
    bool unnamed_;
    bool placed_ = false;
};

// An unnamed file is linked in through /proc; without it only a privileged process could.
bool canLinkUnnamed() { return ::access("/proc/self/fd", X_OK) == 0; }

// The errors by which a file system or an older kernel says it makes no unnamed files.
bool lacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

int openUnnamed(int folder) {
    int fd = -1;
    do {
        fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int createNamed(int folder, const std::string& target, std::string& made) {
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = temporaryName(target);
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                kPrivateMode);
        if (fd >= 0) {
            made = std::move(name);
            return fd;
        }
        if (errno != EEXIST && errno != EINTR) break;
    }
    return -1;
}

}  // namespace

std::unique_ptr<store::File> PosixFileSystem::failWith(FileError error) {
    lastError_ = error;
    return nullptr;
}

// A special file is refused before it is opened, so that opening a FIFO cannot block; the
// check is made again on the open descriptor, which no later rename can change.
std::unique_ptr<store::File> PosixFileSystem::openExisting(const std::string& path, bool exclusive) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) return failWith(fileErrorOf(errno));
        if (!S_ISREG(named.st_mode)) return failWith(FileError::NotAFile);
        const int fd = openRetrying(path, (exclusive ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return failWith(fileErrorOf(errno));
        auto file = std::make_unique<PosixFile>(fd);  // owns the descriptor on every path from here
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) return failWith(fileErrorOf(errno));
        if (!S_ISREG(opened.st_mode)) return failWith(FileError::NotAFile);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (beforeLock_) beforeLock_(path);
        if (!lockNow(fd, exclusive ? LOCK_EX : LOCK_SH)) return failWith(FileError::InUse);
        // A rewrite by another program may have put a new file at the path between the open
        // and the lock: the lock then holds the old file, and the new one is opened instead.
        if (::stat(path.c_str(), &named) == 0 && sameIdentity(named, opened)) {
            lastError_ = FileError::None;
            return file;
        }
    }
    return failWith(FileError::InUse);
}

std::unique_ptr<store::File> PosixFileSystem::openExclusive(const std::string& path) {
    return openExisting(path, true);
}

std::unique_ptr<store::File> PosixFileSystem::openShared(const std::string& path) {
    return openExisting(path, false);
}

std::unique_ptr<store::File> PosixFileSystem::createNew(const std::string& path) {
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return failWith(fileErrorOf(errno));
    auto file = std::make_unique<PosixFile>(fd);
    // The process's mask may have taken bits away; a wallet is private to its owner, no more.
    if (::fchmod(fd, kPrivateMode) != 0 || !lockNow(fd, LOCK_EX)) {
        const FileError error = fileErrorOf(errno);
        file.reset();
        ::unlink(path.c_str());
        return failWith(error);
    }
    lastError_ = FileError::None;
    return file;
}

std::unique_ptr<store::NewFile> PosixFileSystem::createReplacement(const std::string& target,
                                                                   store::LinkAtTarget link) {
    FileError error = FileError::None;
    std::optional<OutputPlace> place = findOutputPlace(target, link == store::LinkAtTarget::Follow, error);
    if (!place) {
        lastError_ = error;
        return nullptr;
    }
    const int folder = place->folder.get();
    sweepStaleTemporaries(folder);
    std::string temporary;
    const bool named = namedTemporaries_ || !canLinkUnnamed();
    int fd = named ? -1 : openUnnamed(folder);
    if (fd < 0 && (named || lacksUnnamedFiles(errno))) fd = createNamed(folder, place->name, temporary);
    if (fd < 0) {
        lastError_ = fileErrorOf(errno);
        return nullptr;
    }
    auto file = std::make_unique<PosixNewFile>(fd, std::move(*place), std::move(temporary));
    // The process's mask may have taken bits away: the file is private to its owner, no more.
    if (::fchmod(fd, kPrivateMode) != 0 || !lockNow(fd, LOCK_EX)) {
        lastError_ = fileErrorOf(errno);
        return nullptr;
    }
    lastError_ = FileError::None;
    return file;
}

bool PosixFileSystem::remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    lastError_ = fileErrorOf(errno);
    return false;
}

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        lastError_ = fileErrorOf(errno);
        return false;
    }
    // The new directory entry is durable only once the folder itself is synced.
    const files::UniqueFd folder = files::openRetrying(files::parentFolder(to), O_RDONLY | O_DIRECTORY);
    if (folder.valid() && files::syncRetrying(folder.get())) return true;
    lastError_ = FileError::FolderNotSynced;
    return false;
}

std::string PosixFileSystem::resolvedPath(const std::string& path) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && sameIdentity(first, second);
}

std::optional<store::FileIdentity> PosixFileSystem::identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return identityFrom(st);
}

}  // namespace stashfolio::platform

namespace stashfolio::platform::files {

bool replaceFile(const std::string& target, std::string_view text) {
    PosixFileSystem files;
    const auto fill = [text](store::File& file, FileError&) {
        return file.writeAt(0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    };
    return store::replaceFile(files, target, store::LinkAtTarget::Replace, {fill}).done();
}

}  // namespace stashfolio::platform::files
