#include "platform/key_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "platform/posix_file_system.h"
#include "platform/posix_files.h"

namespace stashfolio::platform {
namespace {

using namespace files;

constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;

// Mode 0600 passes; 0640 fails, because the group's read bit is within the mask.
bool isPrivateFileOfUser(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & kOthersAccess) == 0;
}

// The key's folder exists, belongs to this user and is open to nobody else.
bool ensurePrivateFolder(const std::string& folder) {
    if (!ensureFolder(folder)) return false;
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link in the folder's place is refused even if
    // it leads to a folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return false;
    }
    // A folder of mode 0700 is left alone; one of 0755 has bits for others and is narrowed, and a
    // failed chmod fails the save.
    return (info.st_mode & kOthersAccess) == 0 || ::chmod(folder.c_str(), kFolderMode) == 0;
}

// Reads exactly the key's size; one byte more means the file is too long.
bool readKey(int fd, SealKey::Bytes& key) {
    // A file of 33 bytes or more fills the buffer, so filled is 33 and the key is refused.
    std::array<std::uint8_t, SealKey::kSize + 1> buffer{};
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    const bool exact = filled == SealKey::kSize;
    if (exact) std::copy_n(buffer.begin(), SealKey::kSize, key.begin());
    // Done on failure too, as a short or overlong read may have left key bytes here.
    wipeSecret(buffer.data(), buffer.size());
    return exact;
}

}  // namespace

std::optional<std::string> sealKeyFilePath(const XdgEnvironment& environment) {
    if (isAbsoluteFolder(environment.dataHome)) {
        return joinPath(*environment.dataHome, kSealKeyFileName);
    }
    if (isAbsoluteFolder(environment.home)) {
        return joinPath(joinPath(*environment.home, ".local/share"), kSealKeyFileName);
    }
    return std::nullopt;
}

SealKeyStore::Answer KeyFileStore::load() {
    // O_NOFOLLOW: a link put in the key's place is not followed; O_NONBLOCK: nor does a FIFO
    // hold the program up.
    UniqueFd fd = openRetrying(path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // Only a missing file counts as Absent. A link refused by O_NOFOLLOW gives ELOOP and so
    // Unavailable.
    if (!fd.valid()) return {errno == ENOENT ? State::Absent : State::Unavailable, {}};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !isPrivateFileOfUser(info) ||
        info.st_size != static_cast<off_t>(SealKey::kSize)) {
        return {State::Unavailable, {}};
    }
    Answer answer{State::Found, {}};
    // The size is tested again by reading, since the file can change after fstat.
    if (!readKey(fd.get(), answer.key.bytes())) return {State::Unavailable, {}};
    return answer;
}

bool KeyFileStore::save(const SealKey& key) {
    if (!ensurePrivateFolder(parentFolder(path_))) return false;
    const auto& bytes = key.bytes();
    return replaceFile(path_, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                               bytes.size()));
}

}  // namespace stashfolio::platform
