#pragma once
// Small wave files made in code for the sound tests: PCM, little-endian, any rate and channel
// count, 8 bits unsigned or 16 bits signed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::testing {

inline void appendU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    appendU16(out, value & 0xFFFFu);
    appendU16(out, value >> 16);
}

inline void appendTag(std::vector<std::uint8_t>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

// A RIFF WAVE file around sample bytes already in the format given.
inline std::vector<std::uint8_t> waveFile(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                                          const std::vector<std::uint8_t>& samples) {
    const std::uint16_t frameBytes = static_cast<std::uint16_t>(channels * bits / 8);
    std::vector<std::uint8_t> out;
    appendTag(out, "RIFF");
    appendU32(out, static_cast<std::uint32_t>(36 + samples.size()));
    appendTag(out, "WAVE");
    appendTag(out, "fmt ");
    appendU32(out, 16);
    appendU16(out, 1);  // PCM
    appendU16(out, channels);
    appendU32(out, rate);
    appendU32(out, rate * frameBytes);
    appendU16(out, frameBytes);
    appendU16(out, bits);
    appendTag(out, "data");
    appendU32(out, static_cast<std::uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// 16-bit stereo samples that are never silent and, for up to a second and a half, never repeat,
// so they can be found again in a recording.
inline std::vector<std::uint8_t> distinctStereoSamples(std::uint32_t frames) {
    std::vector<std::uint8_t> samples;
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        appendU16(samples, 1000 + frame);          // left
        appendU16(samples, 0x8000u + 3 * frame);  // right
    }
    return samples;
}

inline std::vector<std::uint8_t> stereoWave(double seconds, std::uint32_t rate = 44100) {
    return waveFile(rate, 2, 16, distinctStereoSamples(static_cast<std::uint32_t>(seconds * rate)));
}

}  // namespace stashfolio::testing
