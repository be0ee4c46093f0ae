/*
 * Drives a CardSound against a RecordingPlayer, so that both what the holder keeps and what it
 * tells the player can be checked without audio. Tests that need a sound already in place call
 * holdOld first, which also makes the player note the holder's bytes at each stop. Two tables feed
 * parameterised tests: files that must be refused with the held sound untouched, and operations
 * that must stop the player before the old bytes go. Real files are written to a temporary folder
 * made anew for each test.
 */
#include "media/card_sound.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "recording_player.h"

namespace stashfolio::media {
namespace {

using testing::PlayerEvent;
using testing::RecordingPlayer;
using Bytes = std::vector<std::uint8_t>;

// GoogleTest prints a test parameter with operator<< when there is one. This makes a failing case
// show as, say, "a folder" instead of a dump of its raw bytes.
template <typename Case>
    requires requires(const Case& c) { c.name; }
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

Bytes bytesOf(std::span<const std::uint8_t> data) { return {data.begin(), data.end()}; }

// The two sounds differ in length as well as in content (7 and 8 bytes), so old bytes left behind
// by a replacement cannot pass for the new ones.
const Bytes kOld = {'R', 'I', 'F', 'F', 1, 2, 3};
const Bytes kNew = {'R', 'I', 'F', 'F', 9, 8, 7, 6};

class CardSoundTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the sound goes first, while the player it calls is
    // still alive. Keep player above sound.
    QTemporaryDir folder;
    RecordingPlayer player;
    CardSound sound{player};

    std::string writeFile(const std::string& name, const Bytes& content) {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so the caller can load the path at once.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                   static_cast<std::streamsize>(content.size()));
        return path;
    }

    void holdOld() {
        ASSERT_TRUE(sound.loadFromMemory(true, "old.wav", kOld));
        // Events are cleared after the load, so a test sees only what its own steps cause. The
        // watcher calls sound.data() at the time of each stop and so reports the bytes held then,
        // not those held now.
        player.events.clear();
        player.watched = [this] { return sound.data(); };
    }
};

TEST_F(CardSoundTest, LoadFromMemoryKeepsACopyWithItsNameAndFlag) {
    Bytes source = kNew;
    ASSERT_TRUE(sound.loadFromMemory(true, "bell.wav", source));
    source[0] = 'X';  // the holder has its own copy
    EXPECT_TRUE(sound.loaded());
    EXPECT_EQ(bytesOf(sound.data()), kNew);
    EXPECT_EQ(sound.fileName(), "bell.wav");
    EXPECT_TRUE(sound.playOnOpen());
}

TEST_F(CardSoundTest, LoadFromMemoryWithoutBytesLeavesTheHolderEmpty) {
    holdOld();
    // Unlike a refused file, an empty load from memory drops the old sound, its name and its flag
    // although it returns false.
    EXPECT_FALSE(sound.loadFromMemory(true, "none.wav", {}));
    EXPECT_FALSE(sound.loaded());
    EXPECT_TRUE(sound.data().empty());
    EXPECT_EQ(sound.fileName(), "");
    EXPECT_FALSE(sound.playOnOpen());
}

TEST_F(CardSoundTest, ALongNameIsCutWithoutSplittingACharacter) {
    // The name is 258 + 2 + 4 = 264 bytes. A cut after byte 259 would keep the first half of the
    // two-byte character and leave invalid UTF-8, so the cut falls back to 258 and the extension
    // is lost with the rest.
    const std::string name = std::string(258, 'a') + "\xC3\xA9.wav";  // "é" would straddle byte 259
    ASSERT_TRUE(sound.loadFromMemory(false, name, kNew));
    EXPECT_EQ(sound.fileName(), std::string(258, 'a'));
}

TEST_F(CardSoundTest, ResetForgetsEverything) {
    holdOld();
    sound.reset();
    EXPECT_FALSE(sound.loaded());
    EXPECT_TRUE(sound.data().empty());
    EXPECT_EQ(sound.fileName(), "");
    EXPECT_FALSE(sound.playOnOpen());
}

TEST_F(CardSoundTest, LoadFromFileTakesTheNameAfterTheLastSlashAndKeepsPlayOnOpen) {
    holdOld();
    const std::string path = writeFile("chime.wav", kNew);
    ASSERT_TRUE(sound.loadFromFile(path));
    EXPECT_TRUE(sound.loaded());
    EXPECT_EQ(bytesOf(sound.data()), kNew);
    EXPECT_EQ(sound.fileName(), "chime.wav");
    // loadFromFile takes no flag, so the true seen here can only be the one holdOld set.
    EXPECT_TRUE(sound.playOnOpen());
}

struct RefusedFileCase {
    const char* name;
    // A function and not a path, because the folder exists only once the test's fixture has been
    // built.
    std::function<std::string(const QTemporaryDir&)> make;  // returns the path to load
};

std::string inFolder(const QTemporaryDir& folder, const char* name) {
    return folder.filePath(QString::fromUtf8(name)).toStdString();
}

const RefusedFileCase kRefusedFiles[] = {
    {"an empty file",
     [](const QTemporaryDir& folder) {
         const std::string path = inFolder(folder, "empty.wav");
         // Opening and closing the stream without writing leaves a file of zero length.
         std::ofstream{path};
         return path;
     }},
    {"a missing file", [](const QTemporaryDir& folder) { return inFolder(folder, "missing.wav"); }},
    {"a folder", [](const QTemporaryDir& folder) { return folder.path().toStdString(); }},
    // Sizes in a card are 32-bit; the file is sparse and takes no room on the disk.
    {"a file too large for a card",
     [](const QTemporaryDir& folder) {
         const std::string path = inFolder(folder, "huge.wav");
         const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
         // The size is 4294967297 bytes, which cut to 32 bits would be 1. A check made after
         // narrowing would take the file for a tiny valid one. The shift is done in off_t because
         // an int is too narrow for it.
         EXPECT_EQ(::ftruncate(fd, (off_t{1} << 32) + 1), 0);
         ::close(fd);
         return path;
     }},
};

class RefusedFile : public CardSoundTest, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedFile, IsRefusedAndTheHeldSoundStaysAsItWas) {
    holdOld();
    EXPECT_FALSE(sound.loadFromFile(GetParam().make(folder)));
    EXPECT_TRUE(sound.loaded());
    EXPECT_EQ(bytesOf(sound.data()), kOld);
    EXPECT_EQ(sound.fileName(), "old.wav");
    EXPECT_TRUE(player.events.empty()) << "a refused file must not stop the sound";
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, ::testing::ValuesIn(kRefusedFiles));

// Every operation that frees or replaces the bytes stops the player while they are still there.
struct ReplaceCase {
    const char* name;
    // Only the load from a file uses newFile; the other operations ignore it.
    std::function<void(CardSound&, const std::string& newFile)> replace;
};

const ReplaceCase kReplacements[] = {
    {"reset", [](CardSound& sound, const std::string&) { sound.reset(); }},
    {"load from memory", [](CardSound& sound, const std::string&) { sound.loadFromMemory(false, "new.wav", kNew); }},
    {"load from file", [](CardSound& sound, const std::string& newFile) { sound.loadFromFile(newFile); }},
};

class ReplacingTheBytes : public CardSoundTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingTheBytes, StopsThePlayerBeforeTheOldBytesGo) {
    holdOld();
    sound.play();
    GetParam().replace(sound, writeFile("new.wav", kNew));
    // Event 0 is the play and event 1 must be the stop. Had the holder freed or replaced its bytes
    // first, the watcher would have noted something other than kOld there.
    ASSERT_GE(player.events.size(), 2u);
    EXPECT_EQ(player.events[1].kind, PlayerEvent::Stop);
    EXPECT_EQ(player.events[1].bytes, kOld);
}

INSTANTIATE_TEST_SUITE_P(Operations, ReplacingTheBytes, ::testing::ValuesIn(kReplacements));

TEST_F(CardSoundTest, PlayAndStopReachThePlayerOnlyWhenASoundIsHeld) {
    sound.play();
    sound.stop();
    sound.reset();
    EXPECT_TRUE(player.events.empty());

    ASSERT_TRUE(sound.loadFromMemory(false, "a.wav", kNew));
    sound.play();
    sound.stop();
    // Exactly two events also shows that loading into an empty holder does not stop the player.
    ASSERT_EQ(player.events.size(), 2u);
    EXPECT_EQ(player.events[0].kind, PlayerEvent::Play);
    EXPECT_EQ(player.events[0].bytes, kNew);
    EXPECT_EQ(player.events[1].kind, PlayerEvent::Stop);
}

// The holder does not judge the format: it accepts the text and passes the same bytes on, which
// leaves it to the player to make sense of them.
TEST_F(CardSoundTest, BytesThatAreNotAWaveFileAreKeptAsTheyAre) {
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'};
    ASSERT_TRUE(sound.loadFromMemory(false, "notes.txt", text));
    sound.play();
    EXPECT_EQ(bytesOf(sound.data()), text);
    ASSERT_EQ(player.events.size(), 1u);
    EXPECT_EQ(player.events[0].bytes, text);
}

}  // namespace
}  // namespace stashfolio::media
