#pragma once
// The sixteen fonts that the views and the program's own dialogs draw with, and three small
// drawing helpers that go with them.
//
// Font numbers and roles:
//   0        the 14-pixel bold cell font
//   1 - 7    the card pane and card drawing (1 bold, 2 labels, 3 values, 4 and 6 bold one
//            point larger, 5 bold two points larger, 7 the bold header of the small dialogs)
//   8 - 12   the notes editor's zoom steps 75 %, 100 %, 150 %, 200 % and 300 %
//   13, 14   link values, underlined (normal, bold)
//   15       the 13-pixel underlined cell font
// Their sizes follow the desktop's standard text size (the application font), so the
// program's text grows and shrinks with the user's display settings.

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QFontMetrics;
class QPainter;

namespace stashfolio::options {

inline constexpr int kFontCount = 16;

// Weights in the font-weight scale where 400 is regular and 700 bold. SystemDefault leaves
// the weight to the desktop: it becomes the application font's weight.
enum class FontWeight : int { SystemDefault = 0, Normal = 400, Bold = 700 };

// What a font is made from.
//
// height is signed: a negative value is a character (em) height of -height pixels; a
// positive value is a cell height, the full line height of ascent plus descent, that the
// font must fit into; 0 means the desktop's default size.
struct FontDescriptor {
    int height = 0;
    FontWeight weight = FontWeight::SystemDefault;
    bool underline = false;
    QString face;

    friend bool operator==(const FontDescriptor&, const FontDescriptor&) = default;
};

// The sixteen descriptors for a base text height and a screen.
//   baseHeight  the desktop's standard text height as a signed height (normally negative,
//               see baseTextHeight); 0 when unknown, and the sizes derived from it are then
//               computed from 0 as they stand;
//   dpi         the screen's logical vertical dots per inch; a screen that reports none
//               (0 or less) counts as the standard 96;
//   face        the face name every font uses.
// Every division truncates toward zero.
std::array<FontDescriptor, kFontCount> describeFonts(int baseHeight, int dpi, const QString& face);

// The standard text height as a signed height: minus the font's pixel size. A font sized
// in points is converted with dpi (rounded to the nearest pixel); a font with no size at
// all gives 0.
int baseTextHeight(const QFont& applicationFont, int dpi);

// The largest pixel size, at least 1, at which font's line height (ascent plus descent, as
// QFontMetrics reports it) is not above cellHeight. Only the size of font is changed.
int pixelSizeForCellHeight(QFont font, int cellHeight);

// What the desktop tells the font set when it makes a font: the application font (its
// size, family and weight) and the primary screen's logical vertical DPI.
struct DesktopFontInfo {
    QFont applicationFont;
    int logicalDpiY = 96;
};
using DesktopFontProbe = std::function<DesktopFontInfo()>;

// Reads the running application's font and its primary screen.
DesktopFontInfo currentDesktopFontInfo();

// Makes each of the sixteen fonts on its first request and keeps it for the rest of the
// run; the same object is returned every time. One instance serves the whole program; it
// is neither copied nor moved, so the returned pointers stay valid for its lifetime.
class FontSet {
public:
    // A face name keeps at most this many UTF-16 units (cut at a character boundary). Real
    // face names are far shorter; a longer stored value cannot name one.
    static constexpr int kMaxFaceLength = 127;
    // The face used when neither the user nor the desktop names one.
    static constexpr const char* kFallbackFace = "Tahoma";

    // userFace is the user's chosen face (the MyFont setting) when it is stored; an empty
    // value names no face. Without one, the application font's family is used, and
    // "Tahoma" when that is empty too.
    explicit FontSet(std::optional<std::string> userFace);
    // As above, with the desktop's values taken from probe (tests give their own).
    FontSet(std::optional<std::string> userFace, DesktopFontProbe probe);

    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Font number (0 to 15), made on first request from the desktop's values of that
    // moment; nullptr for any other number. The caller never deletes it.
    const QFont* font(int number);

    const QString& faceName() const { return face_; }
    // True when the face came from the user's setting or the application font.
    bool faceKnown() const { return faceKnown_; }

private:
    QFont makeFont(int number) const;

    DesktopFontProbe probe_;
    QString face_;
    bool faceKnown_ = false;
    std::array<std::optional<QFont>, kFontCount> fonts_;
};

// ---- Drawing helpers ----

// A colour stored as 0x00BBGGRR (red in the low byte); the top byte is ignored.
QColor colorFromBgr(std::uint32_t bgr);
// The colour as it is stored, 0x00BBGGRR.
std::uint32_t bgrFromColor(const QColor& colour);

struct FittedText {
    QString text;
    int width = 0;  // in the metrics' pixels

    friend bool operator==(const FittedText&, const FittedText&) = default;
};

// Fits text into maxWidth. A text that fits is returned unchanged with its width.
// Otherwise it is cut character by character from the end (a character being what the
// user sees as one: a surrogate pair or a base with its combining marks is never split)
// until the cut text plus ".." fits, but at least one character is always kept; with
// ellipsis on ".." is appended and the width is the cut text's plus that of "..", with
// ellipsis off the cut text and its width are returned.
FittedText fitText(const QString& text, const QFontMetrics& metrics, int maxWidth, bool ellipsis);
FittedText fitText(const QString& text, const QFont& font, int maxWidth, bool ellipsis);

// Draws a straight line from (x1, y1) to (x2, y2) with a pen of that style, width and colour
// (0x00BBGGRR), leaving the painter's pen and hints as they were. Like a polyline, the line
// stops short of its end point: a line of width 1 (or 0) sets every pixel from (x1, y1) up
// to but not including (x2, y2), in either direction, and a line whose two points are the
// same draws nothing. A wider line has flat ends, so it does not reach past its end point.
// Lines are drawn without antialiasing.
void drawLine(QPainter& painter, Qt::PenStyle style, int width, std::uint32_t bgr, int x1, int y1,
              int x2, int y2);

// Fills the rectangle from (left, top) to (right, bottom) with both corners inside: 0, 0,
// 99, 49 fills 100 x 50 pixels. Nothing is filled when right < left or bottom < top.
void fillInclusiveRect(QPainter& painter, int left, int top, int right, int bottom,
                       std::uint32_t bgr);

}  // namespace stashfolio::options
