#include "app/held_password.h"

#include <algorithm>

#include "store/text.h"

namespace stashfolio::app {

void HeldPassword::assign(std::string_view password) {
    const std::string_view kept = store::cutUtf8(password, store::kMaxPasswordBytes);
    // A fresh block first: the text may lie in the one held now, which goes wiped.
    platform::LockedPtr<Block> fresh = platform::makeLocked<Block>();
    std::copy(kept.begin(), kept.end(), fresh->bytes.begin());
    fresh->size = kept.size();
    block_ = std::move(fresh);
}

void HeldPassword::clear() { block_.reset(); }

}  // namespace stashfolio::app
