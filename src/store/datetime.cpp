/*
 * Converts between calendar fields and a signed count of 100 ns ticks, with days since 1970 as the
 * middle step. toFileTime checks the fields and builds the count, and fromFileTime splits it
 * again. addMinutes and minutesBetween calculate on ticks, so month ends and leap days need no
 * care of their own. encode and decode only move the eight fields and check nothing.
 */
#include "store/datetime.h"

#include "store/bytes.h"

namespace stashfolio::store {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134'774;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: February 2024 belongs to year
    // 2023 here.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // The months from March on follow a pattern of 153 days in five months. April 1 gives (153 * 1
    // + 2) / 5 + 0 = 31, the days of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and so stays in year 399 instead of starting year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March = 0, so 10 and 11 are January and February, which belong to the next
    // calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::array<std::uint8_t, DateTime::kEncodedSize> DateTime::encode() const {
    std::array<std::uint8_t, kEncodedSize> out{};
    const std::uint16_t parts[] = {year, month, dayOfWeek, day, hour, minute, second, millisecond};
    for (std::size_t i = 0; i < 8; ++i) putU16(out.data() + 2 * i, parts[i]);
    return out;
}

DateTime DateTime::decode(const std::uint8_t* bytes) {
    DateTime t;
    std::uint16_t* parts[] = {&t.year, &t.month,  &t.dayOfWeek, &t.day,
                              &t.hour, &t.minute, &t.second,    &t.millisecond};
    for (std::size_t i = 0; i < 8; ++i) *parts[i] = getU16(bytes + 2 * i);
    return t;
}

std::optional<std::int64_t> toFileTime(const DateTime& t) {
    // The month is checked before daysInMonth uses it as an array index, so keep this order.
    // dayOfWeek is not looked at.
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        t.millisecond > 999) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day) + kDaysTo1970;
    const std::int64_t seconds = t.hour * 3600 + t.minute * 60 + t.second;
    return days * kTicksPerDay + seconds * kTicksPerSecond + t.millisecond * 10'000;
}

DateTime fromFileTime(std::int64_t fileTime) {
    std::int64_t days = fileTime / kTicksPerDay;
    std::int64_t rest = fileTime % kTicksPerDay;
    // Division truncates toward zero, so a time before 1601 leaves a negative rest. Tick -1
    // becomes day -1 with a rest of one tick less than a day, the end of 1600-12-31.
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    const Civil c = civilFromDays(days - kDaysTo1970);
    DateTime t;
    t.year = static_cast<std::uint16_t>(c.year);
    t.month = static_cast<std::uint16_t>(c.month);
    t.day = static_cast<std::uint16_t>(c.day);
    // 1601-01-01 was a Monday.
    t.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 7 + 1) % 7);
    const std::int64_t seconds = rest / kTicksPerSecond;
    t.hour = static_cast<std::uint16_t>(seconds / 3600);
    t.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    t.second = static_cast<std::uint16_t>(seconds % 60);
    // Ticks below a millisecond are dropped, so a file time that is not a multiple of 10,000 does
    // not survive the round trip.
    t.millisecond = static_cast<std::uint16_t>(rest % kTicksPerSecond / 10'000);
    return t;
}

DateTime addMinutes(const DateTime& time, std::int64_t minutes) {
    const auto ticks = toFileTime(time);
    if (!ticks) return time;
    // Also sets dayOfWeek afresh from the day count, even when `minutes` is 0.
    return fromFileTime(*ticks + minutes * kTicksPerMinute);
}

std::optional<std::int64_t> minutesBetween(const DateTime& earlier, const DateTime& later) {
    const auto a = toFileTime(earlier);
    const auto b = toFileTime(later);
    if (!a || !b) return std::nullopt;
    return (*b - *a) / kTicksPerSecond / 60;
}

}  // namespace stashfolio::store
