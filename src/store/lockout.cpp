/*
 * Keeps the start of a lock-out in the settings words and works out how long it still runs. The
 * time passes through DateTime's 16-byte form, four bytes to a word, so lockoutStart and
 * startLockout must split it alike to undo each other.
 */
#include "store/lockout.h"

#include <array>

#include "store/bytes.h"

namespace stashfolio::store {
namespace {

constexpr std::size_t kStartWords = DateTime::kEncodedSize / 4;
constexpr std::int64_t kTicksPerMinute = 60 * 10'000'000;  // file time counts 100 ns

}  // namespace

DateTime lockoutStart(const SecuritySettings& security) {
    std::array<std::uint8_t, DateTime::kEncodedSize> bytes{};
    for (std::size_t i = 0; i < kStartWords; ++i) {
        putU32(bytes.data() + 4 * i, security[security::kLockoutStart + i]);
    }
    return DateTime::decode(bytes.data());
}

void startLockout(SecuritySettings& security, const DateTime& start) {
    security[security::kLockedOut] = 1;
    const auto bytes = start.encode();
    for (std::size_t i = 0; i < kStartWords; ++i) {
        security[security::kLockoutStart + i] = getU32(bytes.data() + 4 * i);
    }
}

std::optional<std::int64_t> lockoutMinutesLeft(const SecuritySettings& security,
                                               const DateTime& now) {
    if (security[security::kLockoutOn] == 0 || security[security::kLockedOut] == 0) {
        return std::nullopt;
    }
    const auto start = toFileTime(lockoutStart(security));
    const auto current = toFileTime(now);
    if (!start || !current) return std::nullopt;
    // Widened to 64 bits before multiplying, since the ticks of a few minutes already exceed 32
    // bits. A start at 12:00:30 with 5 minutes ends at 12:05:30; at 12:03:00 the 2.5 minutes left
    // are returned as 3.
    const std::int64_t end = *start + std::int64_t{security[security::kLockoutMinutes]} * kTicksPerMinute;
    // The end itself is already free, so a returned value is at least 1.
    if (*current >= end) return std::nullopt;
    // A minute begun counts whole: one second left is one minute to wait.
    return (end - *current + kTicksPerMinute - 1) / kTicksPerMinute;
}

}  // namespace stashfolio::store
