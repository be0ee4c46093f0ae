#pragma once
// Card sounds through SDL's audio: one output device, opened on the first play and kept, fed
// through SDL's queue so that playing returns at once and never blocks the user interface.

#include <cstdint>
#include <memory>
#include <span>

#include "media/sound_player.h"

namespace stashfolio::media {

// SDL's audio subsystem, initialised for the lifetime of this object; the program uses no
// other part of SDL.
class SdlAudioSubsystem {
public:
    SdlAudioSubsystem();
    ~SdlAudioSubsystem();
    SdlAudioSubsystem(const SdlAudioSubsystem&) = delete;
    SdlAudioSubsystem& operator=(const SdlAudioSubsystem&) = delete;

    // False when SDL found no audio driver; then nothing plays.
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};

class SdlSoundPlayer final : public SoundPlayer {
public:
    SdlSoundPlayer() = default;
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    // The wave is decoded and converted into SDL's own queue, so the bytes are not read after
    // the call returns.
    void play(std::span<const std::uint8_t> wave) override;
    void stop() override;

    // Bytes of sound still waiting in the queue; 0 when nothing plays.
    std::uint32_t queuedBytes() const;
    bool playing() const { return queuedBytes() > 0; }

private:
    // Initialises SDL's audio and opens the device the first time; a failure is tried again on
    // the next play, since a sound server may have started in between.
    bool openDevice();

    std::unique_ptr<SdlAudioSubsystem> audio_;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 while none is open
};

}  // namespace stashfolio::media
