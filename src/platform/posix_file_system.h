#pragma once
// The file layer over POSIX descriptors. A wallet opened with openExclusive carries an
// exclusive flock for as long as its File lives, so a second open of the same wallet, by this
// process or another, is refused at once instead of waiting.

#include <memory>
#include <string>

#include "store/file_system.h"

namespace stashfolio::platform {

class PosixFileSystem : public store::FileSystem {
public:
    // New files are created with mode 0600: wallets are private to their owner.
    std::unique_ptr<store::File> openExclusive(const std::string& path) override;
    std::unique_ptr<store::File> createAnew(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    std::string resolvedPath(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
};

}  // namespace stashfolio::platform
