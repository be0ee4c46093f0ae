#pragma once
// Reading the dates people write in expiry and renewal fields, and judging them against today.
//
// Understood: MM/YY and MM/YYYY (also with "-", "." or a space), YYYY-MM, YYYY-MM-DD,
// DD.MM.YYYY, DD/MM/YYYY, DD-MM-YYYY (day first, as written outside the US), month names in
// English, full or shortened ("March 2027", "3 Mar 2027", "March 3, 2027"), and a bare year.
// Two-digit years are of this century. A date without a day lasts to the end of its month (or
// year): a card marked 03/27 is good through 31 March 2027.

#include <chrono>
#include <string_view>

#include "store/datetime.h"

namespace stashfolio::health {

enum class DateReading {
    Empty,       // nothing but blanks: no date was given
    Unreadable,  // something that is not one of the forms above, or no such day
    Read,
};

struct ReadDate {
    DateReading reading = DateReading::Empty;
    std::chrono::year_month_day lastDay{};  // the last day it is good for; only when Read
};

ReadDate readExpiryDate(std::string_view text);

enum class ExpiryState {
    None,        // no date given, or one further away than the days looked ahead
    Expiring,    // from today (the last day itself) to today + days, both included
    Expired,     // the last day is before today
    Unreadable,  // never counted as expired
};

struct ExpiryCheck {
    ExpiryState state = ExpiryState::None;
    std::chrono::year_month_day lastDay{};
    int daysLeft = 0;  // lastDay - today; negative once expired
};

ExpiryCheck checkExpiry(std::string_view text, std::chrono::year_month_day today, int daysAhead);

// The calendar day of a local date-time, as the clock gives it.
std::chrono::year_month_day dayOf(const store::DateTime& time);

}  // namespace stashfolio::health
