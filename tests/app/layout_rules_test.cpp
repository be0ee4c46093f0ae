/*
 * Checks the window and pane arithmetic against worked tables: the placement read at start-up, the
 * minimum size while the frame is dragged, the settling of panes and splitters, the limits of a
 * splitter drag, and the place of the card menu. The functions take plain numbers and structs, so
 * no window is made here. Settling and dragging have limits of their own that differ slightly, so
 * an expected value from one group cannot be carried over to the other.
 */
#include "app/layout_rules.h"

#include <gtest/gtest.h>

#include <ostream>

namespace stashfolio::app {

// Readable failures.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
// Both printers stand outside the unnamed namespace, so that GoogleTest can find them by
// argument-dependent lookup when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// ---- Placement at start-up ----

TEST(LayoutPlacement, CorrectsPositionsOffTheScreenAndTooSmallSizes) {
    const Size screen{1024, 768};
    struct Case {
        const char* name;
        Rect saved;
        Rect expected;
    } const cases[] = {
        {"Defaults", {100, 100, 480, 500}, {100, 100, 480, 500}},
        {"FarLeftReturns", {-15, 100, 480, 500}, {10, 100, 480, 500}},
        {"SlightlyOffLeftStays", {-10, 100, 480, 500}, {-10, 100, 480, 500}},
        {"JustPastTheLeftLimit", {-11, 100, 480, 500}, {10, 100, 480, 500}},
        {"BeyondTheRight", {5000, 100, 480, 500}, {784, 100, 480, 500}},
        {"AtTheRightEndStays", {1024, 100, 480, 500}, {1024, 100, 480, 500}},
        {"JustBeyondTheRight", {1025, 100, 480, 500}, {784, 100, 480, 500}},
        {"FarAboveReturns", {100, -15, 480, 500}, {100, 10, 480, 500}},
        {"SlightlyAboveStays", {100, -10, 480, 500}, {100, -10, 480, 500}},
        {"BelowTheBottom", {100, 800, 480, 500}, {100, 528, 480, 500}},
        {"AtTheBottomStays", {100, 768, 480, 500}, {100, 768, 480, 500}},
        {"TooNarrow", {100, 100, 300, 500}, {100, 100, 440, 500}},
        {"MinimumWidthStays", {100, 100, 440, 500}, {100, 100, 440, 500}},
        {"TooLow", {100, 100, 480, 200}, {100, 100, 480, 320}},
        {"MinimumHeightStays", {100, 100, 480, 320}, {100, 100, 480, 320}},
        {"Zeroed", {0, 0, 0, 0}, {0, 0, 440, 320}},
        {"EverythingWrong", {-500, 9999, -4, 1}, {10, 528, 440, 320}},
    };
    // The four values are corrected one by one. A position below -10 becomes 10, and one beyond
    // the screen edge becomes the screen size less 240: 1024 - 240 = 784 and 768 - 240 = 528. The
    // window's own width plays no part in that. Sizes are raised to at least 440 x 320.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(correctWindowPlacement(c.saved, screen), c.expected);
    }
}

TEST(LayoutPlacement, SplittersStartFromStoredPositions) {
    const Rect defaults{100, 100, 480, 500};
    struct Case {
        const char* name;
        Rect window;  // as stored, not corrected
        int verticalX;
        int horizontalY;
        SplitterPositions expected;
    } const cases[] = {
        {"Defaults", defaults, 230, 320, {230, 320}},
        {"VerticalTooFarLeft", defaults, 20, 320, {230, 320}},  // 480 - 250
        {"VerticalJustBelowFifty", defaults, 49, 320, {230, 320}},
        {"VerticalAtFiftyStays", defaults, 50, 320, {50, 320}},
        {"VerticalNegative", defaults, -7, 320, {230, 320}},
        {"HorizontalNegative", defaults, 230, -1, {230, 400}},  // 500 - 100
        {"HorizontalZeroStays", defaults, 230, 0, {230, 0}},
        {"UsesTheUncorrectedSize", {-50, 5000, 300, 200}, 10, -5, {50, 100}},
    };
    // A vertical position under 50 becomes the width less 250, a negative horizontal one the
    // height less 100. The last case gives 300 - 250 = 50 and 200 - 100 = 100; the corrected 440 x
    // 320 would give 190 and 220.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(initialSplitterPositions(c.window, c.verticalX, c.horizontalY), c.expected);
    }
}

// ---- Sizing the main window ----

TEST(LayoutSizing, TooSmallGivesWayAtTheDraggedEdge) {
    // 300 x 200 with its right edge at 400 and its bottom at 300: too narrow and too low.
    const Rect small{100, 100, 300, 200};
    struct Case {
        SizingEdge edge;
        Rect expected;
    } const cases[] = {
        {SizingEdge::Left, {-40, -20, 440, 320}},      {SizingEdge::Right, {100, -20, 440, 320}},
        {SizingEdge::Top, {100, -20, 440, 320}},       {SizingEdge::Bottom, {100, 100, 440, 320}},
        {SizingEdge::TopLeft, {-40, -20, 440, 320}},   {SizingEdge::TopRight, {100, -20, 440, 320}},
        {SizingEdge::BottomLeft, {-40, 100, 440, 320}},
        {SizingEdge::BottomRight, {100, 100, 440, 320}},
    };
    // The edge opposite the dragged one stays: with Left, x becomes 400 - 440 = -40. In height the
    // top moves to 300 - 320 = -20 unless a bottom edge or corner is dragged, so Left and Right
    // lift the top as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        EXPECT_EQ(holdMinimumSize(small, c.edge), c.expected);
    }
}

TEST(LayoutSizing, LargeEnoughIsLeftAlone) {
    for (SizingEdge edge : {SizingEdge::Left, SizingEdge::Top, SizingEdge::BottomRight}) {
        // The minimum itself counts as large enough, and a negative x is left as it is.
        EXPECT_EQ(holdMinimumSize({-5, 7, 440, 320}, edge), (Rect{-5, 7, 440, 320}));
        EXPECT_EQ(holdMinimumSize({0, 0, 1920, 1080}, edge), (Rect{0, 0, 1920, 1080}));
    }
}

TEST(LayoutSizing, OnlyTheTooSmallDirectionChanges) {
    // Here the width grows leftwards to -40 while y and height stay. In the next check the bottom
    // lies at 200, so the top goes to 200 - 320 = -120.
    EXPECT_EQ(holdMinimumSize({100, 100, 300, 400}, SizingEdge::TopLeft),
              (Rect{-40, 100, 440, 400}));
    EXPECT_EQ(holdMinimumSize({100, 100, 600, 100}, SizingEdge::TopLeft),
              (Rect{100, -120, 600, 320}));
}

// ---- Pane layout ----

TEST(LayoutSplitters, LayoutSettlesTheVerticalSplitter) {
    struct Case {
        const char* name;
        int clientWidth;
        int x;
        int expected;
    } const cases[] = {
        {"NarrowClientGoesBelowTheTreeMinimum", 440, 230, 199},
        {"WideClientCapsTheRightSide", 1200, 230, 559},
        {"RaisedToTheTreeMinimum", 800, 100, 200},
        {"FreePositionStays", 800, 300, 300},
        {"RightSideExactlyAtItsMinimum", 441, 200, 200},
        {"RightSideOnePixelShort", 440, 200, 199},
        {"RightSideExactlyAtItsMaximum", 841, 200, 200},
        {"RightSideOnePixelTooWide", 842, 200, 201},
        {"TooFarRight", 800, 700, 559},
        {"VeryNarrowClient", 300, 50, 59},
        {"Negative", 1200, -50, 559},
    };
    // The right side gets the client width less x less 1 and is held between 240 and 640. At 441
    // and x 200 it is exactly 240; at 440 the splitter gives way to 199, below the tree's minimum
    // of 200, because the right side has the last word. At 1200 the cap gives 1200 - 641 = 559.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layoutSplitterX(c.x, c.clientWidth), c.expected);
    }
}

TEST(LayoutSplitters, RightSideStaysWithinItsLimitsAtEveryWidth) {
    // 441 is 200 + 1 + 240, the narrowest client in which both minimums fit.
    for (int width = 441; width <= 2000; width += 7) {
        for (int x : {-100, 0, 199, 200, 230, 500, 1500, 5000}) {
            const PaneLayout layout = layOutPanes({{width, 600}, 26, 20, x, 320});
            SCOPED_TRACE(testing::Message() << "width " << width << " x " << x);
            EXPECT_GE(layout.contents.width, layout::kMinRightWidth);
            EXPECT_LE(layout.contents.width, layout::kMaxRightWidth);
            EXPECT_GE(layout.tree.width, layout::kMinTreeWidth);
        }
    }
}

TEST(LayoutSplitters, LayoutMovesTheHorizontalSplitterOnlyWhenBelowThePanes) {
    struct Case {
        const char* name;
        int y;
        int panesBottom;
        int expected;
    } const cases[] = {
        {"InsideStays", 320, 580, 320},
        {"JustAboveTheStatusBarStays", 577, 580, 577},
        {"AtThePanesBottomStays", 580, 580, 580},  // at it, not below it
        {"JustBelowMovesUp", 581, 580, 577},
        {"FarBelowMovesUp", 2000, 580, 577},
        {"NoLowerLimit", 10, 580, 10},
    };
    // Below the pane bottom, the splitter moves to that bottom less its own height: 580 - 3 = 577.
    // A stored 10 stays, although a drag would stop at 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layoutSplitterY(c.y, c.panesBottom), c.expected);
    }
}

TEST(LayoutStatusBar, FixedPartsAtTheRight) {
    struct Case {
        int width;
        StatusBarParts expected;
    } const cases[] = {
        {800, {{525, 685, 800}, {525, 160, 115}}},
        {424, {{149, 309, 424}, {149, 160, 115}}},
        {275, {{0, 160, 275}, {0, 160, 115}}},
        {200, {{-75, 85, 200}, {0, 85, 115}}},
        {0, {{-275, -115, 0}, {0, 0, 0}}},
    };
    // The expected value holds the right edges first, then the widths. The last two parts take 160
    // and 115, the first the rest. At 200 the first edge falls to -75, while the widths count what
    // lies right of 0: 0, 85 and 115.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(statusBarParts(c.width), c.expected);
    }
}

TEST(LayoutPanes, PlacesEveryChild) {
    // Pane top 26 + 2 = 28, pane bottom 600 - 20 = 580.
    const PaneLayout layout = layOutPanes({{800, 600}, 26, 20, 230, 320});
    EXPECT_EQ(layout.panesTop, 28);
    EXPECT_EQ(layout.panesBottom, 580);
    EXPECT_EQ(layout.toolbar, (Rect{0, 0, 800, 26}));
    EXPECT_EQ(layout.statusBar, (Rect{0, 580, 800, 20}));
    EXPECT_EQ(layout.statusParts, statusBarParts(800));
    EXPECT_EQ(layout.tree, (Rect{0, 28, 230, 552}));
    EXPECT_EQ(layout.verticalSplitter, (Rect{230, 28, 3, 552}));
    // The contents start on the last column of the 3-pixel splitter, at 230 + 2, and are 800 - 230
    // - 1 wide, so they end one pixel past the client.
    EXPECT_EQ(layout.contents, (Rect{232, 28, 569, 552}));
    EXPECT_EQ(layout.horizontalSplitter, (Rect{232, 320, 569, 3}));
    EXPECT_EQ(layout.cardPane, (Rect{232, 28, 569, 292}));
    EXPECT_EQ(layout.notes, (Rect{232, 323, 569, 257}));
}

TEST(LayoutPanes, SmallestWindowKeepsTheRightSideAndLiftsTheSplitter) {
    // The splitter settles at 440 - 241; the horizontal splitter stored at 400 lies below the
    // pane bottom of 300 and moves to 297, leaving the notes no height.
    const PaneLayout layout = layOutPanes({{440, 320}, 26, 20, 230, 400});
    EXPECT_EQ(layout.tree, (Rect{0, 28, 199, 272}));
    EXPECT_EQ(layout.verticalSplitter, (Rect{199, 28, 3, 272}));
    EXPECT_EQ(layout.contents, (Rect{201, 28, 240, 272}));
    EXPECT_EQ(layout.horizontalSplitter, (Rect{201, 297, 240, 3}));
    EXPECT_EQ(layout.cardPane, (Rect{201, 28, 240, 269}));
    EXPECT_EQ(layout.notes, (Rect{201, 300, 240, 0}));
}

TEST(LayoutPanes, NoPaneGetsANegativeSize) {
    // With 26 and 20 taken by the bars, a height of 30 puts the pane bottom at 10, above the pane
    // top at 28, so plain subtraction would go negative. Widths under 241 do the same to the
    // splitter position.
    for (const Size client : {Size{0, 0}, Size{100, 30}, Size{240, 45}, Size{300, 50}}) {
        for (int y : {-50, 0, 40, 49, 500}) {
            const PaneLayout layout = layOutPanes({client, 26, 20, 230, y});
            SCOPED_TRACE(testing::Message() << client.width << " x " << client.height << " y " << y);
            for (const Rect& r : {layout.toolbar, layout.statusBar, layout.tree,
                                  layout.verticalSplitter, layout.contents,
                                  layout.horizontalSplitter, layout.cardPane, layout.notes}) {
                EXPECT_GE(r.width, 0) << r;
                EXPECT_GE(r.height, 0) << r;
            }
        }
    }
}

// ---- Dragging the splitters ----

TEST(LayoutDrag, VerticalSplitterLimits) {
    struct Case {
        const char* name;
        int clientWidth;
        int x;
        int expected;
    } const cases[] = {
        {"RightSideAtMost640", 1200, 100, 560},
        {"JustPastTheMaximum", 1200, 559, 560},
        {"FreePosition", 1200, 700, 700},
        {"JustLeftOfTheRightMinimum", 1200, 959, 959},
        {"AtTheRightMinimum", 1200, 960, 960},
        {"PastTheRightMinimum", 1200, 1100, 960},
        {"TreeMinimum", 800, 150, 200},
        {"AtTheTreeMinimum", 800, 200, 200},
        {"JustRightOfTheTreeMinimum", 800, 201, 201},
        {"NarrowRightSideWins", 400, 100, 160},
        {"NarrowFromTheRight", 400, 300, 160},
    };
    // A drag measures without the extra pixel of the layout: at 1200 the range is 1200 - 640 = 560
    // to 1200 - 240 = 960. At 400 the right side's minimum wins with 400 - 240 = 160, though the
    // tree wants 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dragSplitterX(c.x, c.clientWidth), c.expected);
    }
}

TEST(LayoutDrag, HorizontalSplitterLimits) {
    struct Case {
        const char* name;
        int y;
        int panesBottom;
        int expected;
    } const cases[] = {
        {"TooHigh", 10, 580, 50},
        {"AtTheTopLimit", 50, 580, 50},
        {"JustBelowTheTopLimit", 51, 580, 51},
        {"FreePosition", 300, 580, 300},
        {"JustAboveTheBottomLimit", 576, 580, 576},
        {"StopsThreeAboveTheStatusBar", 577, 580, 577},
        {"DraggedToTheBottom", 2000, 580, 577},
        {"ShortClientBottomWins", 45, 40, 37},
    };
    // The bottom limit wins over the top limit of 50: with the panes ending at 40, the result is
    // 40 - 3 = 37.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dragSplitterY(c.y, c.panesBottom), c.expected);
    }
}

TEST(LayoutDrag, DragBarsSpanTheClient) {
    // The drag bars start at 0 and span the whole client height or width, not just the panes.
    EXPECT_EQ(verticalDragBar(300, 600), (Rect{300, 0, 5, 600}));
    EXPECT_EQ(horizontalDragBar(250, 800), (Rect{0, 250, 800, 5}));
}

// ---- The card menu ----

TEST(LayoutCardMenu, HangsRightAlignedBelowTheButton) {
    // The right edges meet, 500 + 23 - 150 = 373, and the menu starts two pixels below the button,
    // 2 + 22 + 2 = 26. A button near the left edge gives a negative x, which is kept.
    EXPECT_EQ(cardMenuTopLeft({500, 2, 23, 22}, 150), (Point{373, 26}));
    EXPECT_EQ(cardMenuTopLeft({40, 0, 23, 22}, 150), (Point{-87, 24}));
}

}  // namespace
}  // namespace stashfolio::app
