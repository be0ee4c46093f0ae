#pragma once
// A clock the test sets and moves. UTC follows local time at a fixed offset, so a test that
// moves local time moves both.

#include <cstdint>

#include "store/datetime.h"

namespace stashfolio::testing {

class FakeClock : public store::Clock {
public:
    // Thursday, 1 January 2026, midnight: a valid time for tests that never set one.
    static constexpr store::DateTime kStart{2026, 1, 4, 1, 0, 0, 0, 0};

    FakeClock() = default;
    explicit FakeClock(const store::DateTime& local) : local_(local) {}

    store::DateTime localNow() const override { return local_; }
    store::DateTime utcNow() const override { return store::addMinutes(local_, -utcOffsetMinutes_); }

    void setLocal(const store::DateTime& local) { local_ = local; }
    // Minutes local time is ahead of UTC (60 for UTC+1, -300 for UTC-5).
    void setUtcOffsetMinutes(std::int64_t minutes) { utcOffsetMinutes_ = minutes; }
    // Moves the time by whole seconds, back when negative; day of week and calendar follow.
    // An invalid local time stays as it is.
    void advanceSeconds(std::int64_t seconds) {
        if (const auto ticks = store::toFileTime(local_)) {
            local_ = store::fromFileTime(*ticks + seconds * kTicksPerSecond);
        }
    }

private:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;  // file time counts 100 ns

    store::DateTime local_ = kStart;
    std::int64_t utcOffsetMinutes_ = 0;
};

}  // namespace stashfolio::testing
