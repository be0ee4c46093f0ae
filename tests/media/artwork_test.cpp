/*
 * Checks the pictures that Artwork hands out, first those compiled into the resources, then those
 * read from a folder. The compiled part asks each list for its count, size and visible pixels, and
 * compares icons with each other so that a repeated picture shows up. The folder part writes
 * strips whose colours encode strip and position, so a pixel read back tells which bitmap and
 * which image it came from. Lists are kept once made, until releaseAll, while status icons have to
 * be loaded by an explicit call.
 */
#include "media/artwork.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <ostream>
#include <vector>

#include "forms/card_forms.h"

namespace stashfolio::media {
namespace {

// Prints the case structs here that have a name, ListCase and DepthCase. The constraint keeps the
// template from taking part for types without one that are streamed in this namespace.
template <typename Case>
    requires requires(const Case& c) { c.name; }
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

// Stops at the first pixel that is not fully transparent. An empty pixmap has no pixels to visit
// and gives false.
bool hasInk(const QPixmap& image) {
    const QImage pixels = image.toImage();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixelColor(x, y).alpha() > 0) return true;
        }
    }
    return false;
}

// ---- The artwork compiled into the resource library ----

struct ListCase {
    const char* name;
    const ImageList& (Artwork::*list)();
    QSize imageSize;
    int fewest;
    int most;
};

const ListCase kListCases[] = {
    // Icon indexes 0-117 for categories and cards and 118 for every custom form.
    {"small icons", &Artwork::smallIcons, {16, 16}, 119, 1000},
    {"large icons", &Artwork::largeIcons, {32, 32}, 119, 1000},
    {"toolbar", &Artwork::toolbarImages, {16, 16}, 18, 18},
    {"buttons", &Artwork::buttonImages, {17, 17}, 12, 12},
    {"disabled buttons", &Artwork::disabledButtonImages, {17, 17}, 12, 12},
};

class CompiledArtwork : public ::testing::TestWithParam<ListCase> {};

TEST_P(CompiledArtwork, TheListHoldsDrawnImagesOfItsSize) {
    Artwork artwork;
    const ListCase& c = GetParam();
    const ImageList& list = (artwork.*c.list)();
    EXPECT_GE(list.count(), c.fewest);
    EXPECT_LE(list.count(), c.most);
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.image(i).size(), c.imageSize) << "image " << i;
        EXPECT_TRUE(hasInk(list.image(i))) << "image " << i << " is empty";
    }
}

TEST_P(CompiledArtwork, AskingTwiceGivesTheSameList) {
    Artwork artwork;
    const ListCase& c = GetParam();
    const ImageList& first = (artwork.*c.list)();
    // The same address shows that the list was kept, not made again, so a reference taken earlier
    // still holds.
    EXPECT_EQ(&first, &(artwork.*c.list)());
}

// The names contain spaces, which test names may not, so the rows are numbered and the name
// appears through operator<<.
INSTANTIATE_TEST_SUITE_P(Lists, CompiledArtwork, ::testing::ValuesIn(kListCases));

TEST(CompiledIcons, NoTwoIconsLookAlike) {
    Artwork artwork;
    for (const ImageList* list : {&artwork.smallIcons(), &artwork.largeIcons()}) {
        std::vector<QImage> images;
        // Converted once up front: 119 icons already mean 119 * 118 / 2 = 7021 comparisons per
        // size.
        for (int i = 0; i < list->count(); ++i) images.push_back(list->image(i).toImage());
        for (std::size_t a = 0; a < images.size(); ++a) {
            for (std::size_t b = a + 1; b < images.size(); ++b) {
                EXPECT_NE(images[a], images[b]) << "icons " << a << " and " << b << " at " << list->imageSize().width();
            }
        }
    }
}

TEST(CompiledIcons, EveryIconIndexOfTheFormsAndDefaultCategoriesHasAPicture) {
    std::vector<std::uint32_t> used = {0, forms::kCustomFormIcon, 61, 22, 5, 110};  // root, custom, defaults
    for (std::size_t i = 0; i < forms::builtInFormCount(); ++i) used.push_back(forms::builtInFormAt(i)->icon);
    Artwork artwork;
    for (std::uint32_t icon : used) {
        EXPECT_LT(static_cast<int>(icon), artwork.smallIcons().count()) << icon;
        EXPECT_LT(static_cast<int>(icon), artwork.largeIcons().count()) << icon;
    }
}

TEST(CompiledIcons, StatusIconsLoadAtSixteenPixelsAndTheProgramIconHasFourSizes) {
    // Listed by hand, as C++ cannot walk an enum; a new StatusIcon has to be added here to be
    // checked.
    const StatusIcon all[] = {StatusIcon::Locked, StatusIcon::Unlocked, StatusIcon::CategoryCards, StatusIcon::Card,
                              StatusIcon::WalletCategories};
    Artwork artwork;
    EXPECT_TRUE(artwork.statusIcon(StatusIcon::Locked).isNull());
    artwork.loadStatusIcons();
    for (StatusIcon icon : all) {
        EXPECT_EQ(artwork.statusIcon(icon).size(), QSize(16, 16)) << static_cast<int>(icon);
        EXPECT_TRUE(hasInk(artwork.statusIcon(icon))) << static_cast<int>(icon);
    }
    EXPECT_NE(artwork.statusIcon(StatusIcon::Locked).toImage(), artwork.statusIcon(StatusIcon::Unlocked).toImage());
    const QList<QSize> sizes = artwork.programIcon().availableSizes();
    for (int side : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    const QIcon prompt = artwork.icon(kPasswordPromptIcon);
    EXPECT_TRUE(prompt.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(hasInk(prompt.pixmap(16, 16)));
}

TEST(CompiledIcons, ToolbarAndTreeIconsHaveTheirOwnPictureForDoubleScale) {
    Artwork artwork;
    const struct {
        const char* what;
        int count;
        QIcon (Artwork::*icon)(int);
    } kinds[] = {
        {"toolbar", artwork.toolbarImages().count(), &Artwork::toolbarIcon},
        {"tree", artwork.smallIcons().count(), &Artwork::smallIcon},
    };
    for (const auto& kind : kinds) {
        for (int image = 0; image < kind.count; ++image) {
            const QIcon icon = (artwork.*kind.icon)(image);
            const QPixmap normal = icon.pixmap(QSize(16, 16), 1.0);
            // 16 logical pixels at a ratio of 2.0 are 32 real ones, which is the size asserted
            // below.
            const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
            ASSERT_EQ(normal.size(), QSize(16, 16)) << kind.what << image;
            ASSERT_EQ(doubled.size(), QSize(32, 32)) << kind.what << image;
            EXPECT_DOUBLE_EQ(doubled.devicePixelRatio(), 2.0) << kind.what << image;
            if (!hasInk(normal)) continue;  // an empty place of the list
            // Drawn at 32 pixels, not the small picture blown up.
            const QImage blownUp = normal.toImage().scaled(32, 32).convertToFormat(QImage::Format_ARGB32);
            // Both images are in ARGB32 because QImage compares unequal when formats differ, which
            // would let a blown-up picture pass.
            EXPECT_NE(doubled.toImage().convertToFormat(QImage::Format_ARGB32), blownUp) << kind.what << image;
        }
        // An index one past the last gives a null icon.
        EXPECT_TRUE((artwork.*kind.icon)(kind.count).isNull()) << kind.what;
    }
}

TEST(CompiledIcons, ReleaseAllDropsTheIconsAndTheListsAreMadeAgain) {
    Artwork artwork;
    artwork.loadStatusIcons();
    // Only the count is kept, as releaseAll drops the list and a reference to it must not be used
    // afterwards.
    const int smallCount = artwork.smallIcons().count();
    artwork.releaseAll();
    EXPECT_TRUE(artwork.statusIcon(StatusIcon::Card).isNull());
    EXPECT_EQ(artwork.smallIcons().count(), smallCount);
}

// ---- Artwork from a folder the test fills ----

class FolderArtwork : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // A failed ASSERT in SetUp keeps the test body from running, so no test works without the
    // folder.
    void SetUp() override { ASSERT_TRUE(QDir(folder.path()).mkpath("bitmaps")); }

    // Saves bitmap id: count images of size side by side, image i of colour (red, i, 0).
    void writeStrip(int id, int count, QSize size, int red, QImage::Format format = QImage::Format_ARGB32) {
        // Image i starts at column i * width. QColor(10, 2, 0) is therefore the third image of the
        // strip drawn with red 10, and PNG keeps such values exactly.
        QImage strip(size.width() * count, size.height(), format);
        for (int i = 0; i < count; ++i) {
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) strip.setPixelColor(i * size.width() + x, y, QColor(red, i, 0));
            }
        }
        ASSERT_TRUE(strip.save(folder.filePath(QStringLiteral("bitmaps/%1.png").arg(id))));
    }

    ArtworkSource source(std::function<int()> depth = {}) { return {folder.path(), std::move(depth)}; }
};

// The default point is the middle of a 17 pixel image and also lies inside a 16 pixel one.
QColor colourOf(const QPixmap& image, int x = 8, int y = 8) { return image.toImage().pixelColor(x, y); }

TEST_F(FolderArtwork, AMissingStripLeavesOutItsImagesAndNothingElse) {
    writeStrip(120, 3, {16, 16}, 10);  // the first small strip
    writeStrip(122, 2, {16, 16}, 30);  // the third; the second and fourth are missing
    Artwork artwork(source());
    const ImageList& small = artwork.smallIcons();
    // Images 0 to 2 come from 120 and 3 to 4 from 122: a missing strip takes no places, so later
    // images move up.
    ASSERT_EQ(small.count(), 5);
    EXPECT_EQ(colourOf(small.image(2)), QColor(10, 2, 0));
    EXPECT_EQ(colourOf(small.image(3)), QColor(30, 0, 0));
    // Nothing was written for the artwork checked from here on, and it gives empty lists and null
    // icons instead of an error.
    EXPECT_EQ(artwork.largeIcons().count(), 0);
    EXPECT_EQ(artwork.buttonImages().count(), 0);
    artwork.loadStatusIcons();
    EXPECT_TRUE(artwork.statusIcon(StatusIcon::Locked).isNull());
    EXPECT_TRUE(artwork.programIcon().isNull());
    EXPECT_TRUE(artwork.icon(kPasswordPromptIcon).isNull());
}

struct DepthCase {
    const char* name;
    int depth;
    int expectedRed;  // 124 is drawn red 124, 287 red 200
};

// FolderArtwork already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ButtonDepth : public FolderArtwork, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ButtonDepth, TheDisplayDepthChoosesTheButtonBitmapOnce) {
    // Three strips with three reds: 287 is expected below 8 bits, 124 from 8 bits up, and 285 for
    // disabled buttons.
    writeStrip(124, 12, {17, 17}, 124);
    writeStrip(287, 12, {17, 17}, 200);
    writeStrip(285, 12, {17, 17}, 85);
    int asked = 0;
    Artwork artwork(source([&] {
        ++asked;
        return GetParam().depth;
    }));
    const ImageList& buttons = artwork.buttonImages();
    EXPECT_EQ(&buttons, &artwork.buttonImages());
    // Two requests, one question: the choice is made with the list and kept with it.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(buttons.count(), 12);
    EXPECT_EQ(colourOf(buttons.image(11)), QColor(GetParam().expectedRed, 11, 0));
    EXPECT_EQ(colourOf(artwork.disabledButtonImages().image(0)), QColor(85, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, ButtonDepth,
                         ::testing::Values(DepthCase{"one bit", 1, 200}, DepthCase{"sixteen colours", 4, 200},
                                           DepthCase{"seven bits", 7, 200}, DepthCase{"256 colours", 8, 124},
                                           DepthCase{"true colour", 24, 124}, DepthCase{"with alpha", 32, 124}));

TEST_F(FolderArtwork, WhiteIsTransparentInAButtonBitmapWithoutAlpha) {
    // RGB32 has no alpha channel, so white has to stand for the background. The single black pixel
    // shows that another colour stays opaque.
    QImage opaque(17 * 12, 17, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    opaque.setPixelColor(3, 3, Qt::black);
    ASSERT_TRUE(opaque.save(folder.filePath("bitmaps/287.png")));
    // A bitmap with its own alpha is taken as it is: opaque white stays white.
    QImage withAlpha(17 * 12, 17, QImage::Format_ARGB32);
    withAlpha.fill(Qt::white);
    ASSERT_TRUE(withAlpha.save(folder.filePath("bitmaps/285.png")));

    // Depth 4 selects 287, the bitmap written without alpha.
    Artwork artwork(source([] { return 4; }));
    const QPixmap button = artwork.buttonImages().image(0);
    EXPECT_EQ(colourOf(button, 0, 0).alpha(), 0);
    EXPECT_EQ(colourOf(button, 3, 3), QColor(Qt::black));
    EXPECT_EQ(colourOf(artwork.disabledButtonImages().image(0), 0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace stashfolio::media
