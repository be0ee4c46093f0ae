// Reads arbitrary bytes as a card's plain payload. Decoding never reads outside them, and what
// it gives back writes as a payload that reads as the same card and writes as the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "forms/card_codec.h"

namespace {

using namespace stashfolio;

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameCard(const forms::DecodedCard& a, const forms::DecodedCard& b) {
    if (a.fields.size() != b.fields.size() || a.notes != b.notes) return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        if (a.fields[i].value != b.fields[i].value) return false;
    }
    return a.picture.has_value() == b.picture.has_value() && a.sound.has_value() == b.sound.has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the form and the record's media flags.
    const forms::CardForm* form = forms::builtInFormAt(data[0] % forms::builtInFormCount());
    const forms::MediaFlags flags{(data[0] & 0x40) != 0, (data[0] & 0x80) != 0};
    const std::span<const std::uint8_t> payload(data + 1, size - 1);

    const forms::DecodedCard card = forms::decodeCard(*form, payload, flags);
    require(card.unreadTail.size() <= payload.size());
    require((card.damage == forms::PayloadDamage::None) == card.unreadTail.empty());
    const forms::EncodeResult encoded = forms::encodeCard(card);
    // Values over a field's limit come only from elsewhere; the codec refuses to write them.
    if (encoded.problem == forms::EncodeProblem::ValueTooLong ||
        encoded.problem == forms::EncodeProblem::FileNameTooLong) {
        return 0;
    }
    require(encoded.ok());
    const forms::DecodedCard again = forms::decodeCard(*form, encoded.payload, flags);
    require(sameCard(card, again));
    const forms::EncodeResult twice = forms::encodeCard(again);
    require(twice.ok() && twice.payload == encoded.payload);
    return 0;
}
