#pragma once
// The one reader and writer of a card's payload. A payload is a run of items (u32 id, u32
// length padded to a multiple of 4, the data); a card keeps one text item per filled field of
// its form, its notes (400), its picture (452 name, 451 format code, 450 file bytes) and its
// sound (461 name, 460 file bytes), in that order. Decoding turns the plain (deciphered) bytes
// into the form's fields with their values; encoding turns them back, refusing a card that
// breaks one of the limits below. Items the form does not name are kept as they are, so that
// a card read and written again loses nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_forms.h"
#include "store/records.h"

namespace stashfolio::forms {

// A card holds the values of at most kMaxFields fields of its form (card_forms.h).
// A field value: at most this many UTF-8 bytes.
inline constexpr std::size_t kMaxValueBytes = 255;
// A stored picture or sound file name: at most this many UTF-16 units.
inline constexpr std::size_t kMaxFileNameUnits = 1023;
// The name of a file newly attached to a card is cut to this many UTF-8 bytes.
inline constexpr std::size_t kPictureNameBytes = 261;
inline constexpr std::size_t kSoundNameBytes = 259;
// The whole payload, notes, picture and sound included: its length is a u32 of the record.
inline constexpr std::uint64_t kMaxPayloadBytes = 0xFFFFFFFFu;

struct DecodedField {
    const FormField* field = nullptr;  // of the form the card was decoded with
    std::string value;                 // UTF-8; empty when the payload holds none
};

struct PictureData {
    std::vector<std::uint8_t> bytes;  // the picture file's bytes, with the item's padding
    std::uint16_t formatCode = 0;
    std::string fileName;
};

struct SoundData {
    std::vector<std::uint8_t> bytes;  // the sound file's bytes, with the item's padding
    std::string fileName;
};

// An item the card's form does not name (or a second item of an id already taken), its data
// as stored.
struct KeptItem {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
};

// Where the walk over a payload's items stopped before its end.
enum class PayloadDamage {
    None,
    ShortItem,      // fewer than the 8 bytes of an item's id and length were left
    LengthPastEnd,  // an item's length runs past the end of the payload
};

struct DecodedCard {
    const CardForm* form = nullptr;
    std::vector<DecodedField> fields;  // one per field of the form (at most kMaxFields), in form order
    std::string notes;
    std::optional<PictureData> picture;  // when the payload holds the picture's bytes
    std::optional<SoundData> sound;      // when the payload holds the sound's bytes
    std::vector<KeptItem> keptItems;     // in payload order, written back after the card's own
    // A damaged payload: what could be read is above; the bytes from the damage on are kept
    // here unread and written back last, as they were.
    PayloadDamage damage = PayloadDamage::None;
    std::vector<std::uint8_t> unreadTail;

    DecodedCard() = default;
    DecodedCard(const DecodedCard&) = default;
    DecodedCard(DecodedCard&&) = default;
    DecodedCard& operator=(const DecodedCard&) = default;
    DecodedCard& operator=(DecodedCard&&) = default;
    // Values and notes may be secrets: they are wiped when the card goes.
    ~DecodedCard();

    const DecodedField* fieldWithId(std::uint32_t id) const;
};

// What a card's record says of its media (the picture's placement is not 0; bit 0 of the
// sound flags). Items of a picture or sound the record does not flag are not the card's: they
// are kept as items, not decoded.
struct MediaFlags {
    bool picture = true;
    bool sound = true;
};
MediaFlags mediaFlagsOf(const store::CardRecord& record);

// Reads a plain payload for a card of the form. Never reads outside the payload; whatever it
// holds, the result is a card (missing items are empty values) and says whether it was damaged.
DecodedCard decodeCard(const CardForm& form, std::span<const std::uint8_t> payload, MediaFlags media = {});

enum class EncodeProblem {
    None,
    TooManyFields,     // more than kMaxFields fields
    NoFormField,       // a field without its form field
    ValueTooLong,      // a value over kMaxValueBytes
    FileNameTooLong,   // a picture or sound file name over kMaxFileNameUnits
    PayloadTooLarge,   // over kMaxPayloadBytes, or no memory for it
};

struct EncodeResult {
    std::vector<std::uint8_t> payload;  // empty for a card with nothing to store
    EncodeProblem problem = EncodeProblem::None;
    std::size_t fieldIndex = 0;  // ValueTooLong, NoFormField: the field at fault

    bool ok() const { return problem == EncodeProblem::None; }
    EncodeResult() = default;
    EncodeResult(EncodeResult&&) = default;
    EncodeResult& operator=(EncodeResult&&) = default;
    ~EncodeResult();
};

// The payload for the card: the fields with a value in the card's order, the notes, the
// picture, the sound, the kept items and the unread tail. Nothing when a limit is broken.
EncodeResult encodeCard(const DecodedCard& card);

// One item as it lies in a payload.
struct PayloadItem {
    std::uint32_t id = 0;
    std::span<const std::uint8_t> data;
};

// Gives every whole item of the payload to visit, in order, and returns where they end: the
// payload's size unless it is damaged.
template <typename Visit>
std::size_t walkPayloadItems(std::span<const std::uint8_t> payload, Visit&& visit);

// The text of the first item with the id (all of it, up to its terminator); empty when none.
std::string payloadText(std::span<const std::uint8_t> payload, std::uint32_t id);

// The longest prefix of a value that fits a field, cut at a character boundary.
std::string cutValue(std::string_view value);

// ---- implementation of the template

namespace codec_detail {
struct ItemStep {
    std::optional<PayloadItem> item;
    std::size_t next = 0;
    PayloadDamage damage = PayloadDamage::None;
};
// The item at offset; none with the damage when it is not whole.
ItemStep itemAt(std::span<const std::uint8_t> payload, std::size_t offset);
}  // namespace codec_detail

template <typename Visit>
std::size_t walkPayloadItems(std::span<const std::uint8_t> payload, Visit&& visit) {
    std::size_t offset = 0;
    while (offset < payload.size()) {
        const codec_detail::ItemStep step = codec_detail::itemAt(payload, offset);
        if (!step.item) break;
        visit(*step.item);
        offset = step.next;
    }
    return offset;
}

}  // namespace stashfolio::forms
