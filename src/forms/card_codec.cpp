#include "forms/card_codec.h"

#include <algorithm>
#include <functional>
#include <exception>
#include <iterator>

#include "store/bytes.h"
#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::forms {
namespace {

namespace item = store::item_id;

constexpr std::size_t kItemHeaderSize = 8;  // id, then length

void wipeBytes(std::vector<std::uint8_t>& bytes) {
    store::secureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// Where the items of a picture or a sound lie among the kept items while the walk goes on:
// the file's bytes make it one, and without them its name and format code stay kept items,
// in their place.
struct MediaItems {
    std::optional<std::size_t> bytes, name, format;
};

class Decoder {
public:
    Decoder(const CardForm& form, MediaFlags media, DecodedCard& card) : card_(card), media_(media) {
        card_.form = &form;
        const std::size_t count = std::min(form.fields.size(), kMaxFields);
        card_.fields.reserve(count);
        for (std::size_t i = 0; i < count; ++i) card_.fields.push_back({&form.fields[i], {}});
        filled_.assign(count, false);
    }

    void take(const PayloadItem& payloadItem) {
        if (!payloadItem.data.empty() && takenAsText(payloadItem)) return;
        noteMedia(payloadItem, card_.keptItems.size());
        card_.keptItems.push_back({payloadItem.id, copyOf(payloadItem.data)});
    }

    void finish() {
        std::vector<std::optional<std::size_t>> taken;
        if (picture_.bytes) {
            card_.picture = PictureData{std::move(kept(picture_.bytes)), formatCodeOf(kept(picture_.format)),
                                        store::itemText(kept(picture_.name))};
            taken.insert(taken.end(), {picture_.bytes, picture_.name, picture_.format});
        }
        if (sound_.bytes) {
            card_.sound = SoundData{std::move(kept(sound_.bytes)), store::itemText(kept(sound_.name))};
            taken.insert(taken.end(), {sound_.bytes, sound_.name});
        }
        dropKept(std::move(taken));
    }

private:
    // Whether the item is the text of the first field with its id that has no value yet (a
    // form may give two fields one id), or the notes. A text item with no text is kept as an
    // item: the card would not write it, and a second item with its id would take its place
    // the next time the card is read.
    bool takenAsText(const PayloadItem& payloadItem) {
        for (std::size_t i = 0; i < card_.fields.size(); ++i) {
            if (filled_[i] || card_.fields[i].field->id != payloadItem.id) continue;
            std::string value = store::itemText(payloadItem.data);
            if (value.empty()) return false;
            filled_[i] = true;
            card_.fields[i].value = std::move(value);
            return true;
        }
        if (payloadItem.id != item::kNotes || notesTaken_) return false;
        card_.notes = store::itemText(payloadItem.data);
        notesTaken_ = !card_.notes.empty();
        return notesTaken_;
    }

    // Remembers the first item of each part of a picture or sound the record flags.
    void noteMedia(const PayloadItem& payloadItem, std::size_t index) {
        const bool named = hasText(payloadItem);
        switch (payloadItem.id) {
            case item::kPictureBytes: return note(media_.picture && !payloadItem.data.empty(), picture_.bytes, index);
            case item::kPictureFormat: return note(media_.picture, picture_.format, index);
            case item::kPictureName: return note(media_.picture && named, picture_.name, index);
            case item::kSoundBytes: return note(media_.sound && !payloadItem.data.empty(), sound_.bytes, index);
            case item::kSoundName: return note(media_.sound && named, sound_.name, index);
            default: return;
        }
    }

    static void note(bool wanted, std::optional<std::size_t>& slot, std::size_t index) {
        if (wanted && !slot) slot = index;
    }

    // A text starts with a unit that is not 0.
    static bool hasText(const PayloadItem& payloadItem) {
        return payloadItem.data.size() >= 2 && (payloadItem.data[0] != 0 || payloadItem.data[1] != 0);
    }

    std::vector<std::uint8_t>& kept(const std::optional<std::size_t>& index) {
        return index ? card_.keptItems[*index].data : emptyData_;
    }

    static std::uint16_t formatCodeOf(const std::vector<std::uint8_t>& data) {
        if (data.size() < 4) return 0;
        return static_cast<std::uint16_t>(store::getU32(data.data()) & 0xFFFFu);
    }

    // Takes the items that became the picture and sound out of the kept ones, last first.
    void dropKept(std::vector<std::optional<std::size_t>> indices) {
        std::erase(indices, std::nullopt);
        std::sort(indices.begin(), indices.end(), std::greater<>());
        for (const auto& index : indices) {
            wipeBytes(card_.keptItems[*index].data);
            card_.keptItems.erase(card_.keptItems.begin() + static_cast<std::ptrdiff_t>(*index));
        }
    }

    DecodedCard& card_;
    MediaFlags media_;
    std::vector<bool> filled_;
    bool notesTaken_ = false;
    MediaItems picture_;
    MediaItems sound_;
    std::vector<std::uint8_t> emptyData_;
};

std::size_t unitsOf(std::string_view text) {
    std::u16string units = store::utf8ToUtf16(text);
    const std::size_t count = units.size();
    store::secureWipe(units.data(), units.size() * sizeof(char16_t));
    return count;
}

bool hasPicture(const DecodedCard& card) { return card.picture && !card.picture->bytes.empty(); }
bool hasSound(const DecodedCard& card) { return card.sound && !card.sound->bytes.empty(); }

EncodeResult refused(EncodeProblem problem, std::size_t fieldIndex = 0) {
    EncodeResult result;
    result.problem = problem;
    result.fieldIndex = fieldIndex;
    return result;
}

// The first limit the card breaks; None when it keeps them all.
EncodeResult checkLimits(const DecodedCard& card) {
    if (card.fields.size() > kMaxFields) return refused(EncodeProblem::TooManyFields);
    for (std::size_t i = 0; i < card.fields.size(); ++i) {
        if (card.fields[i].field == nullptr) return refused(EncodeProblem::NoFormField, i);
        if (card.fields[i].value.size() > kMaxValueBytes) return refused(EncodeProblem::ValueTooLong, i);
    }
    const bool longName = (hasPicture(card) && unitsOf(card.picture->fileName) > kMaxFileNameUnits) ||
                          (hasSound(card) && unitsOf(card.sound->fileName) > kMaxFileNameUnits);
    if (longName) return refused(EncodeProblem::FileNameTooLong);
    return {};
}

// The card's items in the order a card keeps them; false when one could not be added.
bool addItems(const DecodedCard& card, store::PayloadBuffer& buffer) {
    bool added = true;
    for (const DecodedField& field : card.fields) added = added && buffer.addText(field.field->id, field.value);
    added = added && buffer.addLongText(item::kNotes, card.notes);
    if (hasPicture(card)) {
        added = added && buffer.addText(item::kPictureName, card.picture->fileName) &&
                buffer.addNumber(item::kPictureFormat, card.picture->formatCode) &&
                buffer.addBytes(item::kPictureBytes, card.picture->bytes);
    }
    if (hasSound(card)) {
        added = added && buffer.addText(item::kSoundName, card.sound->fileName) &&
                buffer.addBytes(item::kSoundBytes, card.sound->bytes);
    }
    return added;
}

// Kept items go back as they came, unpadded and empty ones too: padding could turn the odd
// byte of an item into text that a field would take the next time the card is read.
std::uint64_t keptSize(const DecodedCard& card) {
    std::uint64_t size = card.unreadTail.size();
    for (const KeptItem& kept : card.keptItems) size += kItemHeaderSize + kept.data.size();
    return size;
}

void appendKept(const DecodedCard& card, std::vector<std::uint8_t>& payload) {
    for (const KeptItem& kept : card.keptItems) {
        std::uint8_t header[kItemHeaderSize];
        store::putU32(header, kept.id);
        store::putU32(header + 4, static_cast<std::uint32_t>(kept.data.size()));
        payload.insert(payload.end(), std::begin(header), std::end(header));
        payload.insert(payload.end(), kept.data.begin(), kept.data.end());
    }
    payload.insert(payload.end(), card.unreadTail.begin(), card.unreadTail.end());
}

}  // namespace

namespace codec_detail {

ItemStep itemAt(std::span<const std::uint8_t> payload, std::size_t offset) {
    if (payload.size() - offset < kItemHeaderSize) return {std::nullopt, offset, PayloadDamage::ShortItem};
    const std::uint32_t id = store::getU32(payload.data() + offset);
    const std::size_t length = store::getU32(payload.data() + offset + 4);
    const std::size_t start = offset + kItemHeaderSize;
    if (length > payload.size() - start) return {std::nullopt, offset, PayloadDamage::LengthPastEnd};
    return {PayloadItem{id, payload.subspan(start, length)}, start + length, PayloadDamage::None};
}

}  // namespace codec_detail

MediaFlags mediaFlagsOf(const store::CardRecord& record) {
    constexpr std::uint8_t kHasSound = 0x01;
    return {record.u16(store::format::card::kPicturePlacement) != 0,
            (record.data()[store::format::card::kSoundFlags] & kHasSound) != 0};
}

DecodedCard::~DecodedCard() {
    for (DecodedField& field : fields) store::wipeString(field.value);
    store::wipeString(notes);
    if (picture) wipeBytes(picture->bytes);
    if (sound) wipeBytes(sound->bytes);
    for (KeptItem& kept : keptItems) wipeBytes(kept.data);
    wipeBytes(unreadTail);
}

const DecodedField* DecodedCard::fieldWithId(std::uint32_t id) const {
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [id](const DecodedField& f) { return f.field != nullptr && f.field->id == id; });
    return it != fields.end() ? &*it : nullptr;
}

EncodeResult::~EncodeResult() { wipeBytes(payload); }

DecodedCard decodeCard(const CardForm& form, std::span<const std::uint8_t> payload, MediaFlags media) {
    DecodedCard card;
    Decoder decoder(form, media, card);
    std::size_t offset = 0;
    while (offset < payload.size()) {
        const codec_detail::ItemStep step = codec_detail::itemAt(payload, offset);
        if (!step.item) {
            card.damage = step.damage;
            card.unreadTail = copyOf(payload.subspan(offset));
            break;
        }
        decoder.take(*step.item);
        offset = step.next;
    }
    decoder.finish();
    return card;
}

EncodeResult encodeCard(const DecodedCard& card) {
    EncodeResult result = checkLimits(card);
    if (!result.ok()) return result;
    store::PayloadBuffer buffer;
    const std::uint64_t rest = keptSize(card);
    const bool fits = addItems(card, buffer) && buffer.length() + rest <= kMaxPayloadBytes;
    if (!fits) return refused(EncodeProblem::PayloadTooLarge);
    const std::span<const std::uint8_t> items = buffer.data();
    try {
        result.payload.reserve(items.size() + static_cast<std::size_t>(rest));
    } catch (const std::exception&) {
        return refused(EncodeProblem::PayloadTooLarge);
    }
    result.payload.assign(items.begin(), items.end());
    appendKept(card, result.payload);
    return result;
}

std::string payloadText(std::span<const std::uint8_t> payload, std::uint32_t id) {
    std::string text;
    bool found = false;
    walkPayloadItems(payload, [&](const PayloadItem& payloadItem) {
        if (found || payloadItem.id != id) return;
        found = true;
        text = store::itemText(payloadItem.data);
    });
    return text;
}

std::string cutValue(std::string_view value) { return std::string(store::cutUtf8(value, kMaxValueBytes)); }

}  // namespace stashfolio::forms
