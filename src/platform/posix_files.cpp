#include "platform/posix_files.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace stashfolio::platform::files {

UniqueFd openRetrying(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ensureFolder(const std::string& folder) {
    if (isFolder(folder)) return true;
    // Goes from the top down, since mkdir makes one level at a time: "/a/b" gives "/a", then
    // "/a/b". Starting at 1 keeps the leading slash from giving an empty prefix.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        // EEXIST passes, as another process may make the folder between check and mkdir; the last
        // isFolder still catches a plain file of that name.
        if (!isFolder(prefix) && ::mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) break;
    }
    return isFolder(folder);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the text; the rest goes round again.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncRetrying(int fd) {
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool syncFolder(const std::string& folder) {
    const UniqueFd fd = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    return fd.valid() && syncRetrying(fd.get());
}

SmallFile readSmallFile(const std::string& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO put in the file's place must not wait for a writer.
    UniqueFd fd = openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd.valid()) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? SmallFileState::Absent : SmallFileState::Unreadable, {}};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {SmallFileState::Unreadable, {}};
    SmallFile result{SmallFileState::Read, {}};
    std::array<char, 64 * 1024> chunk{};
    while (result.text.size() < maxBytes) {
        const std::size_t wanted = std::min(chunk.size(), maxBytes - result.text.size());
        const ssize_t n = ::read(fd.get(), chunk.data(), wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {SmallFileState::Unreadable, {}};
        if (n == 0) break;
        result.text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return result;
}

bool isAbsoluteFolder(const std::optional<std::string>& folder) {
    return folder && folder->starts_with('/');
}

std::string joinPath(std::string folder, std::string_view name) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder.push_back('/');
    folder.append(name);
    return folder;
}

}  // namespace stashfolio::platform::files

namespace stashfolio::platform {

using store::FileError;

FileError fileErrorOf(int error) {
    switch (error) {
        case 0: return FileError::None;
        case ENOENT:
        case ENOTDIR: return FileError::NotFound;
        case EEXIST:
        case ELOOP: return FileError::AlreadyExists;
        case EWOULDBLOCK: return FileError::InUse;
        case EISDIR:
        case ENXIO:
        case ENODEV: return FileError::NotAFile;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::AccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return FileError::NoSpace;
        case EIO: return FileError::Io;
        default: return FileError::Other;
    }
}

}  // namespace stashfolio::platform
