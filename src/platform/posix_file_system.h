#pragma once
// The file layer over POSIX descriptors. A wallet opened with openExclusive carries an
// exclusive flock, one opened with openShared a shared flock, for as long as its File lives;
// a conflicting open, by this process or another, is refused at once instead of waiting.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix_files.h"
#include "store/file_system.h"

namespace stashfolio::platform {

class PosixFileSystem : public store::FileSystem {
public:
    // Called between the open of a file and the taking of its lock, with the path: lets a
    // test replace the file there, as another program's rename may at that moment.
    using BeforeLock = std::function<void(const std::string& path)>;

    PosixFileSystem() = default;
    explicit PosixFileSystem(BeforeLock beforeLock) : beforeLock_(std::move(beforeLock)) {}

    std::unique_ptr<store::File> openExclusive(const std::string& path) override;
    std::unique_ptr<store::File> openShared(const std::string& path) override;
    // New files are created with mode 0600: wallets are private to their owner.
    std::unique_ptr<store::File> createNew(const std::string& path) override;
    // An unnamed file (O_TMPFILE) until it is placed; where the file system has none, a file
    // named "TARGET.<8 hex>.new" beside the target. Stale ones of those that killed writers
    // left in the folder are removed first.
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override;
    bool remove(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    std::string resolvedPath(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    std::optional<store::FileIdentity> identityOf(const std::string& path) override;
    store::FileError lastError() const override { return lastError_; }
    // Makes new files under temporary names, as on a file system without unnamed files.
    void useNamedTemporaries() { namedTemporaries_ = true; }

private:
    std::unique_ptr<store::File> openExisting(const std::string& path, bool exclusive);
    std::unique_ptr<store::File> failWith(store::FileError error);

    BeforeLock beforeLock_;
    bool namedTemporaries_ = false;
    store::FileError lastError_ = store::FileError::None;
};

namespace files {
// Puts `text` in the place of `target` in one step through a new file of the file layer
// (mode 0600): afterwards the target holds either all of the old text or all of the new.
bool replaceFile(const std::string& target, std::string_view text);
}  // namespace files

}  // namespace stashfolio::platform
