#pragma once
// Overwrites memory that held secrets (keys, cipher states, password bytes, deciphered
// payloads) with zeros. explicit_bzero is a call the compiler must keep even right before
// the memory is freed or goes out of scope, and it clears a word at a time, not a byte.

#include <string.h>

#include <cstddef>
#include <string>

namespace stashfolio::store {

inline void secureWipe(void* data, std::size_t size) {
    if (size > 0) explicit_bzero(data, size);
}

// Wipes every byte of the string's buffer, also those past its end that a shorter text left
// behind (growing to the capacity never moves the buffer), and empties it.
inline void wipeString(std::string& text) {
    text.resize(text.capacity());
    secureWipe(text.data(), text.size());
    text.clear();
}

}  // namespace stashfolio::store
