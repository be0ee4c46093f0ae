#include "platform/system_clock.h"

#include <time.h>

#include <cstdint>
#include <ctime>

namespace stashfolio::platform {
namespace {

timespec now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

store::DateTime toDateTime(const std::tm& tm, long nanoseconds) {
    store::DateTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    t.day = static_cast<std::uint16_t>(tm.tm_mday);
    t.hour = static_cast<std::uint16_t>(tm.tm_hour);
    t.minute = static_cast<std::uint16_t>(tm.tm_min);
    t.second = static_cast<std::uint16_t>(tm.tm_sec);
    t.millisecond = static_cast<std::uint16_t>(nanoseconds / 1'000'000);
    return t;
}

}  // namespace

store::DateTime SystemClock::localNow() const {
    const timespec ts = now();
    // localtime_r need not look at the zone again; tzset makes a change of zone while the
    // program runs (travel, a new TZ) show up in the next local time.
    ::tzset();
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    return toDateTime(tm, ts.tv_nsec);
}

store::DateTime SystemClock::utcNow() const {
    const timespec ts = now();
    std::tm tm{};
    ::gmtime_r(&ts.tv_sec, &tm);
    return toDateTime(tm, ts.tv_nsec);
}

}  // namespace stashfolio::platform
