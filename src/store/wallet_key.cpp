#include "store/wallet_key.h"

#include <algorithm>

#include "store/rc4.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::store {

static_assert(
    [] {
        std::array<bool, 16> seen{};
        for (auto index : kKeyPermutation) {
            if (index >= 16 || seen[index]) return false;
            seen[index] = true;
        }
        return true;
    }(),
    "the key permutation must name each digest byte once");

DerivedKey::~DerivedKey() {
    secureWipe(digest.data(), digest.size());
    secureWipe(key.data(), key.size());
}

std::vector<std::uint8_t> passwordBytes(std::string_view password) {
    std::u16string wide = utf8ToUtf16(password);
    std::string narrow = utf16ToUtf8(wide);
    const std::string_view kept = cutUtf8(narrow, kMaxPasswordBytes);
    // Room for the terminator from the start: a growing vector would leave the password
    // behind in the block it gives up.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kept.size() + 1);
    bytes.assign(kept.begin(), kept.end());
    bytes.push_back(0);
    secureWipe(wide.data(), wide.size() * sizeof(char16_t));
    secureWipe(narrow.data(), narrow.size());
    return bytes;
}

DerivedKey deriveKey(const Salt& salt, std::string_view password) {
    std::vector<std::uint8_t> secret = passwordBytes(password);
    std::vector<std::uint8_t> input;
    input.reserve(salt.size() + secret.size());
    input.assign(salt.begin(), salt.end());
    input.insert(input.end(), secret.begin(), secret.end());

    DerivedKey derived;
    derived.digest = md5(input);
    for (std::size_t i = 0; i < derived.key.size(); ++i) {
        derived.key[i] = derived.digest[kKeyPermutation[i]];
    }
    secureWipe(input.data(), input.size());
    secureWipe(secret.data(), secret.size());
    return derived;
}

void applyWalletCipher(const WalletKey& key, std::uint8_t* data, std::size_t size) {
    // Each call restarts the key stream, so a buffer must pass through whole, not in pieces.
    Rc4 cipher(key);
    cipher.apply({data, size});
}

VerificationBlock makeVerificationBlock(const DerivedKey& derived) {
    VerificationBlock block;
    std::copy(derived.digest.begin(), derived.digest.end(), block.begin());
    applyWalletCipher(derived.key, block.data(), block.size());
    return block;
}

bool matchesVerificationBlock(const DerivedKey& derived, const VerificationBlock& block) {
    // The cipher works in place, so a copy is deciphered; on a match it holds the digest, hence
    // the wipe.
    VerificationBlock plain = block;
    applyWalletCipher(derived.key, plain.data(), plain.size());
    const bool match = std::equal(plain.begin(), plain.end(), derived.digest.begin());
    secureWipe(plain.data(), plain.size());
    return match;
}

Salt makeSalt(const DateTime& t) {
    // Keeps the low eight bits, also after wrapping below zero: month 1, day 31 gives 1 - 31 + 17
    // = -13, stored as 243.
    auto byte = [](unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); };
    return {byte(t.day + 10u),           byte(t.second + t.day),
            byte(t.dayOfWeek + t.second), byte(t.minute + t.second),
            byte(t.year),                 byte(t.month - t.day + 17u),
            byte(t.minute + t.dayOfWeek), byte(t.second + 111u)};
}

}  // namespace stashfolio::store
