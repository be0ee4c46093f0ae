#pragma once
// A password while the program holds it: one fixed block, never copied by growing, wiped when
// the holder goes or takes another password. Moving it moves the bytes and wipes the source.

#include <array>
#include <cstddef>
#include <string_view>

#include "store/wallet_key.h"

namespace stashfolio::app {

class HeldPassword {
public:
    HeldPassword() = default;
    ~HeldPassword() { clear(); }
    HeldPassword(const HeldPassword&) = delete;
    HeldPassword& operator=(const HeldPassword&) = delete;
    HeldPassword(HeldPassword&& other) noexcept {
        assign(other.view());
        other.clear();
    }
    HeldPassword& operator=(HeldPassword&& other) noexcept {
        if (this != &other) {
            assign(other.view());
            other.clear();
        }
        return *this;
    }

    // Keeps at most the 63 bytes a wallet uses, cut at a character boundary.
    void assign(std::string_view password);
    void clear();

    std::string_view view() const { return {bytes_.data(), size_}; }
    bool empty() const { return size_ == 0; }

private:
    std::array<char, store::kMaxPasswordBytes + 1> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace stashfolio::app
