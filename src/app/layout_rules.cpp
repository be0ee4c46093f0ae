#include "app/layout_rules.h"

#include <algorithm>

namespace stashfolio::app {

using namespace layout;

namespace {

// A stored edge this far beyond the screen's top-left is taken as lost (a window may hang a
// little over the edge on purpose)...
constexpr int kLostBefore = -10;
// ...and comes back this far inside.
constexpr int kReturnedEdge = 10;
// An edge beyond the screen's right or bottom end comes back to leave this much showing.
constexpr int kShownBeforeEnd = 240;

// Below this a stored vertical splitter was never placed usefully; it then starts this far
// left of the window's right end.
constexpr int kMinStoredSplitterX = 50;
constexpr int kSplitterFromRight = 250;
// A horizontal splitter stored negative starts this far above the window's bottom.
constexpr int kSplitterFromBottom = 100;

// The status bar's two fixed parts at its right end.
constexpr int kLockPartWidth = 115;
constexpr int kCountsPartWidth = 160;

// The panes start this far below the toolbar.
constexpr int kGapBelowToolbar = 2;
// The right-hand panes start 2 pixels right of the vertical splitter's left edge, over its
// last pixel, and are W - X - 1 wide: they reach one pixel past the client's right end, a
// pixel nobody sees.
constexpr int kRightPaneOffset = 2;

// The card menu hangs this far below its button.
constexpr int kMenuGap = 2;

int correctEdge(int edge, int screenExtent) {
    if (edge < kLostBefore) return kReturnedEdge;
    if (edge > screenExtent) return screenExtent - kShownBeforeEnd;
    return edge;
}

bool dragsLeftEdge(SizingEdge edge) {
    return edge == SizingEdge::Left || edge == SizingEdge::TopLeft ||
           edge == SizingEdge::BottomLeft;
}

bool dragsBottomEdge(SizingEdge edge) {
    return edge == SizingEdge::Bottom || edge == SizingEdge::BottomLeft ||
           edge == SizingEdge::BottomRight;
}

// A window cannot be smaller than nothing.
Rect placed(int x, int y, int width, int height) {
    return {x, y, std::max(width, 0), std::max(height, 0)};
}

}  // namespace

Rect correctWindowPlacement(Rect saved, Size screen) {
    return {correctEdge(saved.x, screen.width), correctEdge(saved.y, screen.height),
            std::max(saved.width, kMinWindowWidth), std::max(saved.height, kMinWindowHeight)};
}

SplitterPositions initialSplitterPositions(Rect savedWindow, int savedVerticalX,
                                           int savedHorizontalY) {
    SplitterPositions positions{savedVerticalX, savedHorizontalY};
    if (savedVerticalX < kMinStoredSplitterX) {
        positions.verticalX = savedWindow.width - kSplitterFromRight;
    }
    if (savedHorizontalY < 0) positions.horizontalY = savedWindow.height - kSplitterFromBottom;
    return positions;
}

Rect holdMinimumSize(Rect proposed, SizingEdge edge) {
    Rect held = proposed;
    if (held.width < kMinWindowWidth) {
        if (dragsLeftEdge(edge)) held.x = proposed.right() - kMinWindowWidth;
        held.width = kMinWindowWidth;
    }
    if (held.height < kMinWindowHeight) {
        if (!dragsBottomEdge(edge)) held.y = proposed.bottom() - kMinWindowHeight;
        held.height = kMinWindowHeight;
    }
    return held;
}

int layoutSplitterX(int x, int clientWidth) {
    x = std::max(x, kMinTreeWidth);
    // The right side spans from the splitter's second pixel to the client's right end.
    const int rightWidth = clientWidth - x - 1;
    if (rightWidth < kMinRightWidth) return clientWidth - kMinRightWidth - 1;
    if (rightWidth > kMaxRightWidth) return clientWidth - kMaxRightWidth - 1;
    return x;
}

int layoutSplitterY(int y, int panesBottom) {
    return y > panesBottom ? panesBottom - kSplitterThickness : y;
}

StatusBarParts statusBarParts(int barWidth) {
    StatusBarParts parts;
    parts.rightEdges[0] = barWidth - kCountsPartWidth - kLockPartWidth;
    parts.rightEdges[1] = barWidth - kLockPartWidth;
    parts.rightEdges[2] = barWidth;
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        parts.widths[i] = std::max(parts.rightEdges[i] - left, 0);
        left = std::max(left, parts.rightEdges[i]);
    }
    return parts;
}

PaneLayout layOutPanes(const PaneLayoutInput& input) {
    const int w = input.client.width;
    PaneLayout out;
    out.panesTop = input.toolbarHeight + kGapBelowToolbar;
    out.panesBottom = input.client.height - input.statusBarHeight;
    out.toolbar = placed(0, 0, w, input.toolbarHeight);
    out.statusBar = placed(0, out.panesBottom, w, input.statusBarHeight);
    out.statusParts = statusBarParts(w);

    const int top = out.panesTop;
    const int bottom = out.panesBottom;
    const int x = layoutSplitterX(input.splitterX, w);
    const int y = layoutSplitterY(input.splitterY, bottom);
    const int rightX = x + kRightPaneOffset;
    const int rightWidth = w - x - 1;
    out.tree = placed(0, top, x, bottom - top);
    out.verticalSplitter = placed(x, top, kSplitterThickness, bottom - top);
    out.contents = placed(rightX, top, rightWidth, bottom - top);
    out.horizontalSplitter = placed(rightX, y, rightWidth, kSplitterThickness);
    out.cardPane = placed(rightX, top, rightWidth, y - top);
    out.notes = placed(rightX, y + kSplitterThickness, rightWidth,
                       bottom - (y + kSplitterThickness));
    return out;
}

int dragSplitterX(int x, int clientWidth) {
    if (x < clientWidth - kMaxRightWidth) x = clientWidth - kMaxRightWidth;
    if (x <= kMinTreeWidth) x = kMinTreeWidth;
    if (x >= clientWidth - kMinRightWidth) x = clientWidth - kMinRightWidth;
    return x;
}

Rect verticalDragBar(int x, int clientHeight) {
    return placed(x, 0, kDragBarThickness, clientHeight);
}

int dragSplitterY(int y, int panesBottom) {
    if (y <= kMinSplitterY) y = kMinSplitterY;
    if (y >= panesBottom - kSplitterThickness) y = panesBottom - kSplitterThickness;
    return y;
}

Rect horizontalDragBar(int y, int clientWidth) {
    return placed(0, y, clientWidth, kDragBarThickness);
}

Point cardMenuTopLeft(Rect button, int menuWidth) {
    return {button.right() - menuWidth, button.bottom() + kMenuGap};
}

}  // namespace stashfolio::app
