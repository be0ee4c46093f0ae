#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process_hardening.h"

namespace stashfolio::platform {
namespace {

// The check runs in a child, so the test process itself keeps its limits. The child's exit
// status says which part failed.
int hardenedChildStatus() {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!turnCoreDumpsOff()) ::_exit(1);
        rlimit core{};
        if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) ::_exit(2);
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessHardeningTest, LeavesNoCoreLimitAndAnUndumpableProcess) {
    EXPECT_EQ(hardenedChildStatus(), 0);
}

}  // namespace
}  // namespace stashfolio::platform
