// Reads arbitrary text as an expiry date. A date it reads is a real day of a year it accepts,
// and judging it against a day never fails.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "health/expiry_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const stashfolio::health::ReadDate read = stashfolio::health::readExpiryDate(text);
    if (read.reading == stashfolio::health::DateReading::Read) {
        if (!read.lastDay.ok() || read.lastDay.year() < year{1900} || read.lastDay.year() > year{2199}) std::abort();
    }
    const auto check = stashfolio::health::checkExpiry(text, year_month_day{year{2027}, month{3}, day{15}}, 60);
    if (check.state == stashfolio::health::ExpiryState::Expired && check.daysLeft >= 0) std::abort();
    return 0;
}
