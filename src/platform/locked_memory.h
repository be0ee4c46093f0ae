#pragma once
// Memory for secrets that the system never swaps out and never writes into a core dump:
// libsodium's guarded allocation, which sits between pages that fault when touched and is
// wiped when it is freed. Each block takes whole pages, so it is for the few objects that
// hold secrets (a password, the wallet with its key), not for bulk data.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace stashfolio::platform {

// A block of at least size bytes, aligned for any type, or null when the system has no
// memory for it. The pages are locked where the system allows it.
void* allocateLocked(std::size_t size);
// Wipes and frees a block of allocateLocked; null does nothing.
void freeLocked(void* block);

template <typename T>
struct LockedDelete {
    void operator()(T* object) const {
        object->~T();
        freeLocked(object);
    }
};

template <typename T>
using LockedPtr = std::unique_ptr<T, LockedDelete<T>>;

// A T made in locked memory; throws std::bad_alloc as new would.
template <typename T, typename... Args>
LockedPtr<T> makeLocked(Args&&... args) {
    void* block = allocateLocked(sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    try {
        return LockedPtr<T>(new (block) T(std::forward<Args>(args)...));
    } catch (...) {
        freeLocked(block);
        throw;
    }
}

}  // namespace stashfolio::platform
