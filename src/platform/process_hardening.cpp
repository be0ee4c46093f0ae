#include "platform/process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace stashfolio::platform {

bool turnCoreDumpsOff() {
    const rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    // Not dumpable also stops core dumps a core pattern pipe would take despite the limit.
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace stashfolio::platform
