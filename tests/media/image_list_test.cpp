/*
 * Checks how an ImageList cuts horizontal strips into images of one fixed size and appends them to
 * those it already has. The strips are painted in code with a different red for each image, so a
 * colour read back tells which image landed at which index. Partial images, bad indexes, unusable
 * strips and strips that are too low are covered as edge cases.
 */
#include "media/image_list.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace stashfolio::media {
namespace {

// A strip of count images of the given size, image i filled with colour i * 20 (red).
QImage stripOf(int count, QSize size, QImage::Format format = QImage::Format_ARGB32) {
    // A new QImage of a given size starts with undefined pixels; the loops below set each one.
    QImage strip(size.width() * count, size.height(), format);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) strip.setPixelColor(i * size.width() + x, y, QColor(i * 20, 0, 0));
        }
    }
    return strip;
}

QColor colourAt(const QPixmap& image, int x, int y) { return image.toImage().pixelColor(x, y); }

TEST(ImageList, CutsStripsIntoWholeImagesInStripOrder) {
    ImageList list(QSize(16, 16));
    list.appendStrip(stripOf(3, QSize(16, 16)));
    // The source is 32 pixels wide, and copy fills the 9 columns beyond it with transparency. The
    // strip is thus 41 wide: two whole images, and a rest that is dropped.
    list.appendStrip(stripOf(2, QSize(16, 16)).copy(0, 0, 16 * 2 + 9, 16));  // a partial third image
    ASSERT_EQ(list.count(), 5);
    const int expectedRed[] = {0, 20, 40, 0, 20};
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.image(i).size(), QSize(16, 16)) << i;
        // The bottom right corner is tested because a cut that is off by a pixel would show there.
        EXPECT_EQ(colourAt(list.image(i), 15, 15).red(), expectedRed[i]) << i;
    }
}

TEST(ImageList, AnIndexOutsideTheListGivesANullImage) {
    ImageList list(QSize(16, 16));
    list.appendStrip(stripOf(2, QSize(16, 16)));
    EXPECT_TRUE(list.image(-1).isNull());
    EXPECT_TRUE(list.image(2).isNull());
    EXPECT_FALSE(list.image(1).isNull());
}

TEST(ImageList, ANullOrNarrowStripAddsNothing) {
    ImageList list(QSize(32, 32));
    list.appendStrip(QImage());
    list.appendStrip(stripOf(1, QSize(31, 32)));
    EXPECT_EQ(list.count(), 0);
}

TEST(ImageList, AStripLowerThanTheImagesLeavesTheRestTransparent) {
    ImageList list(QSize(17, 17));
    list.appendStrip(stripOf(2, QSize(17, 10)));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.image(1).size(), QSize(17, 17));
    EXPECT_EQ(colourAt(list.image(1), 5, 9).alpha(), 255);
    // The strip fills rows 0 to 9, so row 10 is the first without a source.
    EXPECT_EQ(colourAt(list.image(1), 5, 10).alpha(), 0);
}

}  // namespace
}  // namespace stashfolio::media
