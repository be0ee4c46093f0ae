// The SDL player against SDL's own test drivers: "dummy" plays in real time into nothing,
// "disk" writes what it plays to a file. Each test sets the driver before its player first
// plays, which is when SDL's audio starts.

#include "media/sdl_sound_player.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/card_sound.h"
#include "wave_fixture.h"

namespace stashfolio::media {
namespace {

using namespace std::chrono_literals;
using testing::stereoWave;
using testing::waveFile;
using Bytes = std::vector<std::uint8_t>;

// 44100 frames of two channels with two bytes each, or 176400 bytes a second.
constexpr std::uint32_t kDeviceBytesPerSecond = 44100 * 2 * 2;  // the device plays 16-bit stereo

void waitUntilSilent(const SdlSoundPlayer& player) {
    // The deadline keeps a player that never falls silent from hanging the run. The function then
    // returns as usual, so callers cannot tell the two endings apart.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (player.playing() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SdlPlayerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // SetUp runs before the test body, where the players are made. The last argument overwrites a
    // driver already set in the environment, which could otherwise send the sound to a real
    // device.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    std::string writeFile(const char* name, const Bytes& content) {
        const std::string path = folder.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                   static_cast<std::streamsize>(content.size()));
        return path;
    }
};

TEST_F(SdlPlayerTest, PlayReturnsAtOnceWhileTheSoundGoesOn) {
    SdlSoundPlayer player;
    EXPECT_FALSE(player.playing());
    const auto started = std::chrono::steady_clock::now();
    player.play(stereoWave(3.0));
    // A play that blocked would take the full 3 seconds. Half of that leaves room for a slow start
    // of the device and still tells the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    EXPECT_TRUE(player.playing());
}

TEST_F(SdlPlayerTest, ANewSoundCutsOffTheOnePlaying) {
    SdlSoundPlayer player;
    player.play(stereoWave(3.0));
    player.play(stereoWave(0.1));
    EXPECT_TRUE(player.playing());
    // A tenth of a second is 17640 bytes, while the first sound alone would be about 529200. The
    // queue may already be lower because the device drains it as it plays.
    EXPECT_LE(player.queuedBytes(), kDeviceBytesPerSecond / 10);
}

TEST_F(SdlPlayerTest, ResettingAPlayingCardSoundSilencesIt) {
    SdlSoundPlayer player;
    CardSound sound(player);
    ASSERT_TRUE(sound.loadFromMemory(false, "long.wav", stereoWave(3.0)));
    sound.play();
    ASSERT_TRUE(player.playing());
    // The holder frees its bytes here, so it has to silence the player itself; nothing else in the
    // test calls stop.
    sound.reset();
    EXPECT_FALSE(player.playing());
}

TEST_F(SdlPlayerTest, LoadingAFileIntoAPlayingCardSoundSilencesIt) {
    SdlSoundPlayer player;
    CardSound sound(player);
    ASSERT_TRUE(sound.loadFromMemory(true, "long.wav", stereoWave(3.0)));
    sound.play();
    ASSERT_TRUE(player.playing());
    ASSERT_TRUE(sound.loadFromFile(writeFile("short.wav", stereoWave(0.1))));
    // Loading replaces the sound but does not start the new one.
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(sound.fileName(), "short.wav");
}

TEST_F(SdlPlayerTest, BytesThatAreNotAWaveFilePlayNothing) {
    SdlSoundPlayer player;
    CardSound sound(player);
    // The text starts with RIFF, so a look at the first four bytes alone would accept it.
    const Bytes text = {'R', 'I', 'F', 'F', 'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'};
    ASSERT_TRUE(sound.loadFromMemory(false, "broken.wav", text));
    sound.play();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(Bytes(sound.data().begin(), sound.data().end()), text);
}

TEST_F(SdlPlayerTest, WithoutAnAudioDriverNothingPlaysAndNothingFails) {
    // Replaces the driver that SetUp chose. It has to come before the first play, when SDL's audio
    // starts.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlSoundPlayer player;
    player.play(stereoWave(0.5));
    EXPECT_FALSE(player.playing());
    // Stopping must do no harm even though no device was ever opened.
    player.stop();
    player.play(stereoWave(0.5));  // tried again, silent again
    EXPECT_FALSE(player.playing());
}

// ---- What reaches the output ----

class DiskOutputTest : public SdlPlayerTest {
protected:
    std::string output;

    // Hides the base SetUp and does not call it, so the driver is "disk" from the start. The
    // folder is a member and already exists at this point.
    void SetUp() override {
        output = folder.filePath("played.raw").toStdString();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    // The driver variable can stay, because the next SetUp of this family sets it again.
    void TearDown() override { unsetenv("SDL_DISKAUDIOFILE"); }

    // Plays the wave to its end and returns everything the device wrote, silence included.
    Bytes recorded(const Bytes& wave) {
        {
            // The inner block ends the player's life before the file is read, so the read does not
            // race with a device that is still writing.
            SdlSoundPlayer player;
            EXPECT_FALSE(std::filesystem::exists(output)) << "the device opens on the first play";
            player.play(wave);
            EXPECT_TRUE(player.playing());
            waitUntilSilent(player);
            std::this_thread::sleep_for(100ms);  // the device's last buffer
        }
        return readFile(output);
    }
};

TEST_F(DiskOutputTest, TheSamplesOfAWaveInTheDeviceFormatArriveUnchanged) {
    // 4410 frames at 44100 Hz last a tenth of a second.
    const Bytes samples = testing::distinctStereoSamples(4410);
    const Bytes played = recorded(waveFile(44100, 2, 16, samples));
    // The device also writes silence around the sound, so the samples are searched for as one
    // unbroken run and not compared from the start.
    EXPECT_NE(std::search(played.begin(), played.end(), samples.begin(), samples.end()), played.end());
}

TEST_F(DiskOutputTest, AWaveInAnotherFormatIsConvertedForTheDevice) {
    // 8-bit unsigned mono at 22050 Hz, a constant level of 200, plays as 16-bit stereo near
    // (200 - 128) * 256 = 18432.
    const Bytes played = recorded(waveFile(22050, 1, 8, Bytes(2205, 200)));
    int atLevel = 0;
    for (std::size_t i = 0; i + 1 < played.size(); i += 2) {
        // Puts two little-endian bytes together and restores the sign: 00 48 gives 0x4800, which
        // is 18432.
        const int sample = static_cast<std::int16_t>(played[i] | (played[i + 1] << 8));
        // The margin of 64 allows for small deviations from resampling, while silence at 0 stays
        // far outside it.
        if (std::abs(sample - 18432) <= 64) ++atLevel;
    }
    // 0.1 s is 4410 frames of two samples; the resampler's filter softens the edges.
    EXPECT_GE(atLevel, 4410);
}

}  // namespace
}  // namespace stashfolio::media
