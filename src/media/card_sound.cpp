#include "media/card_sound.h"

#include <algorithm>

#include "media/whole_file.h"
#include "store/text.h"

namespace stashfolio::media {
namespace {

// Sizes in a card are 32-bit: a larger sound could never be stored with the card.
constexpr std::uint64_t kLargestSound = forms::kMaxPayloadBytes;

}  // namespace

void CardSound::reset() {
    freeData();
    loaded_ = false;
    playOnOpen_ = false;
    fileName_.clear();
}

bool CardSound::loadFromMemory(bool playOnOpen, std::string_view fileName, std::span<const std::uint8_t> data) {
    reset();
    if (!copied(data_, data)) return false;
    fileName_ = store::cutUtf8(fileName, kMaxFileNameBytes);
    loaded_ = true;
    playOnOpen_ = playOnOpen;
    return true;
}

bool CardSound::loadFromFile(const std::string& path) {
    const OpenFile file(path);
    const std::int64_t size = file.regularFileSize();
    // Refused before freeData() runs, so the sound held until now survives.
    if (size <= 0 || static_cast<std::uint64_t>(size) > kLargestSound) return false;

    freeData();
    if (!allocated(data_, static_cast<std::size_t>(size)) || !file.readAll(data_)) {
        data_ = {};
        loaded_ = false;
        fileName_.clear();
        return false;
    }
    fileName_ = store::cutUtf8(nameAfterLastSlash(path), kMaxFileNameBytes);
    loaded_ = true;
    return true;
}

void CardSound::play() const {
    if (holdsSound()) player_.play(data_);
}

void CardSound::stop() const {
    if (holdsSound()) player_.stop();
}

void CardSound::freeData() {
    // Must run while loaded_ is still set and data_ still filled, because stop() does nothing
    // otherwise; reset() therefore clears loaded_ only after freeData().
    stop();
    data_ = {};
}

}  // namespace stashfolio::media
