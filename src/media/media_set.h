#pragma once
// Everything of the media module that lives for the whole run, in one object that the
// application owns: the pictures of the resource library, the sound player and the two card
// sounds and pictures (the open card's and the card properties sheet's working copy).

#include <memory>

#include "media/artwork.h"
#include "media/card_picture.h"
#include "media/card_sound.h"
#include "media/sound_player.h"

namespace stashfolio::media {

class MediaSet {
public:
    // The player defaults to SDL's audio; tests hand in their own.
    explicit MediaSet(ArtworkSource source = {}, std::unique_ptr<SoundPlayer> player = nullptr);
    ~MediaSet();
    MediaSet(const MediaSet&) = delete;
    MediaSet& operator=(const MediaSet&) = delete;

    Artwork& artwork() { return artwork_; }
    SoundPlayer& soundPlayer() { return *player_; }
    CardSound& openCardSound() { return openCardSound_; }
    CardSound& workingCardSound() { return workingCardSound_; }
    CardPicture& openCardPicture() { return openCardPicture_; }
    CardPicture& workingCardPicture() { return workingCardPicture_; }

    // Shutdown: empties the card sounds and pictures and releases the lists and icons.
    void releaseAll();

private:
    Artwork artwork_;
    std::unique_ptr<SoundPlayer> player_;  // declared before the sounds: they stop it as they go
    CardSound openCardSound_;
    CardSound workingCardSound_;
    CardPicture openCardPicture_;
    CardPicture workingCardPicture_;
};

}  // namespace stashfolio::media
