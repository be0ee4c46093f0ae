// Decodes arbitrary bytes as a card's picture, as showing a card does. Whatever the bytes, the
// decode ends, stays inside its limits and gives either nothing or pixels of the size it
// reports.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/rgb_image.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace stashfolio::media;
    // Smaller than the program's limits, so that a run covers many inputs per second.
    const DecodeLimits limits{.maxBytes = 1u << 20, .maxSide = 4096, .maxPixels = 4'000'000};
    RgbImage image;
    const DecodeResult result = image.loadFromMemory(std::span(data, size), limits);
    if (result != DecodeResult::Decoded) {
        require(image.empty() && image.width() == 0 && image.height() == 0);
        return 0;
    }
    require(image.width() > 0 && image.height() > 0);
    require(image.width() <= limits.maxSide && image.height() <= limits.maxSide);
    require(std::uint64_t{image.width()} * image.height() <= limits.maxPixels);
    require(image.pixels().size() == std::size_t{image.width()} * image.height() * 3);
    return 0;
}
