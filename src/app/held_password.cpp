/*
 * Fills and wipes the fixed block that holds a password.
 */
#include "app/held_password.h"

#include <algorithm>

#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::app {

void HeldPassword::assign(std::string_view password) {
    const std::string_view kept = store::cutUtf8(password, store::kMaxPasswordBytes);
    // Copy first: the text may lie in this very block.
    std::array<char, store::kMaxPasswordBytes + 1> fresh{};
    // The block is one byte longer than the longest password, so a zero follows the text.
    std::copy(kept.begin(), kept.end(), fresh.begin());
    clear();
    bytes_ = fresh;
    size_ = kept.size();
    // The stack copy holds the password too.
    store::secureWipe(fresh.data(), fresh.size());
}

void HeldPassword::clear() {
    store::secureWipe(bytes_.data(), bytes_.size());
    size_ = 0;
}

}  // namespace stashfolio::app
