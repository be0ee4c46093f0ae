#pragma once
// The card properties command: the working copy of a card for the properties sheet, and what
// acceptance does with it. A card that is not open is stored from the copy; for the open card
// the pane takes the copy's appearance, picture and sound, keeps its own values and stores.

#include <cstdint>
#include <functional>

#include "views/open_card.h"

namespace stashfolio::media {
class CardPicture;
class CardSound;
}

namespace stashfolio::views {

// The card read as the pane reads it, its picture put into picture and its sound into sound
// (both reset first, and reset again when the load fails).
CardLoadResult loadWorkingCopy(store::WalletRecords& records, const forms::FormCatalog& forms, std::uint32_t id,
                               media::CardPicture& picture, media::CardSound& sound);

// The picture and sound of the holders become the card's items; a holder that is not loaded
// leaves the card without.
void takeMedia(OpenCard& card, const media::CardPicture& picture, const media::CardSound& sound);
// What the sheet sets: icon, the four colours, the zoom choice, the hidden values rule, the
// layout and bold values and labels.
void takeAppearance(OpenCard& card, const OpenCard& from);

// The card pane as the command sees it: whether it holds the card of that id, and taking the
// accepted sheet for the card it holds (it then stores the card).
struct PropertiesPane {
    std::function<bool(std::uint32_t id)> holds;
    std::function<void(const OpenCard& accepted)> apply;
};

struct CardPropertiesRun {
    store::WalletRecords& records;
    const forms::FormCatalog& forms;
    PropertiesPane pane;
    media::CardPicture& workingPicture;
    media::CardSound& workingSound;
    // Shows the sheet over the copy; true when the user accepted it.
    std::function<bool(OpenCard& copy)> showSheet;
    std::function<void(const store::Message&)> showMessage;
    // After a card that is not open was stored: its items follow.
    std::function<void(const CardStoreResult&)> cardStored;
};

// Runs the command on a card; the working holders are empty again afterwards.
void editCardProperties(const CardPropertiesRun& run, std::uint32_t id);

}  // namespace stashfolio::views
