#pragma once
// Names of many records kept for sorting and printing: every name back to back as UTF-16 in
// one pool, a record keeping only where its name lies, so a listing of a million cards takes
// some 16 bytes a name instead of a string or two apiece. And the wallet's order of names.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/bytes.h"
#include "store/format.h"

namespace stashfolio::store {

// The order of the wallet's name comparators: UTF-16 code unit by code unit, ASCII letters
// folded to lower case. Names often share a long start, which is passed over unfolded.
inline bool namesInOrder(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t unit) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

class NamePool {
public:
    struct Span {
        std::uint32_t start;
        std::uint32_t length;
    };

    // A record's name field, up to its terminator.
    Span add(const std::uint8_t* field) {
        const auto start = static_cast<std::uint32_t>(units_.size());
        for (std::size_t i = 0; i < format::kNameUnits; ++i) {
            const auto unit = static_cast<char16_t>(getU16(field + 2 * i));
            if (unit == 0) break;
            units_.push_back(unit);
        }
        return {start, static_cast<std::uint32_t>(units_.size()) - start};
    }
    std::u16string_view view(Span span) const { return {units_.data() + span.start, span.length}; }
    bool inOrder(Span a, Span b) const { return namesInOrder(view(a), view(b)); }

private:
    std::u16string units_;
};

}  // namespace stashfolio::store
