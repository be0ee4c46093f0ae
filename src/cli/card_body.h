#pragma once
// A card's values as the tool reads and changes them: one value per field of its form, the
// notes, and its picture and sound, which the tool does not edit but must never lose.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/status.h"
#include "forms/card_forms.h"

namespace stashfolio::cli {

// The most a field value holds, in UTF-8 bytes; longer values are cut at a character.
inline constexpr std::size_t kMaxValueBytes = 255;

struct KeptItem {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;  // as stored, padding included
};

struct CardBody {
    std::vector<std::string> values;  // one per field of the form, in form order; "" = none
    std::string notes;
    std::vector<KeptItem> attachments;  // picture and sound items, in the order a card stores them

    CardBody() = default;
    CardBody(CardBody&&) = default;
    CardBody& operator=(CardBody&&) = default;
    // The values may be secrets: they are wiped when the body goes.
    ~CardBody();
};

// Reads a plain payload; missing items are empty values.
CardBody readCardBody(const forms::CardForm& form, const std::vector<std::uint8_t>& payload);

// The payload a card of the form stores for the body: the fields with a value in form order,
// then the notes, then the picture and sound items as they were. Empty when there is nothing.
Result<std::vector<std::uint8_t>> buildPayload(const forms::CardForm& form, const CardBody& body);

// Overwrites bytes that held card values before they are freed.
void wipeBytes(std::vector<std::uint8_t>& bytes);

}  // namespace stashfolio::cli
