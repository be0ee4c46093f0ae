#pragma once
// The one thing the store asks of a card's form: the icon a new card of it starts with. The
// forms live above the store; the form catalogue of the open wallet answers for them.

#include <cstdint>
#include <optional>

namespace stashfolio::store {

class FormIcons {
public:
    virtual ~FormIcons() = default;
    // The icon of the form with that id; none when no form has it.
    virtual std::optional<std::uint32_t> iconOf(std::uint32_t formId) const = 0;
};

}  // namespace stashfolio::store
