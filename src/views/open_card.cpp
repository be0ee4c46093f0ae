#include "views/open_card.h"

#include <algorithm>

#include "store/format.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::views {
namespace {

namespace offset = store::format::card;

// The bold bits and the sound bits share the values 1 and 2 but belong to different bytes of the
// record, the font flags and the sound flags.
constexpr std::uint8_t kBoldValuesBit = 0x01;
constexpr std::uint8_t kBoldLabelsBit = 0x02;
constexpr std::uint8_t kHasSoundBit = 0x01;
constexpr std::uint8_t kPlayOnOpenBit = 0x02;
// A zoom choice of 5 lies just past the real levels 0 to 4 and names no level itself: it means the
// level last in use.
constexpr std::uint16_t kKeepZoomInUse = 5;

std::uint8_t byteAt(const store::CardRecord& record, std::size_t at) { return record.bytes()[at]; }
void setByteAt(store::CardRecord& record, std::size_t at, std::uint8_t value) { record.bytes()[at] = value; }

// The whole record is kept beside the values taken out of it: recordOf starts from it when saving,
// and storeCard compares against it.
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

void copyFields(const forms::CardForm& form, const forms::DecodedCard& decoded, OpenCard& card) {
    card.headerFieldCount =
        static_cast<std::uint16_t>(std::min<std::size_t>(form.headerFieldCount, decoded.fields.size()));
    card.fields.clear();
    for (const forms::DecodedField& field : decoded.fields) card.fields.push_back({*field.field, cutValue(field.value)});
}

void copyMedia(const store::CardRecord& record, forms::DecodedCard& decoded, OpenCard& card) {
    if (decoded.picture) {
        card.picture = CardPictureItems{std::move(decoded.picture->bytes), decoded.picture->formatCode,
                                        std::move(decoded.picture->fileName), record.u16(offset::kPicturePlacement)};
    }
    if (decoded.sound) {
        card.sound = CardSoundItems{std::move(decoded.sound->bytes), std::move(decoded.sound->fileName),
                                    (byteAt(record, offset::kSoundFlags) & kPlayOnOpenBit) != 0};
    }
}

// A picture or sound without bytes counts as absent. The block size, the items, the placement and
// the sound flags all ask these two helpers, so record and payload agree on what the card holds.
bool hasPictureData(const OpenCard& card) { return card.picture && !card.picture->bytes.empty(); }
bool hasSoundData(const OpenCard& card) { return card.sound && !card.sound->bytes.empty(); }

std::uint8_t soundFlagsOf(const OpenCard& card) {
    if (!hasSoundData(card)) return 0;
    return static_cast<std::uint8_t>(kHasSoundBit | (card.sound->playOnOpen ? kPlayOnOpenBit : 0));
}

// Starts from the loaded record, so parts of it that no setter here touches keep their stored
// values. For an unedited card that also lets the result compare equal to card.record.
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
    // Placement 0 is what pictureOf reads as no picture, so it has to go in whenever the picture
    // items are left out of the payload.
    record.setU16(offset::kPicturePlacement, hasPictureData(card) ? card.picture->placement : 0);
    setByteAt(record, offset::kSoundFlags, soundFlagsOf(card));
    // The byte is built anew from the two settings, so its other bits become 0.
    const auto fontFlags = static_cast<std::uint8_t>((card.boldValues ? kBoldValuesBit : 0) |
                                                     (card.boldLabels ? kBoldLabelsBit : 0));
    setByteAt(record, offset::kFontFlags, fontFlags);
    record.setPayloadLength(static_cast<std::uint32_t>(payloadLength));
    return record;
}

// The card as the codec writes it; values are cut to what a field holds, as the edit rows do.
forms::DecodedCard decodedOf(const OpenCard& card) {
    forms::DecodedCard decoded;
    for (const CardFieldValue& field : card.fields) decoded.fields.push_back({&field, cutValue(field.value)});
    decoded.notes = card.notes;
    if (hasPictureData(card)) {
        decoded.picture = forms::PictureData{card.picture->bytes, static_cast<std::uint16_t>(card.picture->formatCode),
                                             card.picture->fileName};
    }
    if (hasSoundData(card)) decoded.sound = forms::SoundData{card.sound->bytes, card.sound->fileName};
    decoded.keptItems = card.keptItems;
    decoded.unreadTail = card.unreadTail;
    return decoded;
}

// The name needs its own test because it goes into the record, so a card with nothing but a name
// still has an empty payload.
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
    forms::DecodedCard decoded = forms::decodeCard(*form, content.payload, forms::mediaFlagsOf(content.record));

    OpenCard card;
    copyHeader(content.record, card);
    copyFields(*form, decoded, card);
    card.notes = std::move(decoded.notes);
    copyMedia(content.record, decoded, card);
    card.keptItems = std::move(decoded.keptItems);
    card.unreadTail = std::move(decoded.unreadTail);
    card.storedPayload = content.payload;
    return {std::move(card), std::nullopt};
}

std::optional<EncodedCard> encodeCard(const OpenCard& card) {
    forms::EncodeResult encoded = forms::encodeCard(decodedOf(card));
    if (!encoded.ok()) return std::nullopt;
    return EncodedCard{recordOf(card, encoded.payload.size()), std::move(encoded.payload)};
}

// Succeeds without writing for an empty new card, which keeps id 0, and for an unchanged stored
// one. The card itself is altered only after the write has succeeded, so after a failure it still
// counts as new or changed and can be stored again.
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

    // Has to be noted before card.id takes the stored id, after which a new card looks like any
    // other.
    const bool wasNew = card.id == 0;
    const std::uint32_t storedId = records.writeCard(encoded->record, encoded->payload);
    // Id 0 from the write means failure; it is passed on without a message, unlike a payload that
    // does not fit.
    if (storedId == 0) return {false, false, card.id, std::nullopt};
    card.id = storedId;
    card.record = encoded->record;
    // The record of a new card was encoded with id 0. If it is stored as 57, the kept copy must
    // say 57 too, or the next store would find a difference in an unedited card.
    card.record.setId(storedId);
    card.storedPayload = std::move(encoded->payload);
    return {true, wasNew, storedId, std::nullopt};
}

bool hasUnstoredSecret(const OpenCard& card) {
    return std::any_of(card.fields.begin(), card.fields.end(), [&card](const CardFieldValue& field) {
        if (!field.hidden || !field.hasValue()) return false;
        std::string old = forms::payloadText(card.storedPayload, field.id);
        const bool differs = old != field.value;
        store::wipeString(old);
        return differs;
    });
}

// A card without hidden fields has nothing to reveal, so its rule is not consulted. The rule is a
// raw number from the record and may match no case.
bool revealedOnOpening(const OpenCard& card) {
    if (!card.hasHiddenFields()) return false;
    switch (static_cast<HiddenFieldsRule>(card.hiddenRule)) {
        case HiddenFieldsRule::Show: return true;
        case HiddenFieldsRule::AsLastShown: return card.hiddenLastShown != 0;
        case HiddenFieldsRule::Mask: return false;
    }
    return false;  // an unknown rule masks, the safe side for secrets
}

// With 4 in use, choice 2 opens at 2 and choice 5 opens at 4.
std::uint16_t notesZoomOnOpening(std::uint16_t zoomChoice, std::uint16_t zoomInUse) {
    return zoomChoice == kKeepZoomInUse ? zoomInUse : zoomChoice;
}

std::string cutName(std::string_view name) {
    const std::u16string units = store::utf8ToUtf16(name);
    return store::utf16ToUtf8(store::cutUtf16(units, kMaxNameUnits));
}

// Values are matched to fields by position, so the caller passes one for each field, unchanged
// ones included: with three fields and two values the third field is emptied, and surplus values
// are ignored. The wallet is untouched until storeCard runs.
void commitEditedTexts(OpenCard& card, std::string_view name, const std::vector<std::string>& values) {
    card.name = cutName(name);
    for (std::size_t i = 0; i < card.fields.size(); ++i) {
        card.fields[i].value = i < values.size() ? cutValue(values[i]) : std::string();
    }
}

}  // namespace stashfolio::views
