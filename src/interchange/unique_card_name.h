#pragma once
// The name a pasted card takes in its new category, so that it does not repeat the name of a
// card already there: "Visa" beside "Visa" and "Visa 2" becomes "Visa 3", and a pasted
// "Visa 2" beside "Visa 2" becomes "Visa 3" too, its number replaced rather than extended. A
// name made only of digits ("2004") counts as having no number and becomes "2004 2".
//
// Names are equal as the wallet orders card names: unit for unit, with the ASCII letters
// folded to lower case. Every name given back fits a card record (63 UTF-16 units); a long
// name gives up its end rather than its number.

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace stashfolio::interchange {

std::u16string uniqueCardName(std::u16string_view name, const std::vector<store::CardRecord>& cardsOfCategory);

}  // namespace stashfolio::interchange
