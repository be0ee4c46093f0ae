#pragma once
// The ready-made categories a user can pick when making or editing a category: a name from
// the string table, an icon index and the card form offered first for new cards (0: none).

#include <cstddef>
#include <cstdint>

namespace stashfolio::forms {

struct PredefinedCategory {
    std::uint32_t nameString = 0;
    std::uint32_t icon = 0;
    std::uint32_t defaultForm = 0;
};

inline constexpr std::size_t kPredefinedCategoryCount = 50;

// The entry at index 0 to 49, in the order the user sees them; none for any other index.
const PredefinedCategory* predefinedCategoryAt(std::size_t index);

}  // namespace stashfolio::forms
