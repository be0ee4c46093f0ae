/*
 * Sorts a path into a WalletPathKind by looks of rising cost: stat on the name, fstat on an opened
 * descriptor, then a read of the header bytes. The name is checked before the open so that a FIFO
 * or device stays unopened, and the descriptor again because the name may lead to another file by
 * then. Failures other than a missing name end as Other.
 */
#include "platform/wallet_path_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/records.h"

namespace stashfolio::platform {
namespace {

// A read-only descriptor that never waits for a writer (a FIFO) and is closed with it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) {
        do {
            fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        } while (fd_ < 0 && errno == EINTR);
    }
    ~ReadOnlyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return fd_; }
    bool isRegular(struct stat& info) const { return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode); }

private:
    int fd_ = -1;
};

// The bytes read from the start, fewer at the end of the file; -1 when a read failed.
ssize_t readStart(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver fewer bytes than asked, so the loop goes on from `done` until the
        // buffer is full or a read gives 0.
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

WalletPathKind examineWalletPath(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link counts as Missing.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? WalletPathKind::Missing : WalletPathKind::Other;
    if (!S_ISREG(info.st_mode)) return WalletPathKind::Other;
    const ReadOnlyFile file(path);
    // Refills `info` from the descriptor, so the size tested next belongs to the file that is
    // read.
    if (!file.isRegular(info)) return WalletPathKind::Other;
    if (info.st_size == 0) return WalletPathKind::Empty;
    store::WalletHeader header;
    const ssize_t read = readStart(file.fd(), header.data(), header.kSize);
    if (read < 0) return WalletPathKind::Other;
    const bool whole = static_cast<std::size_t>(read) == header.kSize;
    return whole && header.isValid() ? WalletPathKind::Wallet : WalletPathKind::NotAWallet;
}

}  // namespace stashfolio::platform
