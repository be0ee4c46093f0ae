#pragma once
// The one card the card pane holds: its record, the fields of its form with their values, its
// notes, and its picture and sound items kept as the bytes they came in, so that a store writes
// them back unchanged. Loading and storing go through the wallet's records; nothing here knows
// of widgets, so the pane's widget only shows what this gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_codec.h"
#include "forms/card_forms.h"
#include "store/records.h"
#include "store/wallet_host.h"
#include "store/wallet_records.h"

namespace stashfolio::views {

using forms::cutValue;
using forms::kMaxValueBytes;
// A card name is at most this many UTF-16 units.
inline constexpr std::size_t kMaxNameUnits = 63;

// Strings the card pane shows when a card cannot be opened or stored.
namespace card_text {
inline constexpr std::uint32_t kErrorTitle = 500;
inline constexpr std::uint32_t kPayloadTooLarge = 508;
inline constexpr std::uint32_t kUnknownForm = 517;  // filled with the form id
inline constexpr std::uint32_t kCannotRead = 518;
}  // namespace card_text

// What the hidden-fields rule of a card asks for when the card is opened.
enum class HiddenFieldsRule : std::uint16_t { Mask = 0, Show = 1, AsLastShown = 2 };

// A field of the card's form, copied so that the card does not depend on the forms held,
// with its value. Hidden fields are masked in view mode until hidden fields are revealed.
struct CardFieldValue : forms::FormField {
    std::string value;  // UTF-8, at most kMaxValueBytes

    bool hasValue() const { return !value.empty(); }
    bool isLink() const { return kind == forms::FieldKind::WebAddress || kind == forms::FieldKind::Email; }
};

// A picture as the payload carries it; placement is the record's word (1-10).
struct CardPictureItems {
    std::vector<std::uint8_t> bytes;
    std::uint32_t formatCode = 0;
    std::string fileName;
    std::uint16_t placement = 0;
};

struct CardSoundItems {
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    bool playOnOpen = false;
};

struct OpenCard {
    // The record as read; a store writes the named values over it, so bytes the program does
    // not name survive.
    store::CardRecord record;

    std::uint32_t id = 0;  // 0: never stored
    std::uint32_t category = 0;
    std::uint32_t form = 0;
    std::uint32_t icon = 0;
    std::uint32_t notesTextColour = 0;
    std::uint32_t notesBackColour = 0;
    std::uint32_t textColour = 0;
    std::uint32_t backColour = 0;
    std::uint16_t zoomChoice = 0;  // 0-4, or 5 to keep the zoom in use
    std::uint16_t zoomInUse = 0;
    std::uint16_t hiddenLastShown = 0;
    std::uint16_t hiddenRule = 0;
    std::uint16_t layout = 0;
    std::uint16_t headerFieldCount = 0;  // from the form
    std::string name;
    bool boldValues = false;
    bool boldLabels = false;
    std::vector<CardFieldValue> fields;  // in form order
    std::string notes;
    std::optional<CardPictureItems> picture;
    std::optional<CardSoundItems> sound;
    // What the payload holds besides, kept so that a store writes it back.
    std::vector<forms::KeptItem> keptItems;
    std::vector<std::uint8_t> unreadTail;
    // The payload as the wallet holds it (deciphered), to tell whether a store changes anything.
    std::vector<std::uint8_t> storedPayload;

    bool hasHiddenFields() const;
    bool hasAnyValue() const;
};

struct CardLoadResult {
    std::optional<OpenCard> card;
    std::optional<store::Message> failure;  // for the caller to show when card is empty
};

struct CardStoreResult {
    bool stored = false;  // false: the wallet refused the card, or the payload did not fit
    bool isNew = false;   // the card received its first id
    std::uint32_t id = 0;
    std::optional<store::Message> failure;
};

// Reads the card (deciphered) and its form, built-in forms first, then custom ones.
CardLoadResult loadCard(store::WalletRecords& records, const forms::FormCatalog& forms, std::uint32_t id);
// The same from a card's content at hand (a card just made, whose payload is empty).
CardLoadResult cardOfContent(const forms::FormCatalog& forms, const store::CardContent& content);

// Writes the card back. A card that was never stored and has no value, notes, name or picture
// is dropped: that counts as stored, with id 0. On success the card takes the stored id and
// record.
CardStoreResult storeCard(store::WalletRecords& records, OpenCard& card);

// The record and payload a store would write, without writing them; none when the payload
// does not fit the block sized for it.
struct EncodedCard {
    store::CardRecord record;
    std::vector<std::uint8_t> payload;
};
std::optional<EncodedCard> encodeCard(const OpenCard& card);

// Whether a hidden field (a PIN, a password) holds a value the wallet does not hold yet.
bool hasUnstoredSecret(const OpenCard& card);

// Whether hidden values are shown when the card opens, by the card's rule.
bool revealedOnOpening(const OpenCard& card);
// The notes zoom that applies when the card opens: the choice, or the one last in use.
std::uint16_t notesZoomOnOpening(std::uint16_t zoomChoice, std::uint16_t zoomInUse);

// The longest prefix of a name that fits the record (cutValue does so for a field's value).
std::string cutName(std::string_view name);

// Takes the texts of the edit rows back: the name and one value per field in form order
// (missing ones become empty, extra ones are ignored), each cut to its limit.
void commitEditedTexts(OpenCard& card, std::string_view name, const std::vector<std::string>& values);

}  // namespace stashfolio::views
