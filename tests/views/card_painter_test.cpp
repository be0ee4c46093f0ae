#include "views/card_painter.h"

#include <gtest/gtest.h>

namespace stashfolio::views {
namespace {

// A client 200 pixels wide, rows 300 pixels high in all, the row's top on screen at 1000.
TEST(PictureSliceTest, EachPlacementPutsThePictureWhereItBelongs) {
    constexpr int kWidth = 200;
    constexpr int kRows = 300;
    constexpr int kTop = 1000;
    const struct {
        int placement;
        QSize picture;
        int rowInCanvas;
        int rowHeight;
        std::optional<PictureSlice> slice;
    } cases[] = {
        {1, {100, 50}, 0, 20, PictureSlice{0, 100, 0, kTop, 20}},
        {1, {100, 50}, 40, 20, PictureSlice{0, 100, 40, kTop, 10}},  // the picture ends inside the row
        {1, {100, 50}, 60, 20, std::nullopt},                          // below the picture
        {2, {100, 50}, 0, 20, PictureSlice{50, 100, 0, kTop, 20}},
        {3, {100, 50}, 0, 20, PictureSlice{100, 100, 0, kTop, 20}},
        {3, {300, 50}, 0, 20, PictureSlice{0, 200, 0, kTop, 20}},  // wider than the client
        {5, {100, 50}, 120, 20, PictureSlice{50, 100, 0, kTop + 5, 15}},
        {4, {100, 400}, 290, 20, PictureSlice{0, 100, 290, kTop, 10}},  // taller than the rows
        {9, {100, 50}, 280, 30, PictureSlice{100, 100, 30, kTop, 20}},
        {7, {100, 50}, 200, 20, std::nullopt},
        {10, {16, 16}, 100, 20, PictureSlice{0, 200, 100, kTop, 20}},  // tiled over the client and the rows
        {0, {100, 50}, 0, 20, std::nullopt},
        {11, {100, 50}, 0, 20, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "placement " << c.placement << " row " << c.rowInCanvas);
        EXPECT_EQ(pictureSliceForRow(c.placement, kWidth, kRows, c.picture, c.rowInCanvas, c.rowHeight, kTop),
                  c.slice);
    }
}

TEST(SeparatorLineTest, LiesInTheMiddleOfItsRow) {
    EXPECT_EQ(separatorLineY(0, 19), 9);    // a row of 20 pixels
    EXPECT_EQ(separatorLineY(100, 120), 110);  // 21 pixels
}

}  // namespace
}  // namespace stashfolio::views
