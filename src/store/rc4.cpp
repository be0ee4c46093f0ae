#include "store/rc4.h"

#include <cstddef>
#include <utility>

#include "store/wipe.h"

namespace stashfolio::store {

Rc4::Rc4(std::span<const std::uint8_t> key) {
    static constexpr std::uint8_t kZeroKey[1] = {0};
    if (key.empty()) key = kZeroKey;

    for (std::size_t n = 0; n < table_.size(); ++n) table_[n] = static_cast<std::uint8_t>(n);

    std::uint8_t j = 0;
    std::size_t k = 0;
    for (std::size_t n = 0; n < table_.size(); ++n) {
        j = static_cast<std::uint8_t>(j + table_[n] + key[k]);
        std::swap(table_[n], table_[j]);
        if (++k == key.size()) k = 0;
    }
}

Rc4::~Rc4() {
    secureWipe(table_.data(), table_.size());
    secureWipe(&i_, sizeof(i_));
    secureWipe(&j_, sizeof(j_));
}

void Rc4::apply(std::span<std::uint8_t> data) {
    // Byte-wide counters wrap at 256 by themselves. The table entry of the next step is read
    // before this step's swap is stored, which keeps the loop from waiting on its own
    // stores; the swap can only have changed that entry when it was the one at j, which now
    // holds a.
    std::uint8_t i = static_cast<std::uint8_t>(i_);
    std::uint8_t j = static_cast<std::uint8_t>(j_);
    std::uint8_t* const table = table_.data();
    std::uint8_t a = table[static_cast<std::uint8_t>(i + 1)];
    for (std::uint8_t& byte : data) {
        ++i;
        j = static_cast<std::uint8_t>(j + a);
        const std::uint8_t b = table[j];
        const auto next = static_cast<std::uint8_t>(i + 1);
        const std::uint8_t nextA = table[next];
        table[i] = b;
        table[j] = a;
        byte ^= table[static_cast<std::uint8_t>(a + b)];
        a = next == j ? a : nextA;
    }
    i_ = i;
    j_ = j;
}

}  // namespace stashfolio::store
