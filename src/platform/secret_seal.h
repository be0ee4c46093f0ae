#pragma once
// Protected form of secrets at rest (the cached passwords of the recent-wallets list): only
// the same user can open what was sealed. A blob is
//
//   version byte 1 | 24-byte random nonce | 16-byte tag and the enciphered bytes
//
// made with XSalsa20-Poly1305 (libsodium's secretbox) under a random 32-byte key of the user,
// which a key store keeps outside the settings. A blob that does not open under the key —
// made under another key, cut short, changed, empty or of an unknown version — reads as
// nothing, never as other bytes. Nothing here writes a secret to a log or to stderr.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::platform {

// Overwrites memory that held a secret; the compiler cannot drop it as a dead store.
void wipeSecret(void* data, std::size_t size);

// Secret bytes (a password's UTF-8 bytes, say) in locked memory (locked_memory.h), wiped when
// replaced, moved from or dropped. Copies are secrets of their own and wipe themselves too.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::string_view bytes);
    // `size` zero bytes, to be filled through data().
    explicit SecretBytes(std::size_t size);
    ~SecretBytes() { wipe(); }
    SecretBytes(const SecretBytes& other) : SecretBytes(other.view()) {}
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes& operator=(SecretBytes&& other) noexcept;

    std::string_view view() const { return {data_, size_}; }
    char* data() { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Wipes and empties.
    void clear() { wipe(); }

    bool operator==(const SecretBytes& other) const { return view() == other.view(); }

private:
    void wipe();

    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The user's sealing key, wiped when it goes.
class SealKey {
public:
    static constexpr std::size_t kSize = 32;
    using Bytes = std::array<std::uint8_t, kSize>;

    SealKey() = default;
    explicit SealKey(const Bytes& bytes) : bytes_(bytes) {}
    ~SealKey() { wipeSecret(bytes_.data(), bytes_.size()); }
    SealKey(const SealKey&) = default;
    SealKey& operator=(const SealKey&) = default;

    // A new key from the system's random source.
    static SealKey random();

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }

private:
    Bytes bytes_{};
};

// Where the sealing key lives. A store answers whether it has a key, has none yet, or cannot
// be asked (no keyring, a key file that is refused); the caller makes a key only in the second
// case, so a key that merely cannot be reached now is never replaced.
class SealKeyStore {
public:
    enum class State { Found, Absent, Unavailable };
    struct Answer {
        State state = State::Unavailable;
        SealKey key;  // with Found
    };

    virtual ~SealKeyStore() = default;
    virtual Answer load() = 0;
    // Keeps a key made after load() answered Absent; false when it could not be kept.
    virtual bool save(const SealKey& key) = 0;
};

// The first store that answers: a key it has is used; when it has none, the second store's
// key is used if that has one, else a new key goes to the first store, or to the second when
// the first cannot keep it. When the first cannot be asked, the second alone is used.
class KeyStoreChain final : public SealKeyStore {
public:
    // Both stores must outlive the chain.
    KeyStoreChain(SealKeyStore& first, SealKeyStore& second) : first_(first), second_(second) {}

    Answer load() override;
    bool save(const SealKey& key) override;

private:
    SealKeyStore& first_;
    SealKeyStore& second_;
};

class SecretSeal {
public:
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::size_t kNonceSize = 24;
    static constexpr std::size_t kTagSize = 16;
    static constexpr std::size_t kOverhead = 1 + kNonceSize + kTagSize;

    // The key store must outlive the seal. The key is asked for once it is first needed and
    // then held (wiped) for the life of the seal.
    explicit SecretSeal(SealKeyStore& keys);
    SecretSeal(const SecretSeal&) = delete;
    SecretSeal& operator=(const SecretSeal&) = delete;

    // The protected form of plain; none when no key can be had (the caller then stores
    // nothing). Makes the user's key on first use.
    std::optional<std::vector<std::uint8_t>> protect(std::string_view plain);
    // The plain bytes of a blob; none when it does not open under the user's key.
    std::optional<SecretBytes> unprotect(std::span<const std::uint8_t> blob);

private:
    const SealKey* key(bool makeWhenAbsent);

    SealKeyStore& keys_;
    bool ready_ = false;  // the library initialised
    std::optional<SealKey> key_;
};

}  // namespace stashfolio::platform
