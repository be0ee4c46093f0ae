#include "media/card_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture_fixtures.h"

namespace stashfolio::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG of the size: green, with a white top-left pixel to find it by.
Bytes pngOf(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::green);
    image.setPixelColor(0, 0, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

class CardPictureTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    CardPicture picture;

    std::string writeFile(const std::string& name, const Bytes& content) {
        const std::string path = folder.file(name);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return path;
    }
};

TEST(PictureFormatCode, FollowsTheExtensionIgnoringCase) {
    // The code comes from what follows the last dot: archive.tar.png gives 4. An unknown or empty
    // extension gives 0 whatever the current code was, but a name without a dot keeps it, as
    // no-extension with 4 does.
    const struct {
        const char* name;
        std::uint16_t current;
        std::uint16_t code;
    } cases[] = {
        {"photo.JpEg", 0, 3}, {"photo.jpg", 0, 3}, {"scan.BMP", 0, 1}, {"logo.png", 0, 4},
        {"moving.gif", 0, 2}, {"scan.tif", 3, 0}, {"archive.tar.png", 0, 4}, {"photo.", 4, 0},
        {"no-extension", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pictureFormatCode(c.name, c.current), c.code);
    }
}

TEST(PictureOffset, PlacesThePictureInItsCellAndPinsALargerOneToTheTopLeft) {
    // Placements 1 to 9 go row by row through a 3 by 3 grid. For the 100 x 50 picture in 301 x
    // 201, placement 5 gives (301 - 100) / 2 = 100 and (201 - 50) / 2 = 75, rounded down. In 80 x
    // 300 the picture is too wide, so x is 0, while placement 9 still gives y = 300 - 50 = 250:
    // each axis is handled alone.
    const struct {
        int placement;
        QSize area;
        QPoint offset;
    } cases[] = {
        {1, {300, 200}, {0, 0}},    {2, {300, 200}, {100, 0}},  {3, {300, 200}, {200, 0}},
        {4, {300, 200}, {0, 75}},   {5, {300, 200}, {100, 75}}, {6, {300, 200}, {200, 75}},
        {7, {300, 200}, {0, 150}},  {9, {300, 200}, {200, 150}}, {5, {80, 40}, {0, 0}},
        {9, {80, 300}, {0, 250}},   {5, {301, 201}, {100, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        EXPECT_EQ(pictureOffset(c.placement, {100, 50}, c.area), c.offset);
    }
}

TEST_F(CardPictureTest, LoadFromFileKeepsOnlyPicturesThatCanBeShownAndSaysWhyItRefusedOne) {
    using Result = CardPicture::FileResult;
    const auto gif = testing::writeFixture(folder, "gif", "moving.gif");
    const auto tif = testing::writeFixture(folder, "tif", "scan.tif");
    const auto jpeg = testing::writeFixture(folder, "jpg", "Photo.JPEG");
    const auto png = testing::writeFixture(folder, "png", "kept.png");
    Bytes cut = testing::readBytes(png);
    cut.resize(cut.size() / 2);
    const struct {
        const char* name;
        std::string path;
        Result result;
        std::uint16_t code;
    } cases[] = {
        {"a JPEG", jpeg, Result::Loaded, 3},
        {"a TIFF, code 0 yet shown", tif, Result::Loaded, 0},
        {"a GIF, code 2 but not shown", gif, Result::NotShown, 4},
        {"random bytes", writeFile("noise.png", {0x13, 0x99, 0x42, 0x07, 0x00, 0xfe}), Result::NotShown, 4},
        {"a cut PNG", writeFile("cut.png", cut), Result::Damaged, 4},
        {"an empty file", writeFile("empty.png", {}), Result::Empty, 4},
        {"no such file", folder.file("missing.png"), Result::Unreadable, 4},
        {"a folder", folder.path().string(), Result::Unreadable, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(picture.loadFromFile(png), Result::Loaded);
        picture.setPlacement(7);
        EXPECT_EQ(picture.loadFromFile(c.path), c.result);
        EXPECT_TRUE(picture.loaded());
        EXPECT_TRUE(picture.hasPicture());
        EXPECT_EQ(picture.formatCode(), c.code);
        EXPECT_EQ(picture.pictureSize(), QSize(testing::kFixtureWidth, testing::kFixtureHeight));
        const bool replaced = c.result == Result::Loaded;
        EXPECT_EQ(picture.data().size(), testing::readBytes(replaced ? c.path : png).size());
        EXPECT_EQ(picture.fileName(), replaced ? std::filesystem::path(c.path).filename().string() : "kept.png");
    }
    CardPicture small({.maxBytes = testing::readBytes(png).size() - 1});
    EXPECT_EQ(small.loadFromFile(png), Result::TooLarge);
    EXPECT_FALSE(small.loaded());
}

TEST_F(CardPictureTest, BytesFromTheWalletStayLoadedUnchangedAlsoWhenTheyCannotBeShown) {
    Bytes damaged = pngOf({20, 10});
    damaged.resize(damaged.size() / 2);
    ASSERT_TRUE(picture.loadFromMemory(9, 4, "damaged.png", damaged));
    EXPECT_TRUE(picture.loaded());
    EXPECT_FALSE(picture.hasPicture());
    EXPECT_EQ(Bytes(picture.data().begin(), picture.data().end()), damaged);
    EXPECT_EQ(picture.placement(), 9);
    EXPECT_EQ(picture.formatCode(), 4);
    EXPECT_EQ(picture.fileName(), "damaged.png");
    EXPECT_TRUE(picture.surface(9, {100, 100}, true, Qt::red).isNull());

    // Empty bytes are the exception: they are refused, and the damaged picture loaded before is
    // gone as well.
    EXPECT_FALSE(picture.loadFromMemory(1, 4, "none.png", {}));
    EXPECT_FALSE(picture.loaded());
}

// A TGA header found by fuzzing, on which the decoding library crashes. The crash ends only
// the decoder process: the card keeps its bytes and shows no picture, and a file of them is
// refused.
TEST_F(CardPictureTest, APictureThatCrashesTheDecoderLeavesTheBytesAndShowsNothing) {
    const Bytes hostile{0x40, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x09, 0x00, 0x05, 0x00, 0x08, 0x15, 0x00, 0x08, 0x7e};
    ASSERT_TRUE(picture.loadFromMemory(1, 0, "hostile.tga", hostile));
    EXPECT_TRUE(picture.loaded());
    EXPECT_FALSE(picture.hasPicture());
    EXPECT_EQ(Bytes(picture.data().begin(), picture.data().end()), hostile);
    picture.reset();
    EXPECT_EQ(picture.loadFromFile(writeFile("hostile.tga", hostile)), CardPicture::FileResult::Damaged);
    EXPECT_FALSE(picture.loaded());
}

TEST_F(CardPictureTest, NoLoadLeavesAnythingInTheTemporaryFolder) {
    testing::TempFolder temporary;
    const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(temporary.path().string()));
    for (const auto& format : testing::kShownFormats) {
        const std::string path =
            testing::writeFixture(folder, format.writer, std::string("p.") + format.extension, format.options);
        picture.reset();
        EXPECT_EQ(picture.loadFromFile(path), CardPicture::FileResult::Loaded) << format.name;
        EXPECT_TRUE(picture.loadFromMemory(1, 0, "p", testing::readBytes(path))) << format.name;
        EXPECT_FALSE(picture.surface(5, {40, 40}, true, Qt::black).isNull());
    }
    if (hadPrevious) {
        qputenv("TMPDIR", previous);
    } else {
        qunsetenv("TMPDIR");
    }
    EXPECT_TRUE(QDir(QString::fromStdString(temporary.path().string())).isEmpty());
}

TEST_F(CardPictureTest, SurfacesPlaceThePictureOnTheColourOrTileIt) {
    ASSERT_TRUE(picture.loadFromMemory(9, 4, "p.png", pngOf({100, 50})));
    const QImage composed = picture.surface(9, {300, 200}, true, Qt::blue).toImage();
    ASSERT_EQ(composed.size(), QSize(300, 200));
    // Placement 9 puts the picture at (300 - 100, 200 - 50) = (200, 150), where its white pixel
    // must be; one step further is picture, one step back is background.
    EXPECT_EQ(composed.pixelColor(200, 150), QColor(Qt::white));
    EXPECT_EQ(composed.pixelColor(201, 151), QColor(Qt::green));
    EXPECT_EQ(composed.pixelColor(199, 149), QColor(Qt::blue));

    // Not composed, the picture comes in its own size, without area or colour.
    const QImage plain = picture.surface(9, {300, 200}, false, Qt::blue).toImage();
    EXPECT_EQ(plain.size(), QSize(100, 50));

    for (const bool composedRequest : {true, false}) {
        SCOPED_TRACE(composedRequest);
        const QImage tiled = picture.surface(kTiled, {250, 120}, composedRequest, Qt::blue).toImage();
        ASSERT_EQ(tiled.size(), QSize(250, 120));
        // Tiles repeat every 100 columns and 50 rows, so these points are top-left corners of
        // tiles. The area cuts the last ones: (249, 119) is pixel (49, 19) of its tile.
        for (const QPoint at : {QPoint(0, 0), QPoint(100, 0), QPoint(200, 100)}) {
            EXPECT_EQ(tiled.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
        }
        EXPECT_EQ(tiled.pixelColor(249, 119), QColor(Qt::green));
    }
    for (const int outside : {0, 11, -1}) EXPECT_TRUE(picture.surface(outside, {10, 10}, true, Qt::red).isNull());
}

TEST_F(CardPictureTest, ASurfaceIsBuiltAgainOnlyWhenItsKeyChanges) {
    ASSERT_TRUE(picture.loadFromMemory(5, 4, "p.png", pngOf({100, 50})));
    // cacheKey changes with the contents, so an equal key means that the same pixmap was returned.
    const qint64 composed = picture.surface(5, {300, 200}, true, Qt::blue).cacheKey();
    EXPECT_EQ(picture.surface(5, {300, 200}, true, Qt::blue).cacheKey(), composed);
    EXPECT_NE(picture.surface(5, {301, 200}, true, Qt::blue).cacheKey(), composed);
    // At placement 5 the offset is (100, 75), so pixel (0, 0) is background and shows whether the
    // new colour was used.
    EXPECT_NE(picture.surface(5, {301, 200}, true, Qt::red).toImage().pixelColor(0, 0), QColor(Qt::blue));

    const qint64 plain = picture.surface(5, {300, 200}, false, Qt::blue).cacheKey();
    // Uncomposed, area and colour do not belong to the key, but the placement does.
    EXPECT_EQ(picture.surface(5, {20, 20}, false, Qt::red).cacheKey(), plain);
    EXPECT_NE(picture.surface(6, {20, 20}, false, Qt::red).cacheKey(), plain);

    const qint64 tiled = picture.surface(kTiled, {90, 90}, true, Qt::blue).cacheKey();
    EXPECT_EQ(picture.surface(kTiled, {90, 90}, false, Qt::red).cacheKey(), tiled);

    picture.reset();
    // Repeats the last request exactly, so a surface left over from before reset would show here.
    EXPECT_TRUE(picture.surface(kTiled, {90, 90}, false, Qt::red).isNull());
}

// Going back to a card shown just before takes its decoded picture again; the picture decoded
// belongs to the bytes, never to the card before.
TEST_F(CardPictureTest, BytesShownRecentlyAreNotDecodedAgain) {
    // The sizes differ, so a picture taken from the wrong bytes would show in pictureSize.
    const Bytes wide = pngOf({100, 50});
    const Bytes tall = pngOf({50, 100});
    ASSERT_TRUE(picture.loadFromMemory(5, 4, "wide.png", wide));
    const qint64 wideImage = picture.picture().cacheKey();
    ASSERT_TRUE(picture.loadFromMemory(5, 4, "tall.png", tall));
    EXPECT_EQ(picture.pictureSize(), QSize(50, 100));
    ASSERT_TRUE(picture.loadFromMemory(5, 4, "wide.png", wide));
    EXPECT_EQ(picture.picture().cacheKey(), wideImage);
    EXPECT_EQ(picture.pictureSize(), QSize(100, 50));

    // After this even the bytes loaded at the moment are decoded again, and give a new key.
    picture.forgetRecent();
    ASSERT_TRUE(picture.loadFromMemory(5, 4, "wide.png", wide));
    EXPECT_NE(picture.picture().cacheKey(), wideImage);
    EXPECT_EQ(picture.pictureSize(), QSize(100, 50));
}

}  // namespace
}  // namespace stashfolio::media
