#pragma once
// The sealing key in a file of the user's data folder, for desktops without a keyring:
// $XDG_DATA_HOME/stashfolio/seal.key ($HOME/.local/share when XDG_DATA_HOME is unset or not
// absolute). The file holds the 32 key bytes and nothing else, has mode 0600 and lies in a
// folder of mode 0700; it is written in one step (a temporary file renamed over it).
//
// A file that is not a regular file of this user, that others may read or write, or that is
// not exactly 32 bytes long is refused: the store then answers Unavailable and never replaces
// it, so a key that was tampered with or laid open is not used.

#include <optional>
#include <string>

#include "platform/registry_store.h"
#include "platform/secret_seal.h"

namespace stashfolio::platform {

inline constexpr std::string_view kSealKeyFileName = "stashfolio/seal.key";

// None when there is neither an absolute data folder nor an absolute home.
std::optional<std::string> sealKeyFilePath(const XdgEnvironment& environment);

class KeyFileStore final : public SealKeyStore {
public:
    explicit KeyFileStore(std::string path) : path_(std::move(path)) {}

    Answer load() override;
    // Creates the folder (0700) when missing and takes group and other access away from an
    // existing one of this user; refuses a folder of another user.
    bool save(const SealKey& key) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace stashfolio::platform
