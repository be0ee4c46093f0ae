#include "media/card_sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <stdexcept>

#include "store/text.h"

namespace stashfolio::media {
namespace {

// Sizes in a card are 32-bit: a larger sound could never be stored with the card.
constexpr std::uint64_t kLargestSound = std::numeric_limits<std::uint32_t>::max();

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The size of a regular file, or -1 for anything else (nothing opened, a folder, a device).
    std::int64_t regularFileSize() const {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
        return info.st_size;
    }

    bool readAll(std::span<std::uint8_t> into) const {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t got = ::read(fd_, into.data() + done, into.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // an error, or the file shrank under us
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

std::string_view nameAfterLastSlash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Zero-filled storage of size bytes, or false when the memory cannot be had.
bool allocated(std::vector<std::uint8_t>& block, std::size_t size) {
    try {
        block.assign(size, 0);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    block = {};
    return false;
}

}  // namespace

void CardSound::reset() {
    freeData();
    loaded_ = false;
    playOnOpen_ = false;
    fileName_.clear();
}

bool CardSound::loadFromMemory(bool playOnOpen, std::string_view fileName, std::span<const std::uint8_t> data) {
    reset();
    if (data.empty() || !allocated(data_, data.size())) return false;
    std::copy(data.begin(), data.end(), data_.begin());
    fileName_ = store::cutUtf8(fileName, kMaxFileNameBytes);
    loaded_ = true;
    playOnOpen_ = playOnOpen;
    return true;
}

bool CardSound::loadFromFile(const std::string& path) {
    const OpenFile file(path);
    const std::int64_t size = file.regularFileSize();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kLargestSound) return false;

    freeData();
    if (!allocated(data_, static_cast<std::size_t>(size)) || !file.readAll(data_)) {
        data_ = {};
        loaded_ = false;
        fileName_.clear();
        return false;
    }
    fileName_ = store::cutUtf8(nameAfterLastSlash(path), kMaxFileNameBytes);
    loaded_ = true;
    return true;
}

void CardSound::play() const {
    if (holdsSound()) player_.play(data_);
}

void CardSound::stop() const {
    if (holdsSound()) player_.stop();
}

void CardSound::freeData() {
    stop();
    data_ = {};
}

}  // namespace stashfolio::media
