#include "views/open_card.h"

#include <algorithm>

#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::views {
namespace {

namespace offset = store::format::card;

constexpr std::uint8_t kBoldValuesBit = 0x01;
constexpr std::uint8_t kBoldLabelsBit = 0x02;
constexpr std::uint8_t kHasSoundBit = 0x01;
constexpr std::uint8_t kPlayOnOpenBit = 0x02;
constexpr std::uint16_t kKeepZoomInUse = 5;

std::uint8_t byteAt(const store::CardRecord& record, std::size_t at) { return record.bytes()[at]; }
void setByteAt(store::CardRecord& record, std::size_t at, std::uint8_t value) { record.bytes()[at] = value; }

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

void copyHeader(const store::CardRecord& record, OpenCard& card) {
    card.record = record;
    card.id = record.id();
    card.category = record.category();
    card.form = record.form();
    card.icon = record.icon();
    card.notesTextColour = record.u32(offset::kNotesTextColour);
    card.notesBackColour = record.u32(offset::kNotesBackColour);
    card.textColour = record.u32(offset::kTextColour);
    card.backColour = record.u32(offset::kBackColour);
    card.zoomChoice = record.u16(offset::kZoomChoice);
    card.zoomInUse = notesZoomOnOpening(card.zoomChoice, record.u16(offset::kZoomInUse));
    card.hiddenLastShown = record.u16(offset::kHiddenLastShown);
    card.hiddenRule = record.u16(offset::kHiddenRule);
    card.layout = record.u16(offset::kFieldLayout);
    card.name = store::utf16ToUtf8(record.name());
    const std::uint8_t fontFlags = byteAt(record, offset::kFontFlags);
    card.boldValues = (fontFlags & kBoldValuesBit) != 0;
    card.boldLabels = (fontFlags & kBoldLabelsBit) != 0;
}

void copyFields(const forms::CardForm& form, const store::PayloadBuffer& payload, OpenCard& card) {
    const std::size_t count = std::min(form.fields.size(), forms::kMaxFields);
    card.headerFieldCount = static_cast<std::uint16_t>(std::min<std::size_t>(form.headerFieldCount, count));
    card.fields.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const forms::FormField& field = form.fields[i];
        card.fields.push_back({field.id, field.labelString, field.label, field.kind, field.hidden,
                               cutValue(payload.getText(field.id))});
    }
}

// The picture counts only when the record places it and the payload has its bytes.
std::optional<CardPictureItems> pictureOf(const store::CardRecord& record, const store::PayloadBuffer& payload) {
    const std::uint16_t placement = record.u16(offset::kPicturePlacement);
    if (placement == 0) return std::nullopt;
    const auto bytes = payload.find(store::item_id::kPictureBytes);
    if (!bytes) return std::nullopt;
    return CardPictureItems{copyOf(*bytes), payload.getNumber(store::item_id::kPictureFormat),
                            payload.getText(store::item_id::kPictureName), placement};
}

std::optional<CardSoundItems> soundOf(const store::CardRecord& record, const store::PayloadBuffer& payload) {
    const std::uint8_t flags = byteAt(record, offset::kSoundFlags);
    if ((flags & kHasSoundBit) == 0) return std::nullopt;
    const auto bytes = payload.find(store::item_id::kSoundBytes);
    if (!bytes) return std::nullopt;
    return CardSoundItems{copyOf(*bytes), payload.getText(store::item_id::kSoundName),
                          (flags & kPlayOnOpenBit) != 0};
}

bool hasPictureData(const OpenCard& card) { return card.picture && !card.picture->bytes.empty(); }
bool hasSoundData(const OpenCard& card) { return card.sound && !card.sound->bytes.empty(); }

std::uint8_t soundFlagsOf(const OpenCard& card) {
    if (!hasSoundData(card)) return 0;
    return static_cast<std::uint8_t>(kHasSoundBit | (card.sound->playOnOpen ? kPlayOnOpenBit : 0));
}

store::CardRecord recordOf(const OpenCard& card, std::size_t payloadLength) {
    store::CardRecord record = card.record;
    record.setU32(offset::kTag, store::format::kCardTag);
    record.setId(card.id);
    record.setCategory(card.category);
    record.setForm(card.form);
    record.setIcon(card.icon);
    record.setU32(offset::kNotesTextColour, card.notesTextColour);
    record.setU32(offset::kNotesBackColour, card.notesBackColour);
    record.setU32(offset::kTextColour, card.textColour);
    record.setU32(offset::kBackColour, card.backColour);
    record.setName(store::utf8ToUtf16(card.name));
    record.setU16(offset::kHiddenLastShown, card.hiddenLastShown);
    record.setU16(offset::kHiddenRule, card.hiddenRule);
    record.setU16(offset::kZoomInUse, card.zoomInUse);
    record.setU16(offset::kFieldLayout, card.layout);
    record.setU16(offset::kZoomChoice, card.zoomChoice);
    record.setU16(offset::kPicturePlacement, hasPictureData(card) ? card.picture->placement : 0);
    setByteAt(record, offset::kSoundFlags, soundFlagsOf(card));
    const auto fontFlags = static_cast<std::uint8_t>((card.boldValues ? kBoldValuesBit : 0) |
                                                     (card.boldLabels ? kBoldLabelsBit : 0));
    setByteAt(record, offset::kFontFlags, fontFlags);
    record.setPayloadLength(static_cast<std::uint32_t>(payloadLength));
    return record;
}

// The bytes a file name needs beyond the share the save size gives it.
std::size_t nameExcess(std::string_view name, std::size_t coveredUnits) {
    const std::size_t units = store::utf8ToUtf16(name).size();
    return units > coveredUnits ? 2 * (units - coveredUnits) : 0;
}

// The save size, widened for file names longer than it allows (a wallet written elsewhere can
// carry names of up to 1023 units), so that no item is ever left out.
std::size_t blockSizeFor(const OpenCard& card) {
    constexpr std::size_t kPictureNameUnits = 249;
    constexpr std::size_t kSoundNameUnits = 253;
    std::size_t size = store::payloadSizeForSave(card.fields.size(), store::utf8ToUtf16(card.notes).size(),
                                                 hasPictureData(card) ? card.picture->bytes.size() : 0,
                                                 hasSoundData(card) ? card.sound->bytes.size() : 0);
    if (hasPictureData(card)) size += nameExcess(card.picture->fileName, kPictureNameUnits);
    if (hasSoundData(card)) size += nameExcess(card.sound->fileName, kSoundNameUnits);
    return size;
}

// Items in the order the file keeps them: fields in form order, notes, picture, sound. A
// payload that lost an item would drop part of the card from the wallet, so any item that
// does not fit fails the whole encoding.
bool encodeItems(const OpenCard& card, store::PayloadBuffer& payload) {
    bool allFit = true;
    for (const CardFieldValue& field : card.fields) {
        if (field.hasValue()) allFit &= payload.addText(field.id, cutValue(field.value));
    }
    allFit &= payload.addLongText(store::item_id::kNotes, card.notes);
    if (hasPictureData(card)) {
        allFit &= payload.addText(store::item_id::kPictureName, card.picture->fileName);
        allFit &= payload.addNumber(store::item_id::kPictureFormat, card.picture->formatCode & 0xFFFFu);
        allFit &= payload.addBytes(store::item_id::kPictureBytes, card.picture->bytes);
    }
    if (hasSoundData(card)) {
        allFit &= payload.addText(store::item_id::kSoundName, card.sound->fileName);
        allFit &= payload.addBytes(store::item_id::kSoundBytes, card.sound->bytes);
    }
    return allFit;
}

bool isEmptyNewCard(const OpenCard& card, std::size_t payloadLength) {
    return card.id == 0 && payloadLength == 0 && card.notes.empty() && card.name.empty() &&
           !hasPictureData(card);
}

}  // namespace

bool OpenCard::hasHiddenFields() const {
    return std::any_of(fields.begin(), fields.end(), [](const CardFieldValue& f) { return f.hidden; });
}

bool OpenCard::hasAnyValue() const {
    return std::any_of(fields.begin(), fields.end(), [](const CardFieldValue& f) { return f.hasValue(); });
}

CardLoadResult loadCard(store::WalletRecords& records, const forms::FormCatalog& forms, std::uint32_t id) {
    const auto content = records.readCard(id);
    if (!content) return {std::nullopt, store::Message{card_text::kCannotRead, card_text::kErrorTitle,
                                                       store::MessageIcon::Error, {}}};
    return cardOfContent(forms, *content);
}

CardLoadResult cardOfContent(const forms::FormCatalog& forms, const store::CardContent& content) {
    const forms::CardForm* form = forms.findForm(content.record.form());
    if (!form) {
        return {std::nullopt, store::Message{card_text::kUnknownForm, card_text::kErrorTitle,
                                             store::MessageIcon::Error, {content.record.form()}}};
    }
    store::PayloadBuffer payload;
    payload.attachForReading(content.payload.data(), content.payload.size());

    OpenCard card;
    copyHeader(content.record, card);
    copyFields(*form, payload, card);
    card.notes = payload.getTextCopy(store::item_id::kNotes).value_or(std::string());
    card.picture = pictureOf(content.record, payload);
    card.sound = soundOf(content.record, payload);
    card.storedPayload = content.payload;
    return {std::move(card), std::nullopt};
}

std::optional<EncodedCard> encodeCard(const OpenCard& card) {
    std::vector<std::uint8_t> block(blockSizeFor(card));
    store::PayloadBuffer payload;
    payload.attachForWriting(block.data(), block.size());
    if (!encodeItems(card, payload)) return std::nullopt;
    block.resize(payload.length());
    return EncodedCard{recordOf(card, block.size()), std::move(block)};
}

CardStoreResult storeCard(store::WalletRecords& records, OpenCard& card) {
    auto encoded = encodeCard(card);
    if (!encoded) {
        return {false, false, card.id,
                store::Message{card_text::kPayloadTooLarge, card_text::kErrorTitle, store::MessageIcon::None, {}}};
    }
    if (isEmptyNewCard(card, encoded->payload.size())) return {true, false, 0, std::nullopt};
    // Writing a card anew rewrites the wallet; a card that is stored as it stands is left alone.
    if (card.id != 0 && encoded->record == card.record && encoded->payload == card.storedPayload) {
        return {true, false, card.id, std::nullopt};
    }

    const bool wasNew = card.id == 0;
    const std::uint32_t storedId = records.writeCard(encoded->record, encoded->payload);
    if (storedId == 0) return {false, false, card.id, std::nullopt};
    card.id = storedId;
    card.record = encoded->record;
    card.record.setId(storedId);
    card.storedPayload = std::move(encoded->payload);
    return {true, wasNew, storedId, std::nullopt};
}

bool hasUnstoredSecret(const OpenCard& card) {
    store::PayloadBuffer stored;
    stored.attachForReading(card.storedPayload.data(), card.storedPayload.size());
    return std::any_of(card.fields.begin(), card.fields.end(), [&stored](const CardFieldValue& field) {
        if (!field.hidden || !field.hasValue()) return false;
        std::string old = stored.getText(field.id);
        const bool differs = old != field.value;
        store::wipeString(old);
        return differs;
    });
}

bool revealedOnOpening(const OpenCard& card) {
    if (!card.hasHiddenFields()) return false;
    switch (static_cast<HiddenFieldsRule>(card.hiddenRule)) {
        case HiddenFieldsRule::Show: return true;
        case HiddenFieldsRule::AsLastShown: return card.hiddenLastShown != 0;
        case HiddenFieldsRule::Mask: return false;
    }
    return false;  // an unknown rule masks, the safe side for secrets
}

std::uint16_t notesZoomOnOpening(std::uint16_t zoomChoice, std::uint16_t zoomInUse) {
    return zoomChoice == kKeepZoomInUse ? zoomInUse : zoomChoice;
}

std::string cutValue(std::string_view value) { return std::string(store::cutUtf8(value, kMaxValueBytes)); }

std::string cutName(std::string_view name) {
    const std::u16string units = store::utf8ToUtf16(name);
    return store::utf16ToUtf8(store::cutUtf16(units, kMaxNameUnits));
}

void commitEditedTexts(OpenCard& card, std::string_view name, const std::vector<std::string>& values) {
    card.name = cutName(name);
    for (std::size_t i = 0; i < card.fields.size(); ++i) {
        card.fields[i].value = i < values.size() ? cutValue(values[i]) : std::string();
    }
}

}  // namespace stashfolio::views
