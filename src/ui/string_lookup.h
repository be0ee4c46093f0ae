#pragma once
// The text of a string-table id, as plain C++: code that must run without Qt (the card pane's
// rows, a card's text on the clipboard) takes its texts through this, and the program passes
// the lookup of the resource library it loaded.

#include <cstdint>
#include <functional>
#include <string>

namespace stashfolio::ui {

// Empty when the table has no text of that id.
using StringLookup = std::function<std::string(std::uint32_t id)>;

}  // namespace stashfolio::ui
