#include "platform/locked_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/secret_seal.h"

namespace stashfolio::platform {
namespace {

// The kernel's flags for the mapping that holds address, from /proc/self/smaps.
std::string flagsOfMappingAt(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

// Whether this process may lock a page at all (AddressSanitizer makes locking do nothing).
bool mayLock() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#endif
    rlimit limit{};
    return geteuid() == 0 || (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur >= 4 * 4096);
}

bool hasFlag(const std::string& flags, const char* flag) {
    return (flags + " ").find(std::string(" ") + flag + " ") != std::string::npos;
}

struct Secret {
    std::array<char, 40> text{};
    long double widest = 0;
};

// A secret made in locked memory is aligned for its type, kept out of core dumps ("dd") and
// locked against swapping ("lo"); SecretBytes keep their bytes there too.
TEST(LockedMemoryTest, SecretsLiveInLockedPagesLeftOutOfCoreDumps) {
    const LockedPtr<Secret> secret = makeLocked<Secret>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(secret.get()) % alignof(Secret), 0u);
    secret->text[0] = 'x';
    const SecretBytes bytes(std::string_view("kept apart"));
    for (const void* held : {static_cast<const void*>(secret.get()), static_cast<const void*>(bytes.view().data())}) {
        const std::string flags = flagsOfMappingAt(held);
        EXPECT_TRUE(hasFlag(flags, "dd")) << flags;
        if (mayLock()) {
            EXPECT_TRUE(hasFlag(flags, "lo")) << flags;
        }
    }
    EXPECT_EQ(bytes.view(), "kept apart");
}

}  // namespace
}  // namespace stashfolio::platform
