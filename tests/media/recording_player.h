#pragma once
// A sound player that only records what it was asked to do. When it is stopped it also notes
// the bytes that a watched holder held at that moment: a holder must stop the player while
// its old bytes are still there.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "media/sound_player.h"

namespace stashfolio::testing {

struct PlayerEvent {
    enum Kind { Play, Stop } kind;
    std::vector<std::uint8_t> bytes;  // Play: the bytes played; Stop: the watched holder's bytes
};

class RecordingPlayer : public media::SoundPlayer {
public:
    std::vector<PlayerEvent> events;
    std::function<std::span<const std::uint8_t>()> watched;  // bytes of the holder under test

    void play(std::span<const std::uint8_t> wave) override {
        events.push_back({PlayerEvent::Play, {wave.begin(), wave.end()}});
    }
    void stop() override {
        std::vector<std::uint8_t> held;
        if (watched) {
            const auto bytes = watched();
            held.assign(bytes.begin(), bytes.end());
        }
        events.push_back({PlayerEvent::Stop, held});
    }
};

}  // namespace stashfolio::testing
