#pragma once
// The lock-out after too many wrong passwords, as the security settings record it: option 9
// says one is in force, options 10-13 hold the local time it began, option 5 how many minutes
// it lasts, and option 3 whether lock-outs are used at all.

#include <cstdint>
#include <optional>

#include "store/datetime.h"
#include "store/settings_blocks.h"

namespace stashfolio::store {

// The local time the last lock-out began, from its four words.
DateTime lockoutStart(const SecuritySettings& security);
// Marks a lock-out in force from `start`; the other options stay as they are.
void startLockout(SecuritySettings& security, const DateTime& start);

// The minutes a lock-out still has to run at local time `now`, a minute begun counted whole,
// when one is in force: options 3 and 9 set and `now` before its start plus its length, to the
// second, so that a lock-out of N minutes lasts N minutes. None otherwise, and none when the
// stored start or `now` is not a valid time.
std::optional<std::int64_t> lockoutMinutesLeft(const SecuritySettings& security,
                                               const DateTime& now);

inline bool lockoutInForce(const SecuritySettings& security, const DateTime& now) {
    return lockoutMinutesLeft(security, now).has_value();
}

}  // namespace stashfolio::store
