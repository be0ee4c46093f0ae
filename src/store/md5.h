#pragma once
// The MD5 message digest (RFC 1321), used to derive a wallet's key from its password and
// salt. Written to be independent of the host's byte order and alignment.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace stashfolio::store {

using Md5Digest = std::array<std::uint8_t, 16>;

// Incremental digest: feed the message in pieces of any size, then take the digest.
// The state is wiped on destruction, since the message is usually a password.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(std::span<const std::uint8_t> data);
    // Pads the message, returns its digest and starts over with an empty message.
    Md5Digest finish();

private:
    void reset();
    void compressBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state_{};
    std::array<std::uint8_t, 64> pending_{};  // bytes of a block not yet complete
    std::size_t pendingSize_ = 0;
    std::uint64_t messageBytes_ = 0;
};

Md5Digest md5(std::span<const std::uint8_t> data);

}  // namespace stashfolio::store
