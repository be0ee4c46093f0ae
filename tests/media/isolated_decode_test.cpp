#include "media/isolated_decode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "picture_fixtures.h"

namespace stashfolio::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

class IsolatedDecodeTest : public ::testing::Test {
protected:
    testing::TempFolder folder;

    std::string decoder() {
        const auto found = findPictureDecoder(QCoreApplication::applicationDirPath().toStdString());
        EXPECT_TRUE(found.has_value()) << "the decoder is built beside the tests";
        // EXPECT_TRUE lets the test go on, so a missing decoder yields an empty path here instead
        // of a read from an empty optional.
        return found.value_or("");
    }

    // A stand-in for the decoder that misbehaves as the script says.
    std::string fakeDecoder(const std::string& name, const std::string& script) {
        const std::string path = folder.file(name);
        // The stream must be closed before the script is started, since Linux will not execute a
        // file that is still open for writing; it closes at the end of this statement.
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        ::chmod(path.c_str(), 0700);
        return path;
    }
};

TEST_F(IsolatedDecodeTest, TheDecoderProcessGivesThePixelsOfAPicture) {
    const Bytes png = testing::readBytes(testing::writeFixture(folder, "png", "p.png"));
    RgbImage image;
    ASSERT_EQ(decodeIsolated(decoder(), png, {}, image), DecodeResult::Decoded);
    EXPECT_EQ(image.width(), std::uint32_t{testing::kFixtureWidth});
    EXPECT_EQ(image.height(), std::uint32_t{testing::kFixtureHeight});
    RgbImage direct;
    // Decoding the same bytes directly gives the reference: crossing the process boundary must not
    // change a single pixel.
    ASSERT_EQ(direct.loadFromMemory(png), DecodeResult::Decoded);
    EXPECT_TRUE(std::ranges::equal(image.pixels(), direct.pixels()));

    const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    EXPECT_EQ(decodeIsolated(decoder(), text, {}, image), DecodeResult::NotDecodable);
    EXPECT_EQ(decodeIsolated(decoder(), png, {.maxSide = 4}, image), DecodeResult::TooLarge);
    // The image held a decoded picture before these two refusals, so a failed decode also has to
    // clear what was there.
    EXPECT_TRUE(image.empty());
}

// Whatever the decoder does, the program goes on and shows no picture.
TEST_F(IsolatedDecodeTest, ADecoderThatCrashesHangsOrLiesGivesNoPicture) {
    const Bytes png = testing::readBytes(testing::writeFixture(folder, "png", "p.png"));
    // The hanging script uses exec so that sleep replaces the shell and there is only one process
    // to end. The scripts that print an answer first read their whole input with cat, so the
    // caller can finish sending and only the answer is at fault.
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"crashes", "kill -SEGV $$"},
        {"hangs", "exec sleep 30"},
        {"ends without a word", "exit 0"},
        {"claims a huge picture", "cat >/dev/null; printf '\\000\\000\\000\\000\\377\\377\\000\\000\\377\\377\\000\\000'"},
        {"sends too few pixels", "cat >/dev/null; printf '\\000\\000\\000\\000\\002\\000\\000\\000\\002\\000\\000\\000abc'"},
        {"names no result", "cat >/dev/null; printf '\\011\\000\\000\\000\\001\\000\\000\\000\\001\\000\\000\\000abc'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage image;
        EXPECT_EQ(decodeIsolated(fakeDecoder("decoder.sh", c.script), png, {}, image, 500), DecodeResult::Damaged);
        EXPECT_TRUE(image.empty());
    }
    RgbImage image;
    // A program that cannot be started gives the same result as one that misbehaves.
    EXPECT_EQ(decodeIsolated(folder.file("missing"), png, {}, image), DecodeResult::Damaged);
}

// A decoder that dies is noticed as it dies, not when the time for its answer is up: each
// answer arrives long before a deadline far away. One that dies while a process it started
// still holds its end of the exchange counts as dead too.
TEST_F(IsolatedDecodeTest, ADecoderThatDiesIsNoticedAtOnce) {
    using namespace std::chrono_literals;
    Bytes large = testing::readBytes(testing::writeFixture(folder, "png", "p.png"));
    large.resize(4 << 20, 0);  // more than the exchange holds: the sender waits on the decoder
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"crashes before it reads", "kill -SEGV $$"},
        {"ends before it reads", "exit 3"},
        {"dies having read part of the picture", "head -c 1000 >/dev/null; kill -KILL $$"},
        {"dies halfway through its answer",
         "cat >/dev/null; printf '\\000\\000\\000\\000\\002\\000\\000\\000\\002\\000\\000\\000abc'; kill -KILL $$"},
        {"dies and leaves a process holding the exchange", "sleep 40 & kill -KILL $$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage image;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(decodeIsolated(fakeDecoder("decoder.sh", c.script), large, {}, image, 30000), DecodeResult::Damaged);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_TRUE(image.empty());
    }
}

}  // namespace
}  // namespace stashfolio::media
