#pragma once
// The sound of one card: the unchanged bytes of a wave file, stored in the wallet with the card
// (payload items 460 and 461), its file name and whether it plays when the card is opened.
// The program keeps two: the open card's and the working copy of the card properties sheet.
//
// While a sound plays the player may read the held bytes, so every operation that frees or
// replaces them stops the player first.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_codec.h"
#include "media/sound_player.h"

namespace stashfolio::media {

class CardSound {
public:
    // A file name is kept to this many bytes (cut at a character boundary).
    static constexpr std::size_t kMaxFileNameBytes = forms::kSoundNameBytes;

    explicit CardSound(SoundPlayer& player) : player_(player) {}
    ~CardSound() { reset(); }
    CardSound(const CardSound&) = delete;
    CardSound& operator=(const CardSound&) = delete;

    // Stops the sound, then forgets it: not loaded, no data, no name, not played on open.
    void reset();

    // Resets, then holds a copy of data under fileName. Empty data, or no memory for the copy,
    // leaves the holder empty and returns false.
    bool loadFromMemory(bool playOnOpen, std::string_view fileName, std::span<const std::uint8_t> data);

    // Reads a whole sound file; its name becomes the part of path after the last '/'. Play on
    // open is left as it was. False, with the held sound untouched, when the path is not a
    // file that can be opened, is empty or is larger than a card can store; false with the
    // holder emptied when the file cannot be read after all.
    bool loadFromFile(const std::string& path);

    // Plays the held sound without waiting, cutting off any other; nothing when none is held.
    void play() const;
    // Silences the player when this holder holds a sound (whichever sound is playing).
    void stop() const;

    bool loaded() const { return loaded_; }
    const std::string& fileName() const { return fileName_; }
    std::span<const std::uint8_t> data() const { return data_; }
    bool playOnOpen() const { return playOnOpen_; }
    void setPlayOnOpen(bool playOnOpen) { playOnOpen_ = playOnOpen; }

private:
    bool holdsSound() const { return loaded_ && !data_.empty(); }
    void freeData();

    SoundPlayer& player_;
    bool loaded_ = false;
    std::string fileName_;
    std::vector<std::uint8_t> data_;
    bool playOnOpen_ = false;
};

}  // namespace stashfolio::media
