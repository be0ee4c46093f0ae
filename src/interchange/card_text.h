#pragma once
// The plain text that other programs receive with a copied card. Lines end in CR LF:
//
//   Card: <card name> (<form name>)
//   <label>: <value>          one line per field that has a value, in form order
//   Notes:                    when the card has notes
//   <the notes as stored, with no line end added>
//
// Labels and the form's name come from the string table for built-in forms and from the
// form itself for custom forms. Secret values are written in the clear, as the card holds them.

#include <cstdint>
#include <string>

#include "forms/card_codec.h"
#include "store/records.h"
#include "ui/string_lookup.h"

namespace stashfolio::interchange {

namespace clipboard_text {
inline constexpr std::uint32_t kCardHeading = 998;
inline constexpr std::uint32_t kNotesHeading = 999;
}  // namespace clipboard_text

// UTF-8; card is the card's decoded payload.
std::string cardText(const store::CardRecord& record, const forms::DecodedCard& card, const ui::StringLookup& strings);

}  // namespace stashfolio::interchange
