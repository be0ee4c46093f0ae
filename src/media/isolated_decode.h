#pragma once
// Decoding a picture in the separate decoder process (stashfolio-picture-decoder), which the
// program finds beside itself or in its private library folder. A crash, a hang or garbage from
// the decoder gives no picture; nothing of the picture is written to disk on the way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "media/rgb_image.h"

namespace stashfolio::media {

inline constexpr char kPictureDecoderName[] = "stashfolio-picture-decoder";

// The decoder of the program in programFolder, or none when it is not there.
std::optional<std::string> findPictureDecoder(const std::string& programFolder);

// Runs the decoder on the bytes within the limits and waits at most timeoutMs for it.
DecodeResult decodeIsolated(const std::string& decoder, std::span<const std::uint8_t> bytes,
                            const DecodeLimits& limits, RgbImage& image, int timeoutMs = 15000);

}  // namespace stashfolio::media
