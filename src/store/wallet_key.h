#pragma once
// How a wallet's password becomes its key: MD5 over the salt and the password bytes, the
// digest's bytes put in another order by one fixed permutation, and the verification block
// by which a typed password is recognised.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/datetime.h"
#include "store/md5.h"
#include "store/rc4.h"

namespace stashfolio::store {

using WalletKey = std::array<std::uint8_t, 16>;
using Salt = std::array<std::uint8_t, 8>;
using VerificationBlock = std::array<std::uint8_t, 16>;

// At most this many password bytes are hashed, before the terminator.
inline constexpr std::size_t kMaxPasswordBytes = 63;
// The most characters the desktop program's new-password boxes take. A longer password (up to
// kMaxPasswordBytes) opens the wallet everywhere, but a program that reads no more than this
// many characters cannot type it.
inline constexpr std::size_t kNewPasswordCharacters = 23;

// The product's key permutation: key byte i is digest byte kKeyPermutation[i]. Fixed once
// for all wallets: a file made with another table cannot be opened.
inline constexpr std::array<std::uint8_t, 16> kKeyPermutation = {
    7, 12, 3, 14, 1, 10, 5, 0, 15, 8, 11, 2, 13, 6, 9, 4};

struct DerivedKey {
    Md5Digest digest{};
    WalletKey key{};
    ~DerivedKey();
};

// The bytes that are hashed: the password as text (round-tripped through UTF-16, cut to 63
// bytes at a character boundary) followed by its terminating 0.
std::vector<std::uint8_t> passwordBytes(std::string_view password);

DerivedKey deriveKey(const Salt& salt, std::string_view password);

// The digest enciphered with RC4 under the key.
VerificationBlock makeVerificationBlock(const DerivedKey& derived);
bool matchesVerificationBlock(const DerivedKey& derived, const VerificationBlock& block);

// A new salt from the current UTC date-time.
Salt makeSalt(const DateTime& utcNow);

// Runs RC4 keyed with the wallet key over data, from the start of the key stream: enciphers
// plain bytes and deciphers enciphered ones.
void applyWalletCipher(const WalletKey& key, std::uint8_t* data, std::size_t size);

// The same for many payloads under one key: the key schedule is made once, and each payload
// is enciphered from the start of the key stream, from a copy of it.
class WalletCipher {
public:
    explicit WalletCipher(const WalletKey& key) : scheduled_(key) {}
    void apply(std::uint8_t* data, std::size_t size) const {
        Rc4 cipher = scheduled_.fork();
        cipher.apply({data, size});
    }

private:
    Rc4 scheduled_;
};

}  // namespace stashfolio::store
