/*
 * Creates the one player that both card sounds share and empties all held media in a single call.
 * The sounds store a reference to the player, so it has to exist before they are built;
 * releaseAll() leaves it in place.
 */
#include "media/media_set.h"

#include <utility>

#include "media/sdl_sound_player.h"

namespace stashfolio::media {
namespace {

std::unique_ptr<SoundPlayer> playerOrDefault(std::unique_ptr<SoundPlayer> player) {
    if (player) return player;
    return std::make_unique<SdlSoundPlayer>();
}

}  // namespace

MediaSet::MediaSet(ArtworkSource source, std::unique_ptr<SoundPlayer> player)
    : artwork_(std::move(source)),
      player_(playerOrDefault(std::move(player))),
      openCardSound_(*player_),
      workingCardSound_(*player_) {}

MediaSet::~MediaSet() = default;

void MediaSet::releaseAll() {
    openCardSound_.reset();
    workingCardSound_.reset();
    openCardPicture_.reset();
    openCardPicture_.forgetRecent();
    workingCardPicture_.reset();
    workingCardPicture_.forgetRecent();
    artwork_.releaseAll();
}

}  // namespace stashfolio::media
