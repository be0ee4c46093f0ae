/*
 * Reads a file through one POSIX descriptor that OpenFile holds from construction to destruction.
 * A failed open leaves the descriptor negative, which regularFileSize reports as -1, so a caller
 * can ask for the size, get a block from allocated and hand it to readAll. Lack of memory comes
 * back as false, not as an exception.
 */
#include "media/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace stashfolio::media {

OpenFile::OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t OpenFile::regularFileSize() const {
    struct stat info {};
    // Asks the open descriptor, not the path, so the size belongs to the file that readAll reads
    // even if the path is replaced meanwhile.
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size;
}

bool OpenFile::readAll(std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    // One read may deliver less than asked: if 4 of 10 bytes arrive, the next round asks for 6 at
    // offset 4.
    while (done < into.size()) {
        const ssize_t got = ::read(fd_, into.data() + done, into.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file shrank under us
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string_view nameAfterLastSlash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool allocated(std::vector<std::uint8_t>& block, std::size_t size) {
    try {
        block.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // A failed assign can leave the earlier contents in place, so they are dropped here.
    block = {};
    return false;
}

// data must not lie inside block, which is zeroed before the copy.
bool copied(std::vector<std::uint8_t>& block, std::span<const std::uint8_t> data) {
    if (data.empty() || !allocated(block, data.size())) {
        block = {};
        return false;
    }
    std::copy(data.begin(), data.end(), block.begin());
    return true;
}

}  // namespace stashfolio::media
