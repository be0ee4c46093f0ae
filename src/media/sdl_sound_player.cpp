#include "media/sdl_sound_player.h"

#include <SDL.h>

#include <climits>
#include <vector>

namespace stashfolio::media {
namespace {

// The device is opened in this one format and every wave is converted to it before it is
// queued, so waves of any rate and sample format can follow each other on the same device.
constexpr int kDeviceRate = 44100;
constexpr SDL_AudioFormat kDeviceFormat = AUDIO_S16SYS;
constexpr Uint8 kDeviceChannels = 2;
constexpr Uint16 kDeviceBufferFrames = 1024;  // about 23 ms: how late a stop can take effect

SDL_AudioSpec deviceSpec() {
    SDL_AudioSpec spec{};
    spec.freq = kDeviceRate;
    spec.format = kDeviceFormat;
    spec.channels = kDeviceChannels;
    spec.samples = kDeviceBufferFrames;
    return spec;  // no callback: the device plays what is queued
}

using AudioStream = std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)>;
using WaveSamples = std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)>;

std::vector<std::uint8_t> convertedForDevice(const SDL_AudioSpec& from, const Uint8* samples, Uint32 length) {
    if (length == 0 || length > INT_MAX) return {};
    const AudioStream stream(SDL_NewAudioStream(from.format, from.channels, from.freq, kDeviceFormat,
                                                kDeviceChannels, kDeviceRate),
                             &SDL_FreeAudioStream);
    if (!stream || SDL_AudioStreamPut(stream.get(), samples, static_cast<int>(length)) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0) {
        return {};
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
    if (out.empty()) return out;
    const int got = SDL_AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size()));
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

// The samples of a wave file in memory in the device's format; empty when SDL cannot read the
// bytes as a wave file.
std::vector<std::uint8_t> decodedForDevice(std::span<const std::uint8_t> wave) {
    if (wave.empty() || wave.size() > INT_MAX) return {};
    SDL_RWops* source = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    if (source == nullptr) return {};
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(source, 1, &spec, &samples, &length) == nullptr) return {};  // frees source
    const WaveSamples held(samples, &SDL_FreeWAV);
    return convertedForDevice(spec, held.get(), length);
}

}  // namespace

SdlAudioSubsystem::SdlAudioSubsystem() {
    // SDL starts its event subsystem along with audio, and that would take SIGINT and SIGTERM
    // away from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlAudioSubsystem::~SdlAudioSubsystem() {
    if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlSoundPlayer::~SdlSoundPlayer() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlSoundPlayer::play(std::span<const std::uint8_t> wave) {
    stop();
    if (!openDevice()) return;
    const std::vector<std::uint8_t> samples = decodedForDevice(wave);
    if (samples.empty()) return;
    if (SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size())) == 0) {
        SDL_PauseAudioDevice(device_, 0);
    }
}

void SdlSoundPlayer::stop() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
}

std::uint32_t SdlSoundPlayer::queuedBytes() const { return device_ != 0 ? SDL_GetQueuedAudioSize(device_) : 0; }

bool SdlSoundPlayer::openDevice() {
    if (device_ != 0) return true;
    if (!audio_) audio_ = std::make_unique<SdlAudioSubsystem>();
    if (audio_->ready()) {
        const SDL_AudioSpec wanted = deviceSpec();
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);  // SDL converts to the hardware
    }
    if (device_ == 0) audio_.reset();
    return device_ != 0;
}

}  // namespace stashfolio::media
