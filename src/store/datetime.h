#pragma once
// Date-times as the wallet file stores them: eight 16-bit values in the order year, month,
// day of week, day, hour, minute, second, millisecond. Arithmetic goes through the 64-bit
// count of 100-nanosecond units since 1601-01-01 ("file time").

#include <array>
#include <cstdint>
#include <optional>

namespace stashfolio::store {

struct DateTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1-12
    std::uint16_t dayOfWeek = 0;  // 0 = Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    static constexpr std::size_t kEncodedSize = 16;

    std::array<std::uint8_t, kEncodedSize> encode() const;
    static DateTime decode(const std::uint8_t* bytes);

    bool operator==(const DateTime&) const = default;
};

// 100-nanosecond units since 1601-01-01; none when a field is out of range
// (a zeroed date-time, for instance).
std::optional<std::int64_t> toFileTime(const DateTime& time);
DateTime fromFileTime(std::int64_t fileTime);

// Adds whole minutes (negative subtracts). An invalid date-time is returned unchanged.
DateTime addMinutes(const DateTime& time, std::int64_t minutes);

// later - earlier in whole minutes, each division truncating toward zero;
// none when either date-time is invalid.
std::optional<std::int64_t> minutesBetween(const DateTime& earlier, const DateTime& later);

// Local and UTC "now". The program passes the system clock, tests a settable one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime localNow() const = 0;
    virtual DateTime utcNow() const = 0;
};

}  // namespace stashfolio::store
