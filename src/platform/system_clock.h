#pragma once
// The machine's clock, in the machine's time zone for local time.

#include "store/datetime.h"

namespace stashfolio::platform {

class SystemClock : public store::Clock {
public:
    store::DateTime localNow() const override;
    store::DateTime utcNow() const override;
};

}  // namespace stashfolio::platform
