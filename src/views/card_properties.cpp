#include "views/card_properties.h"

#include "media/card_picture.h"
#include "media/card_sound.h"

namespace stashfolio::views {
namespace {

// The holders are emptied whatever way the command ends.
class WorkingHolders {
public:
    WorkingHolders(media::CardPicture& picture, media::CardSound& sound) : picture_(picture), sound_(sound) {}
    ~WorkingHolders() {
        picture_.reset();
        picture_.forgetRecent();
        sound_.reset();
    }
    WorkingHolders(const WorkingHolders&) = delete;
    WorkingHolders& operator=(const WorkingHolders&) = delete;

private:
    media::CardPicture& picture_;
    media::CardSound& sound_;
};

}  // namespace

CardLoadResult loadWorkingCopy(store::WalletRecords& records, const forms::FormCatalog& forms, std::uint32_t id,
                               media::CardPicture& picture, media::CardSound& sound) {
    // Both holders are emptied before the card is read, so a failed load or a card without media
    // cannot leave an earlier card's picture or sound in them.
    picture.reset();
    sound.reset();
    CardLoadResult loaded = loadCard(records, forms, id);
    if (!loaded.card) return loaded;
    if (const auto& items = loaded.card->picture) {
        picture.loadFromMemory(items->placement, static_cast<std::uint16_t>(items->formatCode), items->fileName,
                               items->bytes);
    }
    if (const auto& items = loaded.card->sound) sound.loadFromMemory(items->playOnOpen, items->fileName, items->bytes);
    return loaded;
}

void takeMedia(OpenCard& card, const media::CardPicture& picture, const media::CardSound& sound) {
    card.picture.reset();
    // The bytes are copied into the card, because the holders are emptied when the command ends. A
    // loaded holder with no data counts as no picture.
    if (picture.loaded() && !picture.data().empty()) {
        card.picture = CardPictureItems{{picture.data().begin(), picture.data().end()},
                                        picture.formatCode(),
                                        picture.fileName(),
                                        picture.placement()};
    }
    card.sound.reset();
    if (sound.loaded() && !sound.data().empty()) {
        card.sound = CardSoundItems{{sound.data().begin(), sound.data().end()}, sound.fileName(), sound.playOnOpen()};
    }
}

void takeAppearance(OpenCard& card, const OpenCard& from) {
    card.icon = from.icon;
    card.backColour = from.backColour;
    card.textColour = from.textColour;
    card.notesBackColour = from.notesBackColour;
    card.notesTextColour = from.notesTextColour;
    card.zoomChoice = from.zoomChoice;
    card.hiddenRule = from.hiddenRule;
    card.layout = from.layout;
    card.boldValues = from.boldValues;
    card.boldLabels = from.boldLabels;
}

void editCardProperties(const CardPropertiesRun& run, std::uint32_t id) {
    const WorkingHolders holders(run.workingPicture, run.workingSound);
    const auto holds = [&run, id] { return run.pane.holds && run.pane.holds(id); };
    const bool open = holds();
    CardLoadResult loaded = loadWorkingCopy(run.records, run.forms, id, run.workingPicture, run.workingSound);
    if (!loaded.card) {
        if (loaded.failure && run.showMessage) run.showMessage(*loaded.failure);
        return;
    }
    OpenCard& copy = *loaded.card;
    if (!run.showSheet || !run.showSheet(copy)) return;
    takeMedia(copy, run.workingPicture, run.workingSound);
    if (open && holds()) {
        run.pane.apply(copy);
        return;
    }
    const CardStoreResult stored = storeCard(run.records, copy);
    if (!stored.stored) {
        if (stored.failure && run.showMessage) run.showMessage(*stored.failure);
        return;
    }
    if (run.cardStored) run.cardStored(stored);
}

}  // namespace stashfolio::views
