#include "platform/locked_memory.h"

#include <sodium.h>

#include <algorithm>
#include <cstddef>

namespace stashfolio::platform {

// The block ends where the guard page begins, so its start is aligned as far as its size is:
// the size is rounded up to the strictest alignment.
void* allocateLocked(std::size_t size) {
    if (sodium_init() < 0) return nullptr;
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + kAlign - 1) / kAlign * kAlign;
    return sodium_malloc(rounded);
}

void freeLocked(void* block) {
    if (block != nullptr) sodium_free(block);
}

}  // namespace stashfolio::platform
