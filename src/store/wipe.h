#pragma once
// Overwrites memory that held secrets (keys, cipher states, password bytes) with zeros.
// The writes go through a volatile pointer so the compiler cannot drop them as dead stores
// right before the memory is freed or goes out of scope.

#include <cstddef>

namespace stashfolio::store {

inline void secureWipe(void* data, std::size_t size) {
    auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace stashfolio::store
