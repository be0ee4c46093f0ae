#pragma once
// The RC4 stream cipher that enciphers protected card payloads and the verification block.
// Enciphering and deciphering are the same operation: the key stream is XORed into the data.

#include <array>
#include <cstdint>
#include <span>

namespace stashfolio::store {

class Rc4 {
public:
    // Keys of 1 to 256 bytes; bytes past the 256th take no part in the key schedule. An
    // empty key is treated as the single byte 0, so that no key leaves the state undefined.
    explicit Rc4(std::span<const std::uint8_t> key);
    // The state is derived from a secret key and is wiped here.
    ~Rc4();
    Rc4(const Rc4&) = delete;
    Rc4& operator=(const Rc4&) = delete;

    // XORs the next data.size() key stream bytes into data; successive calls continue the
    // stream where the previous one stopped.
    void apply(std::span<std::uint8_t> data);
    // A cipher that goes on from this point of the stream on its own: the key schedule of a
    // key used many times from the start is made once and copied.
    Rc4 fork() const { return Rc4(*this, Fork{}); }

private:
    struct Fork {};
    Rc4(const Rc4& other, Fork) : table_(other.table_), i_(other.i_), j_(other.j_) {}

    std::array<std::uint8_t, 256> table_;
    std::uint32_t i_ = 0;
    std::uint32_t j_ = 0;
};

}  // namespace stashfolio::store
