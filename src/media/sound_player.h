#pragma once
// The player behind the card sounds: it plays one wave file held in memory at a time.

#include <cstdint>
#include <span>

namespace stashfolio::media {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the bytes of a wave file and returns at once; a sound still playing is cut
    // off first. The player may read the bytes until the next play() or stop(), so their owner
    // stops the player before it frees or replaces them. Bytes that are not a wave file play
    // nothing; no failure, including the lack of an audio device, is reported.
    virtual void play(std::span<const std::uint8_t> wave) = 0;
    // Silences whatever sound is playing.
    virtual void stop() = 0;
};

}  // namespace stashfolio::media
