#pragma once
// A password while the program holds it: one fixed block of locked memory (never swapped out,
// never in a core dump), never copied by growing, wiped when the holder goes or takes another
// password. Moving it hands the block over; the source is left empty.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/locked_memory.h"
#include "store/wallet_key.h"

namespace stashfolio::app {

class HeldPassword {
public:
    HeldPassword() = default;
    HeldPassword(const HeldPassword&) = delete;
    HeldPassword& operator=(const HeldPassword&) = delete;
    HeldPassword(HeldPassword&& other) noexcept = default;
    HeldPassword& operator=(HeldPassword&& other) noexcept = default;

    // Keeps at most the 63 bytes a wallet uses, cut at a character boundary.
    void assign(std::string_view password);
    void clear();

    std::string_view view() const {
        return block_ ? std::string_view(block_->bytes.data(), block_->size) : std::string_view();
    }
    bool empty() const { return view().empty(); }

private:
    struct Block {
        std::array<char, store::kMaxPasswordBytes + 1> bytes{};
        std::size_t size = 0;
    };
    // Made on the first password; freeing it wipes it.
    platform::LockedPtr<Block> block_;
};

}  // namespace stashfolio::app
