/*
 * Decodes pictures in the test's own process and checks size, channel order, limits and the
 * handling of bad input. ImageMagick writes the fixtures, whose blue left and red right halves
 * make the expected pixels known in advance. Whatever the reason for a failed load, the image must
 * end up empty, even if it held a picture before.
 */
#include "media/rgb_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "picture_fixtures.h"

namespace stashfolio::media {
namespace {

using testing::kFixtureHeight;
using testing::kFixtureWidth;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const RgbImage& image, int x, int y) {
    // Rows are rowBytes apart and a pixel takes three bytes. In a 16 x 8 picture with rows of 48
    // bytes, pixel (15, 7) starts at 7 * 48 + 15 * 3 = 381, the last three of 384 bytes.
    // Coordinates are not checked.
    const std::uint8_t* p = image.pixels().data() + y * image.rowBytes() + x * 3;
    return {p[0], p[1], p[2]};
}

// JPEG is lossy: a colour is right when each channel is near it.
void expectNear(Rgb got, Rgb want) {
    EXPECT_NEAR(got.r, want.r, 40);
    EXPECT_NEAR(got.g, want.g, 40);
    EXPECT_NEAR(got.b, want.b, 40);
}

class RgbImageTest : public ::testing::Test {
protected:
    testing::TempFolder folder;

    Bytes fixture(const std::string& writer, const std::string& extension) {
        const std::string path = testing::writeFixture(folder, writer, "picture." + extension);
        // The test goes on after this failure with no bytes, and the decode that follows then
        // fails as well.
        EXPECT_FALSE(path.empty()) << "ImageMagick could not write " << writer;
        return testing::readBytes(path);
    }
};

TEST_F(RgbImageTest, DecodesEachShownFormatToItsSizeTopRowFirstInRgb) {
    // Paired by index with kShownFormats, so both lists need the same order and length; a format
    // added there needs its type added here.
    const ImageType types[] = {ImageType::Jpeg, ImageType::Png, ImageType::Bmp, ImageType::Pcx,
                               ImageType::Tiff, ImageType::Tga, ImageType::Psd};
    for (std::size_t i = 0; i < std::size(testing::kShownFormats); ++i) {
        const auto& format = testing::kShownFormats[i];
        SCOPED_TRACE(format.name);
        const Bytes bytes = fixture(format.writer, format.extension);
        EXPECT_EQ(imageTypeOf(bytes), types[i]);
        RgbImage image;
        ASSERT_EQ(image.loadFromMemory(bytes), DecodeResult::Decoded);
        ASSERT_EQ(image.width(), kFixtureWidth);
        ASSERT_EQ(image.height(), kFixtureHeight);
        ASSERT_EQ(image.pixels().size(), std::size_t{kFixtureWidth * kFixtureHeight * 3});
        // Swapped red and blue channels, or a mirrored picture, would show red in this corner.
        expectNear(pixelAt(image, 0, 0), {0, 0, 255});
        expectNear(pixelAt(image, kFixtureWidth - 1, kFixtureHeight - 1), {255, 0, 0});
    }
}

TEST_F(RgbImageTest, DecodesNothingItCannotShowOrThatIsBeyondItsLimits) {
    const Bytes png = fixture("png", "png");
    Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes scrambled = png;
    // The first 40 bytes stay as they are. They cover the PNG signature (8 bytes) and the header
    // chunk (25), so the data is still recognised as a PNG and fails only later, as Damaged and
    // not as NotDecodable.
    for (std::size_t i = 40; i < scrambled.size(); ++i) scrambled[i] ^= 0x5a;
    const struct {
        const char* name;
        Bytes bytes;
        // Each limit used below is one less than the fixture needs, for example a side of 15 for a
        // width of 16, and the others keep their defaults, so a single limit causes each refusal.
        DecodeLimits limits;
        DecodeResult result;
    } cases[] = {
        {"a GIF", fixture("gif", "gif"), {}, DecodeResult::NotDecodable},
        {"no bytes", {}, {}, DecodeResult::NotDecodable},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, {}, DecodeResult::NotDecodable},
        {"a truncated PNG", truncated, {}, DecodeResult::Damaged},
        {"a scrambled PNG", scrambled, {}, DecodeResult::Damaged},
        {"more bytes than allowed", png, {.maxBytes = png.size() - 1}, DecodeResult::TooLarge},
        {"wider than allowed", png, {.maxSide = kFixtureWidth - 1}, DecodeResult::TooLarge},
        {"more pixels than allowed", png, {.maxPixels = kFixtureWidth * kFixtureHeight - 1}, DecodeResult::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage image;
        // A good picture is loaded first; without it the check for an empty image would prove
        // nothing.
        ASSERT_EQ(image.loadFromMemory(png), DecodeResult::Decoded);
        EXPECT_EQ(image.loadFromMemory(c.bytes, c.limits), c.result);
        EXPECT_TRUE(image.empty());  // and what it held before is gone
        EXPECT_EQ(image.width(), 0u);
    }
}

TEST_F(RgbImageTest, RefusesAHeaderThatClaimsAHugePictureBeforeDecodingIt) {
    // A BMP header of 100000 x 100000 pixels and nearly no pixel data.
    Bytes bmp = fixture("bmp3", "bmp");
    // The height field ends at byte 25, so the writes below need at least 26 bytes.
    ASSERT_GE(bmp.size(), 26u);
    const std::uint32_t side = 100000;
    for (int i = 0; i < 4; ++i) {
        // BMP keeps the width at offset 18 and the height at 22, both little-endian: 100000 is
        // 0x186A0 and is stored as A0 86 01 00.
        bmp[18 + i] = static_cast<std::uint8_t>(side >> (8 * i));
        bmp[22 + i] = static_cast<std::uint8_t>(side >> (8 * i));
    }
    RgbImage image;
    // At three bytes a pixel the picture would need 30 billion bytes, so the refusal has to come
    // from the header alone.
    EXPECT_EQ(image.loadFromMemory(bmp), DecodeResult::TooLarge);
}

}  // namespace
}  // namespace stashfolio::media
