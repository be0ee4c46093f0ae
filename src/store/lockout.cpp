#include "store/lockout.h"

#include <array>

#include "store/bytes.h"

namespace stashfolio::store {
namespace {

constexpr std::size_t kStartWords = DateTime::kEncodedSize / 4;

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
    const DateTime end = addMinutes(lockoutStart(security), security[security::kLockoutMinutes]);
    const auto minutesPastEnd = minutesBetween(end, now);
    if (!minutesPastEnd || *minutesPastEnd >= 0) return std::nullopt;
    return -*minutesPastEnd;
}

}  // namespace stashfolio::store
