/*
 * Does the plain file input and output that store operations are timed against, and keeps the
 * temporary folder they run in. The sequential read and the copy share one block reader, which
 * starts each block at a running offset and signals the end with a count of zero. Failures come
 * back as empty, zero or false values rather than exceptions from the file calls.
 */
#include "bench_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace stashfolio::bench {
namespace {

// Closes the descriptor when the scope ends, on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool ok() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

// The number of bytes read at offset, short only at the end of the file; -1 on failure.
ssize_t readBlock(int fd, std::vector<std::uint8_t>& block, off_t offset) {
    // One pread may return less than asked for, so the loop goes on until the block is full;
    // callers can then take 0 as the end of the file.
    std::size_t done = 0;
    while (done < block.size()) {
        const ssize_t n = ::pread(fd, block.data() + done, block.size() - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool writeBlock(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as failure, or the loop could spin forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/stashfolio-bench-XXXXXX";
    // mkdtemp replaces the X's in place. The path stays empty on failure, which is what ok() tests
    // and what keeps the destructor from removing anything.
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (!ok()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::file(std::string_view name) const {
    // Only builds the path and creates nothing; call it after ok(), since an empty folder path
    // would give a name in the root directory.
    return path_ + "/" + std::string(name);
}

std::uint64_t readSequentially(const std::string& path) {
    const Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.ok()) return 0;
    std::vector<std::uint8_t> block(kYardstickBlock);
    std::uint64_t total = 0;
    for (;;) {
        // The total doubles as the next offset: a file of 2.5 MiB gives blocks of 1, 1 and 0.5
        // MiB, then 0. An empty file returns 0 as a failure does.
        const ssize_t got = readBlock(in.get(), block, static_cast<off_t>(total));
        if (got < 0) return 0;
        if (got == 0) return total;
        total += static_cast<std::uint64_t>(got);
    }
}

bool copyFile(const std::string& from, const std::string& to, Durability durability) {
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    const Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!in.ok() || !out.ok()) return false;
    std::vector<std::uint8_t> block(kYardstickBlock);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = readBlock(in.get(), block, offset);
        if (got < 0) return false;
        if (got == 0) break;
        if (!writeBlock(out.get(), block.data(), static_cast<std::size_t>(got), offset)) return false;
        offset += got;
    }
    // The sync runs inside the copy, so a caller's timing includes it, and its failure fails the
    // copy.
    return durability == Durability::Unsynced || ::fsync(out.get()) == 0;
}

void removeIfPresent(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::uint64_t fileBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On an error the size is not usable, so 0 stands for it, as for an empty file.
    return error ? 0 : size;
}

}  // namespace stashfolio::bench
