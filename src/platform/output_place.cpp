#include "platform/output_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

#include "platform/posix_files.h"

namespace stashfolio::platform {
namespace {

using store::FileError;

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// A temporary younger than this may belong to a writer that has made it but not yet locked it.
constexpr std::time_t kStaleSeconds = 10;
constexpr std::string_view kTemporarySuffix = ".new";
constexpr std::size_t kRandomDigits = 8;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The kernel's rule for links in shared folders such as /tmp: someone else's link there may
// be a trap that points at a file of the user's.
bool mayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::optional<std::string> linkText(int folder, const std::string& name) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < text.size()) return std::string(text.data(), static_cast<std::size_t>(n));
        text.resize(text.size() * 2);
    }
}

std::optional<OutputPlace> failWith(FileError cause, FileError& error) {
    error = cause;
    return std::nullopt;
}

// Takes the temporary away when it is stale and no writer holds its lock; the lock is held
// until the name is gone, so no writer can take it meanwhile.
void removeIfStale(int folder, const char* name, std::time_t now) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || now - named.st_mtime < kStaleSeconds) {
        return;
    }
    const files::UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    ::unlinkat(folder, name, 0);
}

}  // namespace

std::optional<OutputPlace> findOutputPlace(const std::string& target, bool followLinks, FileError& error) {
    std::string path = target;
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (path.empty()) return failWith(FileError::NotFound, error);
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return failWith(FileError::NotAFile, error);
        const std::string folderPath = files::parentFolder(path);
        files::UniqueFd folder = files::openRetrying(folderPath, O_RDONLY | O_DIRECTORY);
        if (!folder.valid()) return failWith(fileErrorOf(errno), error);
        struct stat entry {};
        if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return failWith(fileErrorOf(errno), error);
            return OutputPlace{std::move(folder), name};
        }
        if (S_ISREG(entry.st_mode) || (S_ISLNK(entry.st_mode) && !followLinks)) {
            return OutputPlace{std::move(folder), name};
        }
        if (!S_ISLNK(entry.st_mode)) return failWith(FileError::NotAFile, error);
        struct stat folderInfo {};
        if (::fstat(folder.get(), &folderInfo) != 0) return failWith(fileErrorOf(errno), error);
        if (!mayFollow(entry, folderInfo)) return failWith(FileError::UntrustedLink, error);
        const auto text = linkText(folder.get(), name);
        if (!text) return failWith(fileErrorOf(errno), error);
        path = text->starts_with('/') || slash == std::string::npos ? *text : folderPath + "/" + *text;
    }
    return failWith(FileError::Other, error);
}

std::string temporaryName(const std::string& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string made = name + ".";
    for (unsigned bits = random(), i = 0; i < kRandomDigits; ++i, bits >>= 4) made += kHex[bits & 0xF];
    made += kTemporarySuffix;
    return made;
}

bool isTemporaryName(std::string_view name) {
    constexpr std::size_t tail = 1 + kRandomDigits + kTemporarySuffix.size();
    if (name.size() <= tail || !name.ends_with(kTemporarySuffix)) return false;
    const std::string_view digits = name.substr(name.size() - tail + 1, kRandomDigits);
    for (const char c : digits) {
        if (!isHexDigit(c)) return false;
    }
    return name[name.size() - tail] == '.';
}

void sweepStaleTemporaries(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!listing) {
        if (fd >= 0) ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        if (isTemporaryName(entry->d_name)) stale.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : stale) removeIfStale(folder, name.c_str(), now);
}

}  // namespace stashfolio::platform
