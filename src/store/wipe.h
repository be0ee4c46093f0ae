#pragma once
// Overwrites memory that held secrets (keys, cipher states, password bytes) with zeros.
// The writes go through a volatile pointer so the compiler cannot drop them as dead stores
// right before the memory is freed or goes out of scope.

#include <cstddef>
#include <string>

namespace stashfolio::store {

inline void secureWipe(void* data, std::size_t size) {
    auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// Wipes every byte of the string's buffer, also those past its end that a shorter text left
// behind (growing to the capacity never moves the buffer), and empties it.
inline void wipeString(std::string& text) {
    text.resize(text.capacity());
    secureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace stashfolio::store
