#pragma once
// The sealing key in the desktop's keyring (the Secret Service of the session, through
// QtKeychain), under the service "Stashfolio Pro" and the entry "seal-key".
//
// A locked keyring can open an unlock prompt that nobody sees and never answer, so every call
// waits at most `timeout` on a local event loop (user input is not handled meanwhile); a
// keyring that let a call run out is not asked again by this store. Without a session bus,
// or without a Qt application object to run the loop, every call fails at once.

#include <chrono>
#include <memory>

#include "platform/registry_store.h"
#include "platform/secret_seal.h"

namespace stashfolio::platform {

// Whether the environment names a session bus: DBUS_SESSION_BUS_ADDRESS, or the socket
// "bus" in XDG_RUNTIME_DIR that the bus library looks for in its place.
bool hasSessionBus(const XdgEnvironment& environment);

class KeyringKeyStore final : public SealKeyStore {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    explicit KeyringKeyStore(bool sessionBus,
                             std::chrono::milliseconds timeout = kDefaultTimeout);

    Answer load() override;
    bool save(const SealKey& key) override;

    // A call ran out of time; the store answers Unavailable from then on.
    bool gaveUp() const { return gaveUp_; }

private:
    bool usable() const { return sessionBus_ && !gaveUp_; }

    bool sessionBus_;
    std::chrono::milliseconds timeout_;
    bool gaveUp_ = false;
};

// The user's key store for the program: the keyring when it answers, else the key file (when
// the environment names a place for one). Owns its parts.
class UserKeyStore final : public SealKeyStore {
public:
    explicit UserKeyStore(const XdgEnvironment& environment);
    ~UserKeyStore() override;

    Answer load() override { return chain_->load(); }
    bool save(const SealKey& key) override { return chain_->save(key); }

private:
    KeyringKeyStore keyring_;
    std::unique_ptr<SealKeyStore> file_;
    std::unique_ptr<KeyStoreChain> chain_;
};

}  // namespace stashfolio::platform
