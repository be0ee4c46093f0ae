#include "platform/secret_seal.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

#include "platform/locked_memory.h"

namespace stashfolio::platform {

// libsodium gets these buffers as bare pointers, so a size mismatch must stop the build.
static_assert(SealKey::kSize == crypto_secretbox_KEYBYTES);
static_assert(SecretSeal::kNonceSize == crypto_secretbox_NONCEBYTES);
static_assert(SecretSeal::kTagSize == crypto_secretbox_MACBYTES);

void wipeSecret(void* data, std::size_t size) { sodium_memzero(data, size); }

// ---------------------------------------------------------------------------------------------
// SecretBytes

SecretBytes::SecretBytes(std::size_t size) {
    if (size == 0) return;
    data_ = static_cast<char*>(allocateLocked(size));
    if (data_ == nullptr) throw std::bad_alloc();
    std::memset(data_, 0, size);
    size_ = size;
}

SecretBytes::SecretBytes(std::string_view bytes) : SecretBytes(bytes.size()) {
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) *this = SecretBytes(other.view());
    return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// Freeing locked memory wipes it.
void SecretBytes::wipe() {
    freeLocked(data_);
    data_ = nullptr;
    size_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Keys

SealKey SealKey::random() {
    SealKey key;
    randombytes_buf(key.bytes_.data(), key.bytes_.size());
    return key;
}

SealKeyStore::Answer KeyStoreChain::load() {
    Answer first = first_.load();
    if (first.state != State::Absent) {
        // Neither Found nor Absent: the second store's answer is passed on unchanged.
        return first.state == State::Found ? first : second_.load();
    }
    // A key kept earlier in the second store still opens what was sealed with it.
    Answer second = second_.load();
    if (second.state == State::Found) return second;
    return {State::Absent, {}};
}

// The second store is tried only when the first does not take the key.
bool KeyStoreChain::save(const SealKey& key) { return first_.save(key) || second_.save(key); }

// ---------------------------------------------------------------------------------------------
// SecretSeal

SecretSeal::SecretSeal(SealKeyStore& keys) : keys_(keys), ready_(sodium_init() >= 0) {}

const SealKey* SecretSeal::key(bool makeWhenAbsent) {
    if (key_) return &*key_;
    if (!ready_) return nullptr;
    SealKeyStore::Answer answer = keys_.load();
    if (answer.state == SealKeyStore::State::Found) {
        key_ = answer.key;
    } else if (answer.state == SealKeyStore::State::Absent && makeWhenAbsent) {
        SealKey made = SealKey::random();
        // A key that could not be saved is not used, since blobs sealed with it could not be
        // opened after a restart.
        if (keys_.save(made)) key_ = made;
    }
    return key_ ? &*key_ : nullptr;
}

std::optional<std::vector<std::uint8_t>> SecretSeal::protect(std::string_view plain) {
    const SealKey* sealKey = key(true);
    if (sealKey == nullptr) return std::nullopt;
    std::vector<std::uint8_t> blob(kOverhead + plain.size());
    blob[0] = kVersion;
    std::uint8_t* nonce = blob.data() + 1;
    // Each blob needs a fresh nonce, as repeating one under the same key would expose the texts.
    // It is not secret and travels in the blob.
    randombytes_buf(nonce, kNonceSize);
    crypto_secretbox_easy(blob.data() + 1 + kNonceSize,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          sealKey->bytes().data());
    return blob;
}

std::optional<SecretBytes> SecretSeal::unprotect(std::span<const std::uint8_t> blob) {
    if (blob.size() < kOverhead || blob[0] != kVersion) return std::nullopt;
    const SealKey* sealKey = key(false);
    if (sealKey == nullptr) return std::nullopt;
    const std::span<const std::uint8_t> sealed = blob.subspan(1 + kNonceSize);
    SecretBytes plain(sealed.size() - kTagSize);
    unsigned char nothing = 0;  // where an empty secret opens to
    unsigned char* out = plain.empty() ? &nothing : reinterpret_cast<unsigned char*>(plain.data());
    if (crypto_secretbox_open_easy(out, sealed.data(),
                                   sealed.size(), blob.data() + 1, sealKey->bytes().data()) != 0) {
        return std::nullopt;  // plain goes, wiped, with whatever the failed open left in it
    }
    return plain;
}

}  // namespace stashfolio::platform
