/*
 * Computes MD5 over a message given in pieces of any length. update compresses full 64-byte blocks
 * and keeps the remainder in pending_, so pendingSize_ is below 64 between calls. finish sends the
 * padding through update as well, reads the digest from state_ and resets, which leaves the object
 * ready for another message. Buffers that held message bytes are wiped after use.
 */
#include "store/md5.h"

#include <algorithm>
#include <bit>

#include "store/bytes.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLengthFieldSize = 8;

constexpr std::array<std::uint32_t, 4> kInitialState = {0x67452301, 0xefcdab89, 0x98badcfe,
                                                        0x10325476};

// The additive constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr std::array<std::uint32_t, 64> kSineTable = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391,
};

// Left rotations, four per round; each step uses the one of its position within the four.
constexpr std::array<int, 16> kRotations = {7, 12, 17, 22, 5, 9, 14, 20,
                                            4, 11, 16, 23, 6, 10, 15, 21};

// The round function and message word of step i (0-63).
std::uint32_t mix(int step, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    switch (step / 16) {
        case 0: return (b & c) | (~b & d);
        case 1: return (b & d) | (c & ~d);
        case 2: return b ^ c ^ d;
        default: return c ^ (b | ~d);
    }
}

int wordIndex(int step) {
    switch (step / 16) {
        case 0: return step;
        // Each round reads all 16 words once, in an order of its own: this one starts 1, 6, 11, 0.
        case 1: return (5 * step + 1) % 16;
        case 2: return (3 * step + 5) % 16;
        default: return (7 * step) % 16;
    }
}

}  // namespace

Md5::Md5() { reset(); }

Md5::~Md5() {
    secureWipe(state_.data(), sizeof(state_));
    secureWipe(pending_.data(), pending_.size());
}

void Md5::reset() {
    state_ = kInitialState;
    secureWipe(pending_.data(), pending_.size());
    pendingSize_ = 0;
    messageBytes_ = 0;
}

void Md5::compressBlock(const std::uint8_t* block) {
    std::array<std::uint32_t, 16> words;
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = getU32(block + 4 * i);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int step = 0; step < 64; ++step) {
        // Unsigned sums wrap modulo 2^32, as MD5 requires. The sum needs the old a, b, c and d, so
        // it comes before they shift.
        const std::uint32_t sum = a + mix(step, b, c, d) + kSineTable[step] + words[wordIndex(step)];
        a = d;
        d = c;
        c = b;
        // b still holds its old value here, already copied to c. Step 21 is the second step of a
        // group in round 1, so it rotates by entry 5, which is 9.
        b += std::rotl(sum, kRotations[(step / 16) * 4 + step % 4]);
    }
    // Adding to the state from before the block chains each block to those ahead of it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    secureWipe(words.data(), sizeof(words));
}

void Md5::update(std::span<const std::uint8_t> data) {
    messageBytes_ += data.size();
    const std::uint8_t* next = data.data();
    std::size_t left = data.size();

    if (pendingSize_ > 0) {
        // With 50 bytes pending and 30 new ones, 14 complete the block and the other 16 are kept
        // for later.
        const std::size_t take = std::min(left, kBlockSize - pendingSize_);
        std::copy_n(next, take, pending_.begin() + pendingSize_);
        pendingSize_ += take;
        next += take;
        left -= take;
        if (pendingSize_ < kBlockSize) return;
        compressBlock(pending_.data());
        pendingSize_ = 0;
    }
    // Whole blocks are compressed straight from the input, without a copy through pending_.
    for (; left >= kBlockSize; next += kBlockSize, left -= kBlockSize) compressBlock(next);
    std::copy_n(next, left, pending_.begin());
    pendingSize_ = left;
}

Md5Digest Md5::finish() {
    // Taken before the padding goes through update, which adds to messageBytes_ too.
    const std::uint64_t messageBits = messageBytes_ * 8;

    // A 1 bit, then zeros up to 8 bytes before a block boundary, then the bit count.
    std::array<std::uint8_t, kBlockSize + kLengthFieldSize> tail{};
    tail[0] = 0x80;
    // Counting from two blocks keeps the unsigned subtraction from going below zero. With 3 bytes
    // pending there are 52 zeros: 3 + 1 + 52 + 8 = 64. With 56 pending the length no longer fits,
    // so 63 zeros run into a second block and the tail takes its full 72 bytes.
    const std::size_t zeros = (2 * kBlockSize - kLengthFieldSize - 1 - pendingSize_) % kBlockSize;
    const std::size_t padding = 1 + zeros;
    for (std::size_t i = 0; i < kLengthFieldSize; ++i) {
        tail[padding + i] = static_cast<std::uint8_t>(messageBits >> (8 * i));
    }
    // Ends exactly on a block boundary, so nothing stays pending and state_ is final.
    update({tail.data(), padding + kLengthFieldSize});

    Md5Digest digest;
    for (std::size_t i = 0; i < state_.size(); ++i) putU32(digest.data() + 4 * i, state_[i]);
    reset();
    return digest;
}

Md5Digest md5(std::span<const std::uint8_t> data) {
    Md5 hasher;
    hasher.update(data);
    return hasher.finish();
}

}  // namespace stashfolio::store
