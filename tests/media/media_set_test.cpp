/*
 * Checks the lifetime rules of a MediaSet, which owns a player and two card sounds that use it. A
 * player that writes into a shared log shows the order in which things are stopped and destroyed.
 * The second test checks that releaseAll empties the sounds and drops the status icons while the
 * set itself lives on.
 */
#include "media/media_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stashfolio::media {
namespace {

// Writes what happens to it into a log that outlives it.
class LoggingPlayer : public SoundPlayer {
public:
    explicit LoggingPlayer(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    // This entry marks the moment the player dies, so any call made by a sound has to stand before
    // it in the log.
    ~LoggingPlayer() override { log_->push_back("gone"); }
    void play(std::span<const std::uint8_t>) override { log_->push_back("play"); }
    void stop() override { log_->push_back("stop"); }

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

const std::vector<std::uint8_t> kSound = {'R', 'I', 'F', 'F', 0, 0};

TEST(MediaSet, ThePlayerOutlivesTheSoundsThatUseIt) {
    auto log = std::make_shared<std::vector<std::string>>();
    {
        MediaSet media({}, std::make_unique<LoggingPlayer>(log));
        ASSERT_TRUE(media.openCardSound().loadFromMemory(true, "a.wav", kSound));
        ASSERT_TRUE(media.workingCardSound().loadFromMemory(false, "b.wav", kSound));
        media.openCardSound().play();
    }
    // Only one sound was played, yet both stop the player on their way out because both hold
    // bytes. With the player destroyed first, "gone" would come before the stops.
    EXPECT_EQ(*log, (std::vector<std::string>{"play", "stop", "stop", "gone"}));
}

TEST(MediaSet, ReleaseAllEmptiesBothSounds) {
    auto log = std::make_shared<std::vector<std::string>>();
    MediaSet media({}, std::make_unique<LoggingPlayer>(log));
    ASSERT_TRUE(media.openCardSound().loadFromMemory(true, "a.wav", kSound));
    ASSERT_TRUE(media.workingCardSound().loadFromMemory(true, "b.wav", kSound));
    // Loaded first so that releaseAll has icons to drop.
    media.artwork().loadStatusIcons();
    media.releaseAll();
    EXPECT_FALSE(media.openCardSound().loaded());
    EXPECT_FALSE(media.workingCardSound().loaded());
    EXPECT_TRUE(media.artwork().statusIcon(StatusIcon::Locked).isNull());
}

}  // namespace
}  // namespace stashfolio::media
