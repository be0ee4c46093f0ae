#include "options/font_set.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace stashfolio::options {
namespace {

// Screens that report no resolution are taken at the desktop's standard one.
constexpr int kStandardDpi = 96;
constexpr int kPointsPerInch = 72;

const QString kEllipsis = QStringLiteral("..");

// How a font's height is found.
enum class SizeRule {
    Cell,            // amount is a fixed cell height in pixels
    Base,            // the standard text height itself
    LargerByPoints,  // amount points more than the standard size
    Zoom,            // amount percent of the standard size (the notes editor's zoom steps)
};

struct FontRule {
    SizeRule size;
    int amount;
    FontWeight weight;
    bool underline;
};

constexpr std::array<FontRule, kFontCount> kFontRules{{
    {SizeRule::Cell, 14, FontWeight::Bold, false},             // 0
    {SizeRule::Base, 0, FontWeight::Bold, false},              // 1 bold values
    {SizeRule::Base, 0, FontWeight::Normal, false},            // 2 labels
    {SizeRule::Base, 0, FontWeight::Normal, false},            // 3 values, field editor
    {SizeRule::LargerByPoints, 1, FontWeight::Bold, false},    // 4 card name, header rows
    {SizeRule::LargerByPoints, 2, FontWeight::Bold, false},    // 5 field list in edit mode
    {SizeRule::LargerByPoints, 1, FontWeight::Bold, false},    // 6 field list in view mode
    {SizeRule::Base, 0, FontWeight::Bold, false},              // 7 dialog headers, bold labels
    {SizeRule::Zoom, 75, FontWeight::SystemDefault, false},    // 8 notes at 75 %
    {SizeRule::Base, 0, FontWeight::SystemDefault, false},     // 9 notes at 100 %
    {SizeRule::Zoom, 150, FontWeight::SystemDefault, false},   // 10 notes at 150 %
    {SizeRule::Zoom, 200, FontWeight::SystemDefault, false},   // 11 notes at 200 %
    {SizeRule::Zoom, 300, FontWeight::SystemDefault, false},   // 12 notes at 300 %
    {SizeRule::Base, 0, FontWeight::Normal, true},             // 13 link values
    {SizeRule::Base, 0, FontWeight::Bold, true},               // 14 bold link values
    {SizeRule::Cell, 13, FontWeight::Normal, true},            // 15
}};

// The signed height of one rule. points is the standard size in whole points, truncated,
// and every division below truncates toward zero as integer division does.
int heightFor(const FontRule& rule, int baseHeight, std::int64_t dpi, std::int64_t points) {
    switch (rule.size) {
    case SizeRule::Cell:
        return rule.amount;
    case SizeRule::Base:
        return baseHeight;
    case SizeRule::LargerByPoints:
        return static_cast<int>(-(dpi * (points + rule.amount) / kPointsPerInch));
    case SizeRule::Zoom:
        // Percent and points per inch in one divisor keeps the product exact until the end.
        return static_cast<int>(-(dpi * points * rule.amount) / (kPointsPerInch * 100));
    }
    return baseHeight;
}

// Cut positions after each user-visible character of text, in order; the last is the
// text's length. Empty for an empty text.
std::vector<qsizetype> characterEnds(const QString& text) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary()) {
        ends.push_back(pos);
    }
    return ends;
}

// text cut to at most maxUnits UTF-16 units, never inside a character.
QString cutAtCharacter(const QString& text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(maxUnits);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(finder.position(), 0));
}

QFont::Weight qtWeight(FontWeight weight, const QFont& applicationFont) {
    if (weight == FontWeight::SystemDefault) return applicationFont.weight();
    // Qt's weights are on the same 100-900 scale.
    return static_cast<QFont::Weight>(static_cast<int>(weight));
}

}  // namespace

std::array<FontDescriptor, kFontCount> describeFonts(int baseHeight, int dpi, const QString& face) {
    const std::int64_t d = dpi > 0 ? dpi : kStandardDpi;
    const std::int64_t points = -static_cast<std::int64_t>(baseHeight) * kPointsPerInch / d;
    std::array<FontDescriptor, kFontCount> fonts;
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        const FontRule& rule = kFontRules[n];
        fonts[n] = {heightFor(rule, baseHeight, d, points), rule.weight, rule.underline, face};
    }
    return fonts;
}

int baseTextHeight(const QFont& applicationFont, int dpi) {
    if (applicationFont.pixelSize() > 0) return -applicationFont.pixelSize();
    const double points = applicationFont.pointSizeF();
    if (points <= 0) return 0;
    const int d = dpi > 0 ? dpi : kStandardDpi;
    return -static_cast<int>(std::lround(points * d / kPointsPerInch));
}

int pixelSizeForCellHeight(QFont font, int cellHeight) {
    int pixels = std::max(cellHeight, 1);
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight) break;
    }
    return pixels;
}

DesktopFontInfo currentDesktopFontInfo() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY()))
                                      : kStandardDpi;
    return {QGuiApplication::font(), dpi};
}

FontSet::FontSet(std::optional<std::string> userFace)
    : FontSet(std::move(userFace), currentDesktopFontInfo) {}

FontSet::FontSet(std::optional<std::string> userFace, DesktopFontProbe probe)
    : probe_(probe ? std::move(probe) : DesktopFontProbe(currentDesktopFontInfo)) {
    if (userFace.has_value() && !userFace->empty()) {
        face_ = cutAtCharacter(QString::fromStdString(*userFace), kMaxFaceLength);
        faceKnown_ = true;
        return;
    }
    const QString family = probe_().applicationFont.family();
    if (!family.isEmpty()) {
        face_ = cutAtCharacter(family, kMaxFaceLength);
        faceKnown_ = true;
        return;
    }
    face_ = QString::fromLatin1(kFallbackFace);
}

const QFont* FontSet::font(int number) {
    if (number < 0 || number >= kFontCount) return nullptr;
    auto& slot = fonts_[static_cast<std::size_t>(number)];
    if (!slot.has_value()) slot = makeFont(number);
    return &*slot;
}

// The desktop is asked at the moment a font is first needed, so a font made later follows
// a change of the display settings made during the run; fonts already made stay as they are.
QFont FontSet::makeFont(int number) const {
    const DesktopFontInfo desktop = probe_();
    const int baseHeight = baseTextHeight(desktop.applicationFont, desktop.logicalDpiY);
    const FontDescriptor descriptor = describeFonts(baseHeight, desktop.logicalDpiY,
                                                    face_)[static_cast<std::size_t>(number)];
    QFont font(descriptor.face);
    if (descriptor.height < 0) {
        font.setPixelSize(-descriptor.height);
    } else if (descriptor.height > 0) {
        font.setPixelSize(pixelSizeForCellHeight(font, descriptor.height));
    }
    // A height of 0 (no known standard size) leaves the size to Qt's default for the face.
    font.setWeight(qtWeight(descriptor.weight, desktop.applicationFont));
    font.setItalic(false);
    font.setUnderline(descriptor.underline);
    return font;
}

// ---- Drawing helpers ----

QColor colorFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t bgrFromColor(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | static_cast<std::uint32_t>(colour.green()) << 8 |
           static_cast<std::uint32_t>(colour.blue()) << 16;
}

FittedText fitText(const QString& text, const QFontMetrics& metrics, int maxWidth, bool ellipsis) {
    const int fullWidth = metrics.horizontalAdvance(text);
    if (fullWidth <= maxWidth) return {text, fullWidth};

    const int ellipsisWidth = ellipsis ? metrics.horizontalAdvance(kEllipsis) : 0;
    const std::vector<qsizetype> ends = characterEnds(text);
    QString cut = text;
    int width = fullWidth;
    // Keep k characters, k from one less than all down to 1; the first character always stays.
    for (int k = static_cast<int>(ends.size()) - 1; k >= 1; --k) {
        cut = text.left(ends[static_cast<std::size_t>(k - 1)]);
        width = metrics.horizontalAdvance(cut);
        if (width + ellipsisWidth <= maxWidth) break;
    }
    if (!ellipsis) return {cut, width};
    return {cut + kEllipsis, width + ellipsisWidth};
}

FittedText fitText(const QString& text, const QFont& font, int maxWidth, bool ellipsis) {
    return fitText(text, QFontMetrics(font), maxWidth, ellipsis);
}

void drawLine(QPainter& painter, Qt::PenStyle style, int width, std::uint32_t bgr, int x1, int y1,
              int x2, int y2) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colorFromBgr(bgr));
    pen.setStyle(style);
    if (width <= 1) {
        // Qt sets both end pixels of a square-capped thin line (a flat cap drops whichever end
        // comes last in its own drawing order, not necessarily ours), so the line is drawn
        // whole and its end pixel is clipped away. A line from a point to itself thereby
        // draws nothing.
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);
        const QRect pixels(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QPoint(std::max(x1, x2), std::max(y1, y2)));
        painter.setClipRegion(QRegion(pixels).subtracted(QRegion(x2, y2, 1, 1)), Qt::IntersectClip);
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::FlatCap);
    }
    painter.setPen(pen);
    painter.drawLine(x1, y1, x2, y2);
    painter.restore();
}

void fillInclusiveRect(QPainter& painter, int left, int top, int right, int bottom,
                       std::uint32_t bgr) {
    if (right < left || bottom < top) return;
    // A QRect made from two corners includes both, which is exactly the rectangle grown by
    // one pixel to the right and to the bottom.
    painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colorFromBgr(bgr));
}

}  // namespace stashfolio::options
