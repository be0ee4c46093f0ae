/*
 * Checks the fonts of the program, the cutting of text to a given width and the drawing helpers.
 * Descriptors are pure numbers and are compared with tables worked out by hand; the font set is
 * then checked against those descriptors, with a fake desktop that supplies application font and
 * dpi. Text widths are measured in the test's own font, so no case depends on which fonts are
 * installed. Lines and rectangles are painted into small images and read back pixel by pixel.
 */
#include "options/font_set.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <climits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace stashfolio::options {
namespace {

using Heights = std::array<int, kFontCount>;

// Table cases print as their names in failure messages.
template <typename Case>
    requires requires(const Case& c) { c.name; }
// The constraint limits this to types with a name member, such as the case structs here.
// GoogleTest uses it to print a parameter, which would otherwise appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

// ---- Descriptors ----

struct HeightCase {
    // Heights have two meanings by sign: a negative one is the pixel size of the characters, a
    // positive one the height of the whole line. Only fonts 0 and 15 use the second kind, and they
    // ignore base height and dpi.
    const char* name;
    int baseHeight;
    int dpi;
    Heights heights;  // worked out by hand from the points P = -base * 72 / dpi
};

// Fonts: 0 cell, 1-3 base, 4 and 6 one point up, 5 two points up, 7 base, 8 75 %, 9 base,
// 10-12 150/200/300 %, 13-14 base, 15 cell.
const HeightCase kHeightCases[] = {
    // P = 792 / 96 = 8; 4: 96*9/72 = 12; 5: 960/72 = 13.3; 8: 57600/7200 = 8; 10: 16;
    // 11: 153600/7200 = 21.3; 12: 32.
    {"Standard96", -11, 96, {14, -11, -11, -11, -12, -13, -12, -11, -8, -11, -16, -21, -32, -11, -11, 13}},
    // P = 1080 / 120 = 9; 4: 1200/72 = 16.7; 5: 1320/72 = 18.3; 8: 81000/7200 = 11.25;
    // 10: 22.5; 11: 30; 12: 45.
    {"Dpi120", -15, 120, {14, -15, -15, -15, -16, -18, -16, -15, -11, -15, -22, -30, -45, -15, -15, 13}},
    // P = 1152 / 144 = 8; 4: 18; 5: 20; 8: 12; 10: 24; 11: 32; 12: 48.
    {"Dpi144", -16, 144, {14, -16, -16, -16, -18, -20, -18, -16, -12, -16, -24, -32, -48, -16, -16, 13}},
    // P = 1224 / 144 = 8.5, truncated to 8: the derived sizes equal those of height -16.
    {"PointsTruncated", -17, 144, {14, -17, -17, -17, -18, -20, -18, -17, -12, -17, -24, -32, -48, -17, -17, 13}},
    // P = 936 / 96 = 9.75 -> 9; 4: 960/72 = 13.3; 5: 1056/72 = 14.7; 8: 9; 10: 18; 11: 24;
    // 12: 36.
    {"LargerText96", -13, 96, {14, -13, -13, -13, -13, -14, -13, -13, -9, -13, -18, -24, -36, -13, -13, 13}},
    // No standard size known: P = 0; 4: 96/72 = 1.3; 5: 192/72 = 2.7; the zoom steps are 0.
    {"NoBaseHeight", 0, 96, {14, 0, 0, 0, -1, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 13}},
    // A screen without a resolution counts as 96 dpi.
    {"NoDpi", -11, 0, {14, -11, -11, -11, -12, -13, -12, -11, -8, -11, -16, -21, -32, -11, -11, 13}},
};

class FontHeights : public ::testing::TestWithParam<HeightCase> {};

// Each derived size is cut towards zero and not rounded: with base -13 at 96 dpi, font 5 works out
// at 14.7 and must be -14.
TEST_P(FontHeights, FollowBaseHeightAndDpi) {
    const HeightCase& c = GetParam();
    const auto fonts = describeFonts(c.baseHeight, c.dpi, QStringLiteral("Face"));
    for (int n = 0; n < kFontCount; ++n) {
        EXPECT_EQ(fonts[static_cast<std::size_t>(n)].height, c.heights[static_cast<std::size_t>(n)])
            << "font " << n;
    }
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(FontSet, FontHeights, ::testing::ValuesIn(kHeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontDescriptors, WeightsUnderlinesAndFace) {
    using W = FontWeight;
    constexpr W B = W::Bold, N = W::Normal, D = W::SystemDefault;
    // Listed by font number: 0, 1, 4 to 7 and 14 are bold, 2, 3, 13 and 15 normal, and 8 to 12
    // leave the weight to the system.
    const std::array<W, kFontCount> weights{B, B, N, N, B, B, B, B, D, D, D, D, D, N, B, N};
    const std::set<int> underlined{13, 14, 15};

    const auto fonts = describeFonts(-11, 96, QStringLiteral("Georgia"));
    for (int n = 0; n < kFontCount; ++n) {
        const FontDescriptor& font = fonts[static_cast<std::size_t>(n)];
        EXPECT_EQ(font.weight, weights[static_cast<std::size_t>(n)]) << "font " << n;
        EXPECT_EQ(font.underline, underlined.count(n) == 1) << "font " << n;
        EXPECT_EQ(font.face, QStringLiteral("Georgia")) << "font " << n;
    }
}

struct BaseHeightCase {
    const char* name;
    int pixelSize;   // 0: the font is sized in points
    double points;
    int dpi;
    int expected;
};

// Points become pixels as points * dpi / 72, so 9 points at 120 dpi give 15 and 7.5 points at 96
// dpi give 10. Unlike the derived sizes above, the result is rounded to the nearest pixel. A size
// already in pixels is taken as it is, whatever the dpi.
const BaseHeightCase kBaseHeightCases[] = {
    {"PixelSized", 11, 0, 96, -11},
    {"PixelSizeIgnoresDpi", 11, 0, 144, -11},
    {"NinePointsAt96", 0, 9, 96, -12},
    {"NinePointsAt120", 0, 9, 120, -15},
    {"TenPointsRoundsDown", 0, 10, 96, -13},     // 13.33 px
    {"EightPointsRoundsUp", 0, 8, 96, -11},      // 10.67 px
    {"FractionalPoints", 0, 7.5, 96, -10},
    {"NoDpiCountsAs96", 0, 9, 0, -12},
};

class BaseHeight : public ::testing::TestWithParam<BaseHeightCase> {};

TEST_P(BaseHeight, IsMinusThePixelSize) {
    const BaseHeightCase& c = GetParam();
    QFont font;
    // A QFont holds either a pixel size or a point size; setting one drops the other. So only the
    // one that the case gives may be set.
    if (c.pixelSize > 0) {
        font.setPixelSize(c.pixelSize);
    } else {
        font.setPointSizeF(c.points);
    }
    EXPECT_EQ(baseTextHeight(font, c.dpi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FontSet, BaseHeight, ::testing::ValuesIn(kBaseHeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two checks together pin the result: the line at the size given fits the cell, and the line one
// pixel larger does not. Very small cells are left to the next test, as the size stops at one
// pixel there whether or not the line fits.
TEST(CellHeight, LargestPixelSizeWhoseLineFits) {
    const QFont font = QGuiApplication::font();
    for (int cell = 6; cell <= 40; ++cell) {
        const int pixels = pixelSizeForCellHeight(font, cell);
        QFont fitted(font);
        fitted.setPixelSize(pixels);
        EXPECT_LE(QFontMetrics(fitted).height(), cell) << "cell " << cell;
        QFont larger(font);
        larger.setPixelSize(pixels + 1);
        EXPECT_GT(QFontMetrics(larger).height(), cell) << "cell " << cell;
    }
}

TEST(CellHeight, NeverBelowOnePixel) {
    EXPECT_EQ(pixelSizeForCellHeight(QGuiApplication::font(), 1), 1);
    EXPECT_EQ(pixelSizeForCellHeight(QGuiApplication::font(), 0), 1);
}

// ---- The font set ----

// A desktop whose values the test sets; the probe reads them when a font is made.
struct FakeDesktop {
    QFont applicationFont;
    int dpi = 96;

    FakeDesktop() {
        applicationFont.setFamily(QStringLiteral("DejaVu Sans"));
        applicationFont.setPixelSize(11);
        // Medium differs from both Normal and Bold, so a font that keeps the system's weight can
        // be told from one whose weight was set.
        applicationFont.setWeight(QFont::Medium);
    }
    // The function returned holds a pointer to this object and reads its values at each call. The
    // desktop must outlive the font set, and a change to it shows only in fonts made afterwards.
    DesktopFontProbe probe() {
        return [this] { return DesktopFontInfo{applicationFont, dpi}; };
    }
};

class FontSetTest : public ::testing::Test {
protected:
    FakeDesktop desktop_;
};

TEST_F(FontSetTest, MakesEachFontFromItsDescriptor) {
    FontSet set(std::nullopt, desktop_.probe());
    const auto descriptors = describeFonts(-11, 96, QStringLiteral("DejaVu Sans"));
    for (int n = 0; n < kFontCount; ++n) {
        SCOPED_TRACE(testing::Message() << "font " << n);
        const QFont* font = set.font(n);
        ASSERT_NE(font, nullptr);
        const FontDescriptor& d = descriptors[static_cast<std::size_t>(n)];
        if (d.height < 0) {
            EXPECT_EQ(font->pixelSize(), -d.height);
        } else {
            // Only fonts 0 and 15 come here. The expected size is worked out from the finished
            // font, so that its own face and weight are the ones measured.
            EXPECT_EQ(font->pixelSize(), pixelSizeForCellHeight(*font, d.height));
            EXPECT_LE(QFontMetrics(*font).height(), d.height);
        }
        // SystemDefault maps to Medium, the weight that the fake desktop gives its application
        // font.
        const QFont::Weight expectedWeight = d.weight == FontWeight::Bold     ? QFont::Bold
                                             : d.weight == FontWeight::Normal ? QFont::Normal
                                                                              : QFont::Medium;
        EXPECT_EQ(font->weight(), expectedWeight);
        EXPECT_EQ(font->underline(), d.underline);
        EXPECT_FALSE(font->italic());
        EXPECT_FALSE(font->strikeOut());
        EXPECT_EQ(font->family(), QStringLiteral("DejaVu Sans"));
    }
}

TEST_F(FontSetTest, PointSizedApplicationFontUsesTheScreenDpi) {
    // Font 2 has the base size, 15. Font 5 is two points up: 120 * 11 / 72 = 18.3, cut to 18. Font
    // 12 is 300 % of 15, which is 45.
    desktop_.applicationFont.setPointSize(9);  // 15 px at 120 dpi, so P = 9
    desktop_.dpi = 120;
    FontSet set(std::nullopt, desktop_.probe());
    EXPECT_EQ(set.font(2)->pixelSize(), 15);
    EXPECT_EQ(set.font(5)->pixelSize(), 18);
    EXPECT_EQ(set.font(12)->pixelSize(), 45);
}

// The pointers themselves are compared: a second request must return the stored font and not an
// equal copy, so a caller can keep the pointer while the set lives.
TEST_F(FontSetTest, ReturnsTheSameFontEveryTime) {
    FontSet set(std::nullopt, desktop_.probe());
    const QFont* first = set.font(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set.font(3), first);
    EXPECT_NE(set.font(2), first);
}

TEST_F(FontSetTest, MakesAFontOnlyOnItsFirstRequest) {
    FontSet set(std::nullopt, desktop_.probe());
    EXPECT_EQ(set.font(4)->pixelSize(), 12);  // 96 dpi
    desktop_.dpi = 144;                       // the display settings change during the run
    EXPECT_EQ(set.font(4)->pixelSize(), 12);  // kept as made
    EXPECT_EQ(set.font(5)->pixelSize(), 14);  // made now: P = 792 / 144 = 5, 144 * 7 / 72
                                              // (13 at 96 dpi)
}

TEST_F(FontSetTest, NumbersOutsideTheSetGiveNone) {
    FontSet set(std::nullopt, desktop_.probe());
    // Valid numbers are 0 to 15. -1 and 16 lie just outside, and the two extremes would show
    // arithmetic that overflows before the range is checked.
    for (int number : {-1, 16, 17, INT_MIN, INT_MAX}) {
        EXPECT_EQ(set.font(number), nullptr) << number;
    }
    EXPECT_NE(set.font(0), nullptr);
    EXPECT_NE(set.font(15), nullptr);
}

// An absent user face and an empty one are separate inputs with the same outcome: the
// application's family is used. expectedKnown is false only when neither names a face and the
// built-in fallback steps in.
struct FaceCase {
    const char* name;
    std::optional<std::string> userFace;
    QString applicationFamily;
    QString expectedFace;
    bool expectedKnown;
};

// Must stay above the tables that use it: objects like these are initialized in the order they are
// written.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units

// A face is cut to 127 UTF-16 units without splitting a character. After 126 letters the two-unit
// character would end at 128, so it is dropped whole and 126 units remain. After 125 letters it
// ends exactly at 127 and stays.
const FaceCase kFaceCases[] = {
    {"UserFaceWins", std::string("Georgia"), "DejaVu Sans", "Georgia", true},
    {"UserFaceIsUtf8", std::string("Schrift \xC3\x84"), "DejaVu Sans",
     QString::fromUtf8("Schrift \xC3\x84"), true},
    {"ApplicationFamilyWithoutSetting", std::nullopt, "DejaVu Sans", "DejaVu Sans", true},
    {"EmptySettingNamesNoFace", std::string(), "DejaVu Sans", "DejaVu Sans", true},
    {"FallbackWhenNothingNamesAFace", std::nullopt, "", "Tahoma", false},
    {"LongSettingIsCut", std::string(200, 'a'), "DejaVu Sans", QString(127, 'a'), true},
    {"CutKeepsACharacterWhole", std::string(126, 'a') + "\xF0\x9F\x98\x80" + "bc", "DejaVu Sans",
     QString(126, 'a'), true},
    {"CharacterEndingAtTheLimitStays", std::string(125, 'a') + "\xF0\x9F\x98\x80" + "bc",
     "DejaVu Sans", QString(125, 'a') + kEmoji, true},
};

class FontSetFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontSetFace, ComesFromSettingThenApplicationThenFallback) {
    const FaceCase& c = GetParam();
    FakeDesktop desktop;
    desktop.applicationFont.setFamilies({c.applicationFamily});
    FontSet set(c.userFace, desktop.probe());
    EXPECT_EQ(set.faceName(), c.expectedFace);
    EXPECT_EQ(set.faceKnown(), c.expectedKnown);
    // The face must reach the fonts made and not only the name the set reports.
    EXPECT_EQ(set.font(2)->family(), c.expectedFace);
}

INSTANTIATE_TEST_SUITE_P(FontSet, FontSetFace, ::testing::ValuesIn(kFaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontSetDesktop, RunningApplicationGivesItsFontAndScreen) {
    const DesktopFontInfo info = currentDesktopFontInfo();
    EXPECT_EQ(info.applicationFont, QGuiApplication::font());
    EXPECT_GT(info.logicalDpiY, 0);
    // With no probe given, the set reads the real desktop.
    FontSet set(std::nullopt);
    EXPECT_EQ(set.faceName(), QGuiApplication::font().family());
    ASSERT_NE(set.font(9), nullptr);
    // Font 9 has the plain base size. Base heights are negative, so the sign is turned to compare
    // with a pixel size.
    EXPECT_EQ(set.font(9)->pixelSize(),
              -baseTextHeight(QGuiApplication::font(), info.logicalDpiY));
}

// ---- Fit text ----

class FitTextTest : public ::testing::Test {
protected:
    FitTextTest() : metrics_(makeFont()) {}

    // Static, so that the constructor can use it to build metrics_, and so that the overload test
    // measures with an equal font.
    static QFont makeFont() {
        QFont font = QGuiApplication::font();
        font.setPixelSize(12);
        return font;
    }
    int advance(const QString& text) const { return metrics_.horizontalAdvance(text); }

    QFontMetrics metrics_;
};

// The room for a case is the sum of the widths of roomForTexts plus roomAdjust. With {"ab", ".."}
// and 0 the text "ab.." just fits; with -1 it is one pixel short. This keeps the cases independent
// of the actual letter widths.
struct FitCase {
    const char* name;
    QString text;
    // The room, from the widths of pieces of text in the test's font.
    std::vector<QString> roomForTexts;
    int roomAdjust;
    bool ellipsis;
    QString kept;     // the text that remains before any ".."
    bool shortened;
};

const QString kDots = QStringLiteral("..");

// At least one whole character is kept even if it does not fit: "abc" in a room of 1 becomes
// "a..", wider than the room. Surrogate pairs and a letter with its combining mark count as one
// character, so they stay or go together. A single "W" that is too wide counts as shortened and
// gets the dots, though nothing was cut.
const FitCase kFitCases[] = {
    {"FitsExactly", "Password", {"Password"}, 0, true, "Password", false},
    {"FitsWithRoomToSpare", "Password", {"Password"}, 50, true, "Password", false},
    {"EmptyText", "", {}, 0, true, "", false},
    {"EightLettersKeepTwo", "abcdefgh", {"ab", kDots}, 0, true, "ab", true},
    {"OnePixelShortDropsALetter", "abcdefgh", {"abc", kDots}, -1, true, "ab", true},
    {"WithoutEllipsisUsesTheWholeRoom", "abcdefgh", {"abc"}, 0, false, "abc", true},
    {"RoomBelowTheDotsKeepsOneLetter", "abc", {}, 1, true, "a", true},
    {"OneCharacterTooWide", "W", {}, 1, true, "W", true},
    {"OneCharacterWithoutEllipsis", "W", {}, 1, false, "W", true},
    {"SurrogatePairKeptWhole", "ab" + kEmoji + "cd", {"ab" + kEmoji, kDots}, 0, true, "ab" + kEmoji, true},
    {"SurrogatePairDroppedWhole", "ab" + kEmoji + "cd", {"ab" + kEmoji, kDots}, -1, true, "ab", true},
    {"LoneSurrogatePairIsOneCharacter", kEmoji, {}, 1, true, kEmoji, true},
    {"CombiningMarkStaysWithItsBase", QString::fromUtf8("e\xCC\x81"), {}, 1, true,
     QString::fromUtf8("e\xCC\x81"), true},
    {"CombiningSequenceKeptWhole", QString::fromUtf8("xe\xCC\x81yz"),
     {QString::fromUtf8("xe\xCC\x81"), kDots}, 0, true, QString::fromUtf8("xe\xCC\x81"), true},
};

// FitTextTest already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class FitTextCases : public FitTextTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTextCases, CutsToTheRoom) {
    const FitCase& c = GetParam();
    int room = c.roomAdjust;
    for (const QString& piece : c.roomForTexts) room += advance(piece);

    const FittedText fitted = fitText(c.text, metrics_, room, c.ellipsis);

    const bool dots = c.shortened && c.ellipsis;
    EXPECT_EQ(fitted.text, dots ? c.kept + kDots : c.kept);
    // The width is the sum of two separate measurements, the kept text and the dots, and not the
    // width of the joined text, which kerning could change.
    EXPECT_EQ(fitted.width, advance(c.kept) + (dots ? advance(kDots) : 0));
}

INSTANTIATE_TEST_SUITE_P(FontSet, FitTextCases, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitTextTest, ShortenedTextFitsWhenMoreThanOneCharacterRemains) {
    const QString text = QStringLiteral("A rather long card name");
    // Tries each room from the width of "A.." up to one pixel below the full text. Every one is
    // too small for the whole text, so the dots must appear, and large enough for one letter with
    // dots, so the result must fit.
    for (int room = advance(QStringLiteral("A..")); room < advance(text); ++room) {
        const FittedText fitted = fitText(text, metrics_, room, true);
        EXPECT_LE(fitted.width, room) << room;
        EXPECT_TRUE(fitted.text.endsWith(kDots)) << room;
    }
}

TEST_F(FitTextTest, FontOverloadMeasuresWithThatFont) {
    const QFont font = makeFont();
    const int room = advance(QStringLiteral("abc")) + advance(kDots);
    // Compares the whole result, text and width, of both overloads for the same font and room.
    EXPECT_EQ(fitText(QStringLiteral("abcdefgh"), font, room, true),
              fitText(QStringLiteral("abcdefgh"), metrics_, room, true));
}

// ---- Colours and drawing ----

TEST(ColorFromBgr, RedIsTheLowByte) {
    EXPECT_EQ(colorFromBgr(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorFromBgr(0x0000FF00), QColor(0, 255, 0));
    EXPECT_EQ(colorFromBgr(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(colorFromBgr(0x00990000), QColor(0, 0, 0x99));
    EXPECT_EQ(colorFromBgr(0xAB345678), QColor(0x78, 0x56, 0x34));  // top byte ignored
}

using Pixels = std::set<std::pair<int, int>>;

// A white canvas to paint on and read back.
class Canvas : public ::testing::Test {
protected:
    static constexpr int kSize = 16;
    Canvas() : image_(kSize, kSize, QImage::Format_RGB32) { image_.fill(Qt::white); }

    Pixels painted() const {
        Pixels pixels;
        for (int y = 0; y < image_.height(); ++y) {
            for (int x = 0; x < image_.width(); ++x) {
                // Any pixel that is not pure white counts, so a faint edge left by antialiasing
                // would also make a comparison fail.
                if (image_.pixel(x, y) != qRgb(255, 255, 255)) pixels.insert({x, y});
            }
        }
        return pixels;
    }

    QImage image_;
};

// Both ends are included, so row(5, 2, 7) is six pixels. column() counts the same way.
Pixels row(int y, int fromX, int toX) {
    Pixels pixels;
    for (int x = fromX; x <= toX; ++x) pixels.insert({x, y});
    return pixels;
}

Pixels column(int x, int fromY, int toY) {
    Pixels pixels;
    for (int y = fromY; y <= toY; ++y) pixels.insert({x, y});
    return pixels;
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    Pixels expected;
};

// The start point is painted and the end point is not, so direction matters: from x 2 to 8 paints
// 2 to 7, and from 8 to 2 paints 8 to 3. A line from a point to itself therefore paints nothing.
const LineCase kLineCases[] = {
    {"Rightward", 2, 5, 8, 5, row(5, 2, 7)},
    {"Leftward", 8, 5, 2, 5, row(5, 3, 8)},
    {"Downward", 4, 1, 4, 6, column(4, 1, 5)},
    {"Upward", 4, 6, 4, 1, column(4, 2, 6)},
    {"Diagonal", 1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"DiagonalBack", 5, 5, 1, 1, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
    {"TwoPixelsLongSetsOne", 3, 3, 4, 3, {{3, 3}}},
    {"PointToItselfDrawsNothing", 7, 7, 7, 7, {}},
};

class DrawLineCases : public Canvas, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineCases, ThinLineLeavesOutItsEndPoint) {
    const LineCase& c = GetParam();
    // Qt draws a pen of width 0 as one pixel wide, so both widths must give the same pixels.
    for (int width : {0, 1}) {
        image_.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image_);
            drawLine(painter, Qt::SolidLine, width, 0x000000, c.x1, c.y1, c.x2, c.y2);
        }
        EXPECT_EQ(painted(), c.expected) << "width " << width;
    }
}

INSTANTIATE_TEST_SUITE_P(FontSet, DrawLineCases, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Canvas, DrawLineUsesTheColourAndRestoresThePainter) {
    QPainter painter(&image_);
    // Set on purpose: the line must come out in exact pixels although the caller's painter has
    // antialiasing on, and the hint must be on again afterwards, as must the old pen.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPen before(Qt::red);
    painter.setPen(before);
    drawLine(painter, Qt::SolidLine, 1, 0x0000FF00, 0, 0, 5, 0);
    EXPECT_EQ(painter.pen(), before);
    // The caller set no clip, so none may be left behind.
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    EXPECT_EQ(image_.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(painted(), row(0, 0, 4));
}

TEST_F(Canvas, DrawLineKeepsThePaintersClip) {
    QPainter painter(&image_);
    painter.setClipRect(0, 0, 5, kSize);
    drawLine(painter, Qt::SolidLine, 1, 0x000000, 2, 5, 10, 5);
    EXPECT_EQ(painter.clipBoundingRect().toRect(), QRect(0, 0, 5, kSize));
    painter.end();
    // The line alone would cover x 2 to 9. The caller's clip covers x 0 to 4, so only 2 to 4
    // remain: the line may narrow the clip but not replace it.
    EXPECT_EQ(painted(), row(5, 2, 4));
}

TEST_F(Canvas, DottedLineLeavesGaps) {
    {
        QPainter painter(&image_);
        drawLine(painter, Qt::DotLine, 1, 0x000000, 0, 5, 15, 5);
    }
    const Pixels pixels = painted();
    EXPECT_FALSE(pixels.empty());
    // A solid line from 0 to 15 sets 15 pixels, x 0 to 14. Fewer means there are gaps, and x 15
    // stays white as for other lines.
    EXPECT_LT(pixels.size(), 15u);
    EXPECT_EQ(pixels.count({15, 5}), 0u);
    for (const auto& [x, y] : pixels) EXPECT_EQ(y, 5);
}

TEST_F(Canvas, WideLineStopsAtItsEndPoint) {
    {
        QPainter painter(&image_);
        drawLine(painter, Qt::SolidLine, 3, 0x000000, 2, 6, 10, 6);
    }
    // Three pixels wide around y 6 means rows 5, 6 and 7. Along the line the pixels run from 2 to
    // 9, so a wide pen must not reach past either end.
    Pixels expected;
    for (int y = 5; y <= 7; ++y) expected.merge(row(y, 2, 9));
    EXPECT_EQ(painted(), expected);
}

struct FillCase {
    const char* name;
    int left, top, right, bottom;
    int expectedPixels;
};

// Both edges belong to the rectangle, so its width is right - left + 1: 10 to 19 is 10 pixels, and
// 20 to 24 is 5. With right one less than left the width is 0 and nothing is painted; the same
// goes for bottom and top.
const FillCase kFillCases[] = {
    {"HundredByFifty", 0, 0, 99, 49, 100 * 50},
    {"OffsetRectangle", 10, 20, 19, 24, 10 * 5},
    {"SinglePixel", 5, 5, 5, 5, 1},
    {"OneRow", 3, 7, 12, 7, 10},
    {"RightLeftOfLeft", 10, 10, 9, 20, 0},
    {"BottomAboveTop", 10, 10, 20, 9, 0},
};

class FillInclusive : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillInclusive, FillsRightAndBottomEdges) {
    const FillCase& c = GetParam();
    // Larger than any rectangle in the table, so paint beyond the right or bottom edge lands on
    // the image and is noticed.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        fillInclusiveRect(painter, c.left, c.top, c.right, c.bottom, 0x000000FF);
    }
    int filled = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
            ++filled;
            EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 0));
            EXPECT_TRUE(x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
                << x << "," << y;
        }
    }
    // No painted pixel lies outside the rectangle, and their number equals its area, so together
    // the two checks prove that it is filled without holes.
    EXPECT_EQ(filled, c.expectedPixels);
}

INSTANTIATE_TEST_SUITE_P(FontSet, FillInclusive, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stashfolio::options
