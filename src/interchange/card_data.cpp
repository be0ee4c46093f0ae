/*
 * Packs a card into one flat block and takes it apart again, the fixed-size record first and the
 * payload directly behind it. Encoding writes the payload's size into the record, and decoding
 * holds that figure against the bytes that actually follow.
 */
#include "interchange/card_data.h"

#include <algorithm>

#include "store/format.h"

namespace stashfolio::interchange {
namespace {

namespace format = store::format;

// The block must hold at least kRecordSize bytes; decodeClipboardCard checks this first.
store::CardRecord recordAtStart(std::span<const std::uint8_t> block) {
    store::CardRecord record;
    std::copy_n(block.begin(), format::kRecordSize, record.bytes().begin());
    return record;
}

}  // namespace

std::vector<std::uint8_t> encodeClipboardCard(const store::CardRecord& record,
                                              std::span<const std::uint8_t> payload) {
    store::CardRecord framed = record;
    framed.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
    std::vector<std::uint8_t> block(format::kRecordSize + payload.size());
    std::copy(framed.bytes().begin(), framed.bytes().end(), block.begin());
    std::copy(payload.begin(), payload.end(), block.begin() + format::kRecordSize);
    return block;
}

std::optional<ClipboardCard> decodeClipboardCard(std::span<const std::uint8_t> block) {
    if (block.size() < format::kRecordSize) return std::nullopt;
    const store::CardRecord record = recordAtStart(block);
    if (record.u32(format::card::kTag) != format::kCardTag || record.form() == 0) return std::nullopt;
    const auto payload = block.subspan(format::kRecordSize);
    // With a 252-byte record that says 10, a block of 262 bytes passes, while 261 or 263 leave 9
    // or 11 bytes and are refused.
    if (record.payloadLength() != payload.size()) return std::nullopt;
    return ClipboardCard{record, {payload.begin(), payload.end()}};
}

}  // namespace stashfolio::interchange
