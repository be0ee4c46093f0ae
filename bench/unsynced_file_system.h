#pragma once
// The POSIX file layer with every sync left out: files and renames behave as usual but are
// never forced to the disk. Only for seeing how much of an operation's time durability takes.

#include <memory>
#include <string>

#include "platform/posix_file_system.h"

namespace stashfolio::bench {

class UnsyncedFileSystem : public store::FileSystem {
public:
    std::unique_ptr<store::File> openExclusive(const std::string& path) override;
    std::unique_ptr<store::File> openShared(const std::string& path) override;
    std::unique_ptr<store::File> createNew(const std::string& path) override;
    // Its placing still syncs the folder: the POSIX layer makes that step in one.
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override;
    bool remove(const std::string& path) override { return posix_.remove(path); }
    // The rename without the sync of the folder that makes it durable.
    bool rename(const std::string& from, const std::string& to) override;
    std::string resolvedPath(const std::string& path) override { return posix_.resolvedPath(path); }
    bool sameFile(const std::string& a, const std::string& b) override { return posix_.sameFile(a, b); }
    std::optional<store::FileIdentity> identityOf(const std::string& path) override {
        return posix_.identityOf(path);
    }
    store::FileError lastError() const override { return posix_.lastError(); }

private:
    platform::PosixFileSystem posix_;
};

}  // namespace stashfolio::bench
