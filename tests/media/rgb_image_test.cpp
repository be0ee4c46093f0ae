#include "media/rgb_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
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

    Bytes fixture(const std::string& writer, const std::string& extension,
                  const std::string& options = "-type TrueColor") {
        const std::string path = testing::writeFixture(folder, writer, "picture." + extension, options);
        EXPECT_FALSE(path.empty()) << "ImageMagick could not write " << writer;
        return testing::readBytes(path);
    }
};

TEST_F(RgbImageTest, DecodesEachShownFormatToItsSizeTopRowFirstInRgb) {
    const ImageType types[] = {ImageType::Jpeg, ImageType::Png, ImageType::Bmp, ImageType::Pcx,
                               ImageType::Tiff, ImageType::Tga, ImageType::Psd};
    for (std::size_t i = 0; i < std::size(testing::kShownFormats); ++i) {
        const auto& format = testing::kShownFormats[i];
        SCOPED_TRACE(format.name);
        const Bytes bytes = fixture(format.writer, format.extension, format.options);
        EXPECT_EQ(imageTypeOf(bytes), types[i]);
        RgbImage image;
        ASSERT_EQ(image.loadFromMemory(bytes), DecodeResult::Decoded);
        ASSERT_EQ(image.width(), kFixtureWidth);
        ASSERT_EQ(image.height(), kFixtureHeight);
        ASSERT_EQ(image.pixels().size(), std::size_t{kFixtureWidth * kFixtureHeight * 3});
        expectNear(pixelAt(image, 0, 0), {0, 0, 255});
        expectNear(pixelAt(image, 0, kFixtureHeight - 1), {0, 255, 0});
        expectNear(pixelAt(image, kFixtureWidth - 1, kFixtureHeight - 1), {255, 0, 0});
    }
}

// ImageMagick writes BMP with the V5 info header; the V4 header is its first 108 bytes.
Bytes withV4Header(Bytes v5) {
    constexpr std::size_t kV4 = 14 + 108, kCut = 124 - 108;
    v5.erase(v5.begin() + kV4, v5.begin() + kV4 + kCut);
    const auto shrink = [&](std::size_t at) {
        std::uint32_t value = v5[at] | v5[at + 1] << 8 | v5[at + 2] << 16 | std::uint32_t{v5[at + 3]} << 24;
        value -= kCut;
        for (int i = 0; i < 4; ++i) v5[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    shrink(2);
    shrink(10);
    v5[14] = 108;
    return v5;
}

TEST_F(RgbImageTest, DecodesTheLayoutsThatWritersProduceTodayTheRightWayUp) {
    const struct {
        const char* name;
        const char* writer;
        const char* extension;
        const char* options;
        bool v4 = false;
    } cases[] = {
        // A true bottom-left TGA, the usual kind, starts with the bottom row.
        {"TGA from the bottom left", "tga", "tga", "-type TrueColor -flip -orient BottomLeft"},
        {"TGA from the top left", "tga", "tga", "-type TrueColor -orient TopLeft"},
        {"TGA from the top right", "tga", "tga", "-type TrueColor -flop -orient TopRight"},
        {"TGA from the bottom right", "tga", "tga", "-type TrueColor -flip -flop -orient BottomRight"},
        {"TGA run-length encoded", "tga", "tga", "-type TrueColor -flip -compress RLE"},
        {"TGA with alpha", "tga", "tga", "-type TrueColorAlpha -flip"},
        {"TGA colour-mapped", "tga", "tga", "-type Palette -flip"},
        {"TGA colour-mapped, encoded", "tga", "tga", "-type Palette -flip -compress RLE"},
        {"BMP V3, 24 bits", "bmp3", "bmp", "-type TrueColor"},
        {"BMP V3, paletted", "bmp3", "bmp", "-type Palette"},
        {"BMP V4, 24 bits", "bmp", "bmp", "-type TrueColor", true},
        {"BMP V4, 32 bits", "bmp", "bmp", "-type TrueColorAlpha", true},
        {"BMP V5, 24 bits", "bmp", "bmp", "-type TrueColor"},
        {"BMP V5, 32 bits", "bmp", "bmp", "-type TrueColorAlpha"},
        {"BMP V5, paletted", "bmp", "bmp", "-type Palette"},
        {"PCX, 3 planes", "pcx", "pcx", "-type TrueColor"},
        {"PCX, 4 planes", "pcx", "pcx", "-type TrueColorAlpha"},
        {"PCX, paletted", "pcx", "pcx", "-type Palette"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testing::writeFixture(folder, c.writer, std::string("p.") + c.extension, c.options);
        ASSERT_FALSE(path.empty());
        const Bytes written = testing::readBytes(path);
        const Bytes bytes = c.v4 ? withV4Header(written) : written;
        RgbImage image;
        ASSERT_EQ(image.loadFromMemory(bytes), DecodeResult::Decoded);
        ASSERT_EQ(image.width(), kFixtureWidth);
        ASSERT_EQ(image.height(), kFixtureHeight);
        expectNear(pixelAt(image, 0, 0), {0, 0, 255});
        expectNear(pixelAt(image, 0, kFixtureHeight - 1), {0, 255, 0});
        expectNear(pixelAt(image, kFixtureWidth - 1, 0), {255, 0, 0});
    }
}

TEST_F(RgbImageTest, ACutOrOversizedNewerBmpOrPlanarPcxGivesNoPixels) {
    for (const auto& [writer, options] : {std::pair{"bmp", "-type TrueColorAlpha"},
                                          std::pair{"pcx", "-type TrueColor"},
                                          std::pair{"pcx", "-type TrueColorAlpha"}}) {
        SCOPED_TRACE(std::string(writer) + " " + options);
        const Bytes whole = testing::readBytes(testing::writeFixture(folder, writer, std::string("c.") + writer, options));
        ASSERT_FALSE(whole.empty());
        RgbImage image;
        // The decoding library fills a BMP cut in its pixels; a cut header must still fail.
        const std::size_t needed = std::string(writer) == "bmp" ? whole[10] + (whole[11] << 8) : whole.size();
        for (std::size_t length = 0; length < needed; ++length) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_NE(image.loadFromMemory(cut), DecodeResult::Decoded) << length;
            EXPECT_TRUE(image.empty()) << length;
        }
        EXPECT_EQ(image.loadFromMemory(whole, {.maxSide = kFixtureWidth - 1}), DecodeResult::TooLarge);
        EXPECT_EQ(image.loadFromMemory(whole, {.maxPixels = kFixtureWidth * kFixtureHeight - 1}),
                  DecodeResult::TooLarge);
        EXPECT_EQ(image.loadFromMemory(whole, {.maxPixels = kFixtureWidth * kFixtureHeight}), DecodeResult::Decoded);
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
