#pragma once
// Looks for a secret in this process's memory as anyone who can read the process would: every
// writable mapping listed in /proc/self/maps, read through /proc/self/mem, searched for the
// secret's UTF-8 bytes and its UTF-16LE units. A copy counts when all but its first and last
// characters are there: an emptied string keeps its old text behind a terminator written over
// the first character, and a buffer given up while the secret was typed lacks the last one.
//
// The secret is made at run time from a seed, so its letters stand nowhere in the program's
// own bytes, and it lives in a mapping of the probe's own, together with the buffer the scan
// reads into; the scan skips that mapping, so the probe never counts itself.

#include <cstddef>
#include <string_view>

namespace stashfolio::testing {

struct SecretCopies {
    int utf8 = 0;
    int utf16 = 0;
    int total() const { return utf8 + utf16; }
};

class SecretProbe {
public:
    static constexpr std::size_t kMaxLength = 63;
    // Under AddressSanitizer freed blocks wait unwiped in a quarantine and the shadow memory
    // spans terabytes: a scan there would neither end soon nor tell the program's copies.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kScannable = false;
#else
    static constexpr bool kScannable = true;
#endif

    // A secret of `length` lower-case letters (3 to kMaxLength) picked by seed.
    SecretProbe(std::size_t length, unsigned seed);
    ~SecretProbe();
    SecretProbe(const SecretProbe&) = delete;
    SecretProbe& operator=(const SecretProbe&) = delete;

    // The secret, to be typed; it lies inside the probe's mapping.
    std::string_view text() const;
    // The copies found now outside the probe's mapping.
    SecretCopies count() const;

private:
    SecretCopies countIn(std::size_t start, std::size_t end, int mem) const;

    unsigned char* area_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace stashfolio::testing
