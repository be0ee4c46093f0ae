#pragma once
// The 32-bit value that the wallet tree and the contents view attach to every item: the id of
// the category or card record in bits 0-27, bit 28 for a category, bit 29 for a card and bit 30
// for a protected category. The wallet root is 0. Record ids come from one counter in the
// wallet, so a category and a card never share an id.

#include <cstdint>

namespace stashfolio::views {

class ItemRef {
public:
    static constexpr std::uint32_t kIdMask = 0x0FFFFFFF;
    static constexpr std::uint32_t kCategoryBit = 0x10000000;
    static constexpr std::uint32_t kCardBit = 0x20000000;
    static constexpr std::uint32_t kProtectedBit = 0x40000000;

    constexpr ItemRef() = default;

    static constexpr ItemRef root() { return ItemRef(); }
    // The protected mark only exists together with the category bit.
    static constexpr ItemRef category(std::uint32_t id, bool isProtected) {
        return ItemRef((id & kIdMask) | kCategoryBit | (isProtected ? kProtectedBit : 0));
    }
    static constexpr ItemRef card(std::uint32_t id) { return ItemRef((id & kIdMask) | kCardBit); }
    // A value read back from an item, taken as it is.
    static constexpr ItemRef fromValue(std::uint32_t value) { return ItemRef(value); }

    constexpr std::uint32_t value() const { return value_; }
    constexpr std::uint32_t id() const { return value_ & kIdMask; }
    constexpr bool isRoot() const { return value_ == 0; }
    constexpr bool isCategory() const { return (value_ & kCategoryBit) != 0; }
    constexpr bool isCard() const { return (value_ & kCardBit) != 0; }
    constexpr bool isProtected() const { return isCategory() && (value_ & kProtectedBit) != 0; }

    constexpr bool operator==(const ItemRef&) const = default;

private:
    constexpr explicit ItemRef(std::uint32_t value) : value_(value) {}

    std::uint32_t value_ = 0;
};

}  // namespace stashfolio::views
