#pragma once
// The numbers behind the main window's placement and pane layout, as pure functions over
// plain integers, so the windows only apply what these compute.
//
// Coordinates are pixels. Rect is {x, y, width, height}, as a window is placed; its right
// edge x + width and its bottom edge y + height lie just outside it. Positions of the main
// window are screen coordinates; everything inside it is in its client coordinates, with the
// client area's top-left corner at (0, 0).

namespace stashfolio::app {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

namespace layout {
// The main window is never made or sized smaller than this (outer size).
inline constexpr int kMinWindowWidth = 440;
inline constexpr int kMinWindowHeight = 320;
// Both splitters are this thick.
inline constexpr int kSplitterThickness = 3;
// The band drawn while a splitter is dragged.
inline constexpr int kDragBarThickness = 5;
// The wallet tree keeps at least this width.
inline constexpr int kMinTreeWidth = 200;
// The right side (contents view or card pane) stays between these widths.
inline constexpr int kMinRightWidth = 240;
inline constexpr int kMaxRightWidth = 640;
// The card pane keeps at least this much when its splitter is dragged up.
inline constexpr int kMinSplitterY = 50;
}  // namespace layout

// ---- Placement at start-up ----

// The stored window rectangle corrected so that the window can be seen and used: a left edge
// far off the screen's left (below -10) comes back to 10, one beyond its right side to
// 240 pixels before the right end; the same for the top edge with the screen height; the
// size is raised to the minimum window size. screen is the screen's width and height.
Rect correctWindowPlacement(Rect saved, Size screen);

struct SplitterPositions {
    int verticalX = 0;    // left edge of the splitter between tree and right side
    int horizontalY = 0;  // top edge of the splitter between card pane and notes
    friend bool operator==(const SplitterPositions&, const SplitterPositions&) = default;
};

// Where the splitters start, from the stored positions and the stored window rectangle as
// stored (not corrected). A vertical splitter stored left of 50 (never placed, or unusable)
// starts 250 pixels left of the window's right end; a negative horizontal splitter starts
// 100 pixels above the window's bottom. The first layout then applies its limits.
SplitterPositions initialSplitterPositions(Rect savedWindow, int savedVerticalX,
                                           int savedHorizontalY);

// ---- Sizing the main window ----

// The border or corner that the user drags.
enum class SizingEdge { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The proposed outer rectangle held at the minimum window size. The edge that moves is the
// one being dragged: a too narrow rectangle gives way at its left edge when a left border or
// corner is dragged and at its right edge otherwise; a too low one at its bottom edge when
// a bottom border or corner is dragged and at its top edge otherwise.
Rect holdMinimumSize(Rect proposed, SizingEdge edge);

// ---- Pane layout ----

// The vertical splitter's left edge as the layout settles it in a client of clientWidth:
// the tree keeps 200 pixels, the right side keeps 240 and gets no more than 640. In a
// window too narrow for both minimums the right side wins.
int layoutSplitterX(int x, int clientWidth);

// The horizontal splitter's top edge as the layout settles it: when the window has shrunk
// so that it lies below the panes' bottom, it moves up to sit just above the status bar.
int layoutSplitterY(int y, int panesBottom);

// The status bar's three parts: command help, the contents view's counts, the lock state.
// The last two keep fixed widths of 160 and 115 pixels at the right; the help takes the
// rest.
struct StatusBarParts {
    int rightEdges[3] = {};  // each part's right edge; the last is the bar's right end
    int widths[3] = {};      // each part's width; never negative
    friend bool operator==(const StatusBarParts&, const StatusBarParts&) = default;
};
StatusBarParts statusBarParts(int barWidth);

struct PaneLayoutInput {
    Size client;              // the main window's client area
    int toolbarHeight = 0;    // the toolbar's own height
    int statusBarHeight = 0;  // the status bar's own height
    int splitterX = 0;        // the vertical splitter's current left edge
    int splitterY = 0;        // the horizontal splitter's current top edge
};

// Where every child of the main window goes. Both right-hand arrangements (the contents
// view alone, or the card pane over the notes) are placed; which one shows is decided
// elsewhere. A pane squeezed out of a tiny window gets a size of 0, never a negative one.
struct PaneLayout {
    int panesTop = 0;     // two pixels below the toolbar
    int panesBottom = 0;  // the status bar's top
    Rect toolbar;
    Rect statusBar;
    StatusBarParts statusParts;
    Rect tree;
    Rect verticalSplitter;
    Rect contents;
    Rect horizontalSplitter;
    Rect cardPane;
    Rect notes;
    friend bool operator==(const PaneLayout&, const PaneLayout&) = default;
};
PaneLayout layOutPanes(const PaneLayoutInput& input);

// ---- Dragging the splitters ----

// The vertical splitter's position while dragged to x in a client of clientWidth: no
// further left than clientWidth - 640, then no further left than 200 (the tree's minimum),
// then no further right than clientWidth - 240, the last winning in a narrow window.
int dragSplitterX(int x, int clientWidth);
// The band drawn for it: 5 pixels wide over the client's full height.
Rect verticalDragBar(int x, int clientHeight);

// The horizontal splitter's position while dragged to y: at least 50 below the client's
// top, and at most 3 pixels above the panes' bottom, so it stays clear of the status bar.
int dragSplitterY(int y, int panesBottom);
// The band drawn for it: 5 pixels high across the client's full width.
Rect horizontalDragBar(int y, int clientWidth);

// ---- The card menu of the toolbar ----

// The top-left corner of the card menu, a menuWidth wide pop-up that drops from the
// toolbar's card button: its right edge on the button's right edge, 2 pixels below it.
// button is in the same (screen) coordinates as the result.
Point cardMenuTopLeft(Rect button, int menuWidth);

}  // namespace stashfolio::app
