// Item colours under a light and a dark style: kept where they stand out, lightened on a dark
// base until they do; the tree and the contents view hand out the readable colour.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "model_fixtures.h"
#include "store/records.h"
#include "views/contents_model.h"
#include "views/readable_colour.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::views {
namespace {

const QColor kBlue(0, 0, 0xFF);
const QColor kRed(0xFF, 0, 0);
const QColor kWhite(Qt::white);
const QColor kDarkBase(0x2D, 0x2D, 0x2D);  // the base of a dark style

TEST(ReadableColour, KeptWhereItStandsOutElseMovedJustFarEnough) {
    const struct {
        QColor wanted, background;
        bool kept;
    } cases[] = {
        {kBlue, kWhite, true},   // the light look stays exactly as it was
        {kRed, kWhite, true},
        {kRed, kDarkBase, true},
        {kBlue, kDarkBase, false},
        {QColor(Qt::black), QColor(Qt::black), false},
        {QColor(0xF0, 0xF0, 0xF0), kWhite, false},  // too pale on white: darkened
    };
    for (const auto& c : cases) {
        const QColor shown = readableOn(c.wanted, c.background);
        EXPECT_GE(contrastRatio(shown, c.background), kLeastItemContrast) << c.wanted.name().toStdString();
        EXPECT_EQ(shown == c.wanted, c.kept) << c.wanted.name().toStdString() << " on "
                                             << c.background.name().toStdString();
    }
    // Lightened blue is still blue, not white.
    const QColor lighter = readableOn(kBlue, kDarkBase);
    EXPECT_GT(lighter.blue(), lighter.red());
}

class DarkPalette : public ::testing::Test {
protected:
    QPalette saved = QGuiApplication::palette();
    void SetUp() override {
        QPalette dark = saved;
        dark.setColor(QPalette::Base, kDarkBase);
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        QGuiApplication::setPalette(dark);
    }
    void TearDown() override { QGuiApplication::setPalette(saved); }
};

TEST_F(DarkPalette, TheTreeAndTheContentsViewGiveReadableItemColours) {
    CheckedItemModel<WalletTreeModel> tree;
    store::WalletListing listing;
    listing.categories = {categoryRecord(10, u"Vault", true)};
    listing.cards = {cardRecord(11, 10, u"Visa")};
    tree.model.fill(QStringLiteral("home.stw"), listing);
    const QModelIndex vault = tree.model.indexOfId(10);
    const QModelIndex visa = tree.model.indexOfId(11);
    ASSERT_TRUE(vault.isValid() && visa.isValid());

    CheckedItemModel<ContentsModel> contents;
    contents.model.fillCategories({categoryRecord(10, u"Vault", true)});

    for (const QModelIndex& item : {vault, visa, contents.model.index(0, 0)}) {
        const QColor shown = item.data(Qt::ForegroundRole).value<QColor>();
        ASSERT_TRUE(shown.isValid()) << item.data().toString().toStdString();
        EXPECT_GE(contrastRatio(shown, kDarkBase), kLeastItemContrast) << item.data().toString().toStdString();
    }
}

}  // namespace
}  // namespace stashfolio::views
