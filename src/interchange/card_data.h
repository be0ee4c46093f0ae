#pragma once
// The block that carries one card through the clipboard, between this program's windows and
// between running copies of it: the card's 252-byte record as the wallet stores it, followed
// by its payload in plain, exactly as many bytes as the record's payload length says.
//
// The record's enciphered flag travels as stored and means nothing here: the payload in the
// block is always plain, and whoever stores the card decides anew whether to encipher it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/records.h"

namespace stashfolio::interchange {

struct ClipboardCard {
    store::CardRecord record;
    std::vector<std::uint8_t> payload;  // plain
};

// The block for a card; the record's payload length is set to the payload's size.
std::vector<std::uint8_t> encodeClipboardCard(const store::CardRecord& record,
                                              std::span<const std::uint8_t> payload);

// The card in a block, or none when the block is not a whole card: shorter than a record,
// not tagged as a card, naming no form, or with a payload length that does not match the
// bytes behind the record (too few, or more than it says). Reads nothing outside the block.
std::optional<ClipboardCard> decodeClipboardCard(std::span<const std::uint8_t> block);

}  // namespace stashfolio::interchange
