#pragma once
// A card's values as the tool reads and changes them: the card codec's decoded card, with one
// value per field of its form, the notes, and its picture and sound, and everything else its
// payload holds, which the tool does not edit but must never lose.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/status.h"
#include "forms/card_codec.h"
#include "forms/card_forms.h"
#include "store/records.h"

namespace stashfolio::cli {

using CardBody = forms::DecodedCard;

// Reads a plain payload; missing items are empty values.
CardBody readCardBody(const forms::CardForm& form, const store::CardRecord& record,
                      const std::vector<std::uint8_t>& payload);
// A card of the form with nothing in it yet.
CardBody emptyCardBody(const forms::CardForm& form);

// The payload a card stores for the body; empty when there is nothing. A body that breaks a
// limit of the payload is refused with what it breaks.
Result<std::vector<std::uint8_t>> buildPayload(const CardBody& body);

// Overwrites bytes that held card values before they are freed.
void wipeBytes(std::vector<std::uint8_t>& bytes);

}  // namespace stashfolio::cli
