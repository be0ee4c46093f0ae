#include "views/wallet_tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "store/wallet_records.h"
#include "model_fixtures.h"
#include "views/item_ref.h"

namespace stashfolio::views {
namespace {

using store::CardRecord;
using store::CategoryRecord;
using store::WalletListing;

// These fix the packed layout at compile time: the id sits in the low 28 bits, 0x10000000 marks a
// category, 0x20000000 a card, and 0x40000000 is added for a protected category. The root is plain
// 0.
static_assert(ItemRef::root().value() == 0);
static_assert(ItemRef::category(5, false).value() == 0x10000005);
static_assert(ItemRef::category(5, true).value() == 0x50000005);
static_assert(ItemRef::card(5).value() == 0x20000005);

using CheckedModel = CheckedItemModel<WalletTreeModel>;

QStringList namesUnder(const WalletTreeModel& model, const QModelIndex& parent) {
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) names << model.index(row, 0, parent).data().toString();
    return names;
}

// Ids tell apart siblings whose names are equal or differ only in case, so tests about tie order
// compare these and not the names.
std::vector<std::uint32_t> idsUnder(const WalletTreeModel& model, const QModelIndex& parent) {
    std::vector<std::uint32_t> ids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        ids.push_back(WalletTreeModel::refOf(model.index(row, 0, parent)).id());
    }
    return ids;
}

// Every item is found again by its id, at the row and under the parent it is shown at, and
// siblings are in the wallet's name order.
void expectConsistent(const WalletTreeModel& model) {
    // A failed ASSERT here returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(model.hasWallet());
    const QModelIndex root = model.rootIndex();
    // Id 0 belongs to the root, so a lookup of 0 must give the root and not an invalid index.
    EXPECT_EQ(model.indexOfId(0), root);
    EXPECT_FALSE(model.index(1, 0).isValid());  // the root is the only top-level item
    EXPECT_FALSE(model.index(0, 1).isValid());
    // The row equal to the row count is one past the last child, the nearest row that must be
    // refused. For a wallet without categories this is row 0.
    EXPECT_FALSE(model.index(model.rowCount(root), 0, root).isValid());
    for (int c = 0; c < model.rowCount(root); ++c) {
        const QModelIndex category = model.index(c, 0, root);
        const ItemRef categoryRef = WalletTreeModel::refOf(category);
        EXPECT_TRUE(categoryRef.isCategory());
        EXPECT_EQ(model.indexOfId(categoryRef.id()), category);
        for (int k = 0; k < model.rowCount(category); ++k) {
            const QModelIndex card = model.index(k, 0, category);
            EXPECT_TRUE(WalletTreeModel::refOf(card).isCard());
            EXPECT_EQ(model.indexOfId(WalletTreeModel::refOf(card).id()), card);
        }
        // Names are read back from the model and wrapped in throwaway records, because the store's
        // comparison takes records. The result may be 0, so equal neighbours pass here and their
        // tie order has to be tested by id.
        const QStringList cards = namesUnder(model, category);
        for (int k = 1; k < cards.size(); ++k) {
            EXPECT_TRUE(store::WalletRecords::compareCardNames(cardRecord(1, 1, cards[k - 1].toStdU16String()),
                                                              cardRecord(2, 1, cards[k].toStdU16String())) <= 0)
                << cards[k - 1].toStdString() << " before " << cards[k].toStdString();
        }
    }
}

// Categories 10 ("Work", protected) and 20 ("home") with cards in file order; the cards of
// category 10 are the work cards, between those of category 20.
WalletListing smallWallet() {
    WalletListing listing;
    // Sorted, the categories are home (20), Work (10). Under 10 the cards come as Alarm (13), bank
    // (12), Mail (11), and under 20 as car (22), Door (21). File order differs from sorted order
    // at both levels, so a model that merely kept file order would fail the tests.
    listing.categories = {categoryRecord(10, u"Work", true, 4), categoryRecord(20, u"home", false, 5)};
    listing.cards = {cardRecord(11, 10, u"Mail"), cardRecord(12, 10, u"bank"), cardRecord(21, 20, u"Door"),
                     cardRecord(13, 10, u"Alarm"), cardRecord(22, 20, u"car")};
    return listing;
}

TEST(ItemRef, DecodesWhatItMakes) {
    // One reference with everything it should decode to. The ids at the upper limit, such as
    // 0x0FFFFFFF, show that a full id field leaves the kind and protected bits readable:
    // 0x5FFFFFFF is still a protected category.
    struct Case {
        ItemRef ref;
        std::uint32_t value, id;
        bool root, category, card, isProtected;
    };
    const Case cases[] = {
        {ItemRef::root(), 0, 0, true, false, false, false},
        {ItemRef::category(1, false), 0x10000001, 1, false, true, false, false},
        {ItemRef::category(0x0FFFFFFF, true), 0x5FFFFFFF, 0x0FFFFFFF, false, true, false, true},
        {ItemRef::card(0x1234567), 0x21234567, 0x1234567, false, false, true, false},
        // Bits above 27 of an id never leak into the kind bits.
        {ItemRef::card(0x30000009), 0x20000009, 9, false, false, true, false},
        // The protected bit on its own means nothing.
        {ItemRef::fromValue(0x60000008), 0x60000008, 8, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.ref.value(), c.value);
        EXPECT_EQ(c.ref.id(), c.id);
        EXPECT_EQ(c.ref.isRoot(), c.root);
        EXPECT_EQ(c.ref.isCategory(), c.category);
        EXPECT_EQ(c.ref.isCard(), c.card);
        EXPECT_EQ(c.ref.isProtected(), c.isProtected);
        // Rebuilding from the raw number must give an equal reference, since the number is what
        // the model hands out under Qt::UserRole.
        EXPECT_EQ(ItemRef::fromValue(c.value), c.ref);
    }
}

TEST(WalletTreeModel, ShowsTheWalletAsTheSingleRootAndEachItemsReference) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("Personal.stw"), smallWallet());
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.rootIndex();
    EXPECT_EQ(root.data().toString(), QStringLiteral("Personal.stw"));
    EXPECT_EQ(root.data(Qt::UserRole).value<quint32>(), 0u);
    EXPECT_FALSE(model.parent(root).isValid());
    // Category 10 is protected, so 0x40000000 + 0x10000000 + 0xA gives 0x5000000A. Category 20 is
    // not, and 20 is 0x14, hence 0x10000014.
    EXPECT_EQ(WalletTreeModel::refOf(model.indexOfId(10)).value(), 0x5000000Au);
    EXPECT_EQ(WalletTreeModel::refOf(model.indexOfId(20)).value(), 0x10000014u);
    EXPECT_EQ(WalletTreeModel::refOf(model.indexOfId(12)).value(), 0x2000000Cu);
    EXPECT_EQ(model.parent(model.indexOfId(12)), model.indexOfId(10));
    EXPECT_FALSE(model.indexOfId(99).isValid());
    expectConsistent(model);
}

TEST(WalletTreeModel, SortsSiblingsByFoldedAsciiNamesWithTiesInFileOrder) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    WalletListing listing;
    // Only A-Z fold: '_' (0x5F) sorts before 'a' but after 'A' unfolded; 'É' and 'é' are
    // different units above every ASCII letter; a shorter prefix comes first.
    listing.categories = {categoryRecord(1, u"beta"),  categoryRecord(2, u"_under"), categoryRecord(3, u"Alpha"),
                          categoryRecord(4, u"\u00c9t\u00e9"), categoryRecord(5, u"alpha"), categoryRecord(6, u"zeta"),
                          categoryRecord(7, u"ALPHA"), categoryRecord(8, u"alph"), categoryRecord(9, u"\u00e9t\u00e9")};
    listing.cards = {cardRecord(30, 1, u"same"), cardRecord(31, 1, u"Other"), cardRecord(32, 1, u"SAME"),
                     cardRecord(33, 1, u"Same"), cardRecord(34, 1, u"a")};
    model.fill(QStringLiteral("w.stw"), listing);

    const QModelIndex root = model.rootIndex();
    // Folded, "_under" comes first, then "alph" as the prefix of the three alphas, which keep
    // their file order 3, 5, 7. After beta and zeta come the two accented names: U+00C9 is below
    // U+00E9, so 4 precedes 9.
    EXPECT_EQ(idsUnder(model, root), (std::vector<std::uint32_t>{2, 8, 3, 5, 7, 1, 6, 4, 9}));
    const QModelIndex beta = model.indexOfId(1);
    // "a" and "Other" lead; the three spellings of "same" tie and stay in file order 30, 32, 33,
    // although 33 differs from 30 only by its capital.
    EXPECT_EQ(idsUnder(model, beta), (std::vector<std::uint32_t>{34, 31, 30, 32, 33}));
    expectConsistent(model);

    // The order agrees with the store's own comparison of the category records.
    const QStringList names = namesUnder(model, root);
    for (int i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(store::WalletRecords::compareCategoryNames(categoryRecord(1, names[i - 1].toStdU16String()),
                                                               categoryRecord(2, names[i].toStdU16String())) <= 0)
            << names[i - 1].toStdString() << " before " << names[i].toStdString();
    }
}

// Many equal names among others, so that a sort that does not keep ties would show it.
TEST(WalletTreeModel, KeepsFileOrderAmongManyEqualNames) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    WalletListing listing;
    listing.categories = {categoryRecord(1, u"only")};
    const std::u16string_view names[] = {u"z", u"Twin", u"a", u"tWIN", u"A", u"TWIN"};
    // The index is the sorted position of the group: 0 for a, 1 for twin, 2 for z. Joining the
    // three lists in that order gives the whole expected sequence.
    std::vector<std::uint32_t> expected[3];  // the ids named a, twin and z, in file order
    for (std::uint32_t i = 0; i < 120; ++i) {
        const std::u16string_view name = names[i % std::size(names)];
        listing.cards.push_back(cardRecord(100 + i, 1, name));
        // The one-letter names are z, a and A, so length 1 and not z means group 0. Of each six
        // cards, one is z, two are a and three are twin: ids 100 to 105 go to groups 2, 1, 0, 1,
        // 0, 1.
        const int group = name.size() == 1 ? (name == u"z" ? 2 : 0) : 1;
        expected[group].push_back(100 + i);
    }
    model.fill(QStringLiteral("w.stw"), listing);
    std::vector<std::uint32_t> order = expected[0];
    order.insert(order.end(), expected[1].begin(), expected[1].end());
    order.insert(order.end(), expected[2].begin(), expected[2].end());
    EXPECT_EQ(idsUnder(model, model.indexOfId(1)), order);
    expectConsistent(model);
}

TEST(WalletTreeModel, LeavesOutCardsWhoseCategoryIsMissing) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    WalletListing listing = smallWallet();
    listing.cards.push_back(cardRecord(40, 99, u"orphan"));
    // Id 12 exists but is a card, so finding the parent id is not enough; it has to be a category.
    // The count of 0 under card 12 below confirms that nothing was hung there.
    listing.cards.push_back(cardRecord(41, 12, u"under a card"));
    model.fill(QStringLiteral("w.stw"), listing);
    EXPECT_FALSE(model.indexOfId(40).isValid());
    EXPECT_FALSE(model.indexOfId(41).isValid());
    EXPECT_EQ(model.rowCount(model.indexOfId(10)), 3);
    EXPECT_EQ(model.rowCount(model.indexOfId(12)), 0);
    expectConsistent(model);
}

TEST(WalletTreeModel, AnEmptyWalletIsTheRootAloneAndAClearedModelHasNothing) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    // Before the first fill there is not even a root, so an insert has no parent to go under and
    // must report false. A cleared model returns to this state, unlike an empty wallet, which
    // keeps its root.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.insertCategory(categoryRecord(1, u"x")));

    // A fill replaces everything that was there.
    model.fill(QStringLiteral("w.stw"), smallWallet());
    model.fill(QStringLiteral("empty.stw"), WalletListing{});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rootIndex().data().toString(), QStringLiteral("empty.stw"));
    EXPECT_EQ(model.rowCount(model.rootIndex()), 0);
    EXPECT_FALSE(model.hasChildren(model.rootIndex()));
    EXPECT_FALSE(model.indexOfId(10).isValid());
    expectConsistent(model);

    model.fill(QStringLiteral("w.stw"), smallWallet());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.rootIndex().isValid());
    EXPECT_FALSE(model.indexOfId(10).isValid());
    EXPECT_FALSE(model.removeItem(10));
}

TEST(WalletTreeModel, InsertsAtTheSortedPlaceWithoutAReset) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    // The spies are made after the fill, so that only signals from the inserts are counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    ASSERT_TRUE(model.insertCategory(categoryRecord(50, u"Hobby", true)));
    // "Hobby" goes first because b precedes m in the third letter once case is folded, ahead of
    // "home".
    EXPECT_EQ(namesUnder(model, model.rootIndex()), (QStringList{"Hobby", "home", "Work"}));
    EXPECT_TRUE(WalletTreeModel::refOf(model.indexOfId(50)).isProtected());

    // A new card goes after the cards of equal name, as it is the last in the file.
    for (const auto& card : insertedWorkCards()) ASSERT_TRUE(model.insertCard(card));
    ASSERT_TRUE(model.insertCard(cardRecord(63, 50, u"only")));
    EXPECT_EQ(idsUnder(model, model.indexOfId(10)), orderAfterInserts());
    EXPECT_EQ(model.rowCount(model.indexOfId(50)), 1);

    // One rowsInserted per item: the category, the card under it and three from
    // insertedWorkCards(). A model that rebuilt itself would show resets instead, and views would
    // lose their selection and expanded items.
    EXPECT_EQ(inserts.count(), 5);
    EXPECT_EQ(resets.count(), 0);
    expectConsistent(model);
}

TEST(WalletTreeModel, RefusesInsertsThatHaveNoPlace) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    // Ids are shared by categories and cards and must be unique in the wallet: 12 is refused even
    // though the new card names another category. Id 0 is refused because it means the root.
    EXPECT_FALSE(model.insertCategory(categoryRecord(10, u"taken id")));
    EXPECT_FALSE(model.insertCategory(categoryRecord(0, u"no id")));
    EXPECT_FALSE(model.insertCard(cardRecord(12, 20, u"taken id")));
    EXPECT_FALSE(model.insertCard(cardRecord(70, 99, u"no such category")));
    EXPECT_FALSE(model.insertCard(cardRecord(71, 11, u"under a card")));
    EXPECT_EQ(namesUnder(model, model.indexOfId(20)), (QStringList{"car", "Door"}));
    expectConsistent(model);
}

TEST(WalletTreeModel, UpdatesMoveTheItemToWhereItsNameBelongs) {
    for (const RenameCase& c : renameCases()) {
        SCOPED_TRACE(c.what);
        CheckedModel checked;
        WalletTreeModel& model = checked.model;
        // A fresh fill for each case keeps one rename from changing the starting order of the
        // next. The record names category 10 again, so the card can only move among its siblings.
        model.fill(QStringLiteral("w.stw"), smallWallet());
        ASSERT_TRUE(model.updateCard(cardRecord(c.id, 10, c.newName, 9)));
        EXPECT_EQ(idsUnder(model, model.indexOfId(10)), c.order);
        EXPECT_EQ(model.indexOfId(c.id).data().toString(), QString::fromStdU16String(c.newName));
        expectConsistent(model);
    }
}

TEST(WalletTreeModel, UpdatesNameIconAndProtectionOfACategory) {
    // Declared before the model because the icon callback holds a reference to it, so it is
    // destroyed after the model.
    std::vector<int> askedIcons;
    CheckedModel checked([&](int icon) {
        askedIcons.push_back(icon);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        // Only icon number 8 yields a picture. Category 10 starts with number 4 and therefore gets
        // a null icon, which the model has to report as no decoration at all.
        return icon == 8 ? QIcon(pixmap) : QIcon();
    });
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(model.indexOfId(10).data(Qt::DecorationRole).isValid());  // a null icon is none
    ASSERT_TRUE(model.updateCategory(categoryRecord(10, u"Archive", false, 8)));
    const QModelIndex archive = model.indexOfId(10);
    EXPECT_EQ(archive.row(), 0);
    // The update also drops protection, so the reference goes from 0x5000000A to 0x1000000A while
    // the id stays 10.
    EXPECT_EQ(WalletTreeModel::refOf(archive).value(), 0x1000000Au);
    EXPECT_EQ(archive.data(Qt::DecorationRole).value<QIcon>().isNull(), false);
    EXPECT_EQ(askedIcons.back(), 8);
    // The exact number of signals is left open; what matters is that views hear of the change at
    // least once.
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(model.rowCount(archive), 3);  // the cards go with the category

    // The id exists in both calls but has the wrong kind, so an update must check the kind and not
    // just the id.
    EXPECT_FALSE(model.updateCategory(categoryRecord(11, u"a card's id")));
    EXPECT_FALSE(model.updateCard(cardRecord(10, 20, u"a category's id")));
    expectConsistent(model);
}

TEST(WalletTreeModel, ACardWhoseCategoryChangedMovesUnderTheNewCategory) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    // The record carries both a new category and a new name. "Boat" sorts before "car" and "Door",
    // so card 12 lands first under 20, and 10 keeps 13 and 11.
    ASSERT_TRUE(model.updateCard(cardRecord(12, 20, u"Boat")));
    EXPECT_EQ(idsUnder(model, model.indexOfId(10)), (std::vector<std::uint32_t>{13, 11}));
    EXPECT_EQ(idsUnder(model, model.indexOfId(20)), (std::vector<std::uint32_t>{12, 22, 21}));
    EXPECT_FALSE(model.updateCard(cardRecord(12, 99, u"Boat")));
    expectConsistent(model);
}

TEST(WalletTreeModel, SetItemTextFindsCategoriesAndCards) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    // "zzz" takes category 20 from before "Work" to after it, and "a door" takes card 21 ahead of
    // "car": setting text re-sorts like a full update does.
    EXPECT_TRUE(model.setItemText(20, QStringLiteral("zzz")));
    EXPECT_TRUE(model.setItemText(21, QStringLiteral("a door")));
    EXPECT_FALSE(model.setItemText(0, QStringLiteral("root")));
    EXPECT_FALSE(model.setItemText(98, QStringLiteral("none")));
    EXPECT_EQ(namesUnder(model, model.rootIndex()), (QStringList{"Work", "zzz"}));
    EXPECT_EQ(namesUnder(model, model.indexOfId(20)), (QStringList{"a door", "car"}));
    expectConsistent(model);
}

TEST(WalletTreeModel, RemovesCardsAndCategoriesWithTheirCards) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    ASSERT_TRUE(model.removeItem(12));
    EXPECT_EQ(idsUnder(model, model.indexOfId(10)), (std::vector<std::uint32_t>{13, 11}));
    // Removing category 20 must also drop its cards from the id lookup; otherwise 21 and 22 would
    // still be found with no row to stand in. The later removeItem(21) therefore reports false.
    ASSERT_TRUE(model.removeItem(20));
    EXPECT_FALSE(model.indexOfId(20).isValid());
    EXPECT_FALSE(model.indexOfId(21).isValid());
    EXPECT_FALSE(model.indexOfId(22).isValid());
    EXPECT_FALSE(model.removeItem(21));
    EXPECT_FALSE(model.removeItem(0));
    EXPECT_EQ(idsUnder(model, model.rootIndex()), (std::vector<std::uint32_t>{10}));
    // The ids are free again for items that come later.
    EXPECT_TRUE(model.insertCard(cardRecord(12, 10, u"back")));
    expectConsistent(model);
}

TEST(WalletTreeModel, RenamingGoesThroughTheHandlerAndShowsTheStoredName) {
    CheckedModel checked;
    WalletTreeModel& model = checked.model;
    model.fill(QStringLiteral("w.stw"), smallWallet());
    std::vector<std::pair<std::uint32_t, QString>> asked;
    // The handler decides the outcome: nullopt refuses the rename, and a returned name is the one
    // to show, even if it differs from what was typed.
    model.setRenameHandler([&](std::uint32_t id, const QString& name) -> std::optional<QString> {
        asked.emplace_back(id, name);
        if (name == QStringLiteral("refused")) return std::nullopt;
        return name.left(3);  // the wallet cuts names
    });

    EXPECT_FALSE(model.flags(model.rootIndex()).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.indexOfId(11)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.rootIndex(), QStringLiteral("new root")));
    EXPECT_FALSE(model.setData(model.indexOfId(11), QString()));
    EXPECT_FALSE(model.setData(model.indexOfId(11), QStringLiteral("refused")));
    EXPECT_EQ(model.indexOfId(11).data().toString(), QStringLiteral("Mail"));
    // Without a role argument setData uses Qt::EditRole, as the other calls here do. Display text
    // is not a way to rename.
    EXPECT_FALSE(model.setData(model.indexOfId(11), QStringLiteral("x"), Qt::DisplayRole));

    EXPECT_TRUE(model.setData(model.indexOfId(11), QStringLiteral("Aardvark")));
    EXPECT_EQ(model.indexOfId(11).data().toString(), QStringLiteral("Aar"));
    // The sort uses the stored "Aar" and puts card 11 before "Alarm", where it was last as "Mail".
    EXPECT_EQ(idsUnder(model, model.indexOfId(10)), (std::vector<std::uint32_t>{11, 13, 12}));
    // Only "refused" and "Aardvark" reached the handler. The root, the empty name and the display
    // role have to be turned down before it is asked.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back(), (std::pair<std::uint32_t, QString>{11, QStringLiteral("Aardvark")}));
    expectConsistent(model);
}


// ---- A long category, shown a part at a time ----

constexpr int kLongCategory = 1000;
constexpr std::uint32_t kLong = 10;
constexpr std::uint32_t kShort = 20;

// Category 10 of 1000 cards whose names run backwards in file order, so that the rows shown
// first are the last in the file; category 20 of two cards. Card i of category 10 has id
// 1000 + i and is named "Card" and 999 - i.
std::u16string longCardName(int number) { return QStringLiteral("Card %1").arg(number, 4, 10, QChar(u'0')).toStdU16String(); }

WalletListing longWallet() {
    WalletListing listing;
    listing.categories = {categoryRecord(kLong, u"Long"), categoryRecord(kShort, u"Short")};
    for (int i = 0; i < kLongCategory; ++i) {
        listing.cards.push_back(cardRecord(1000 + static_cast<std::uint32_t>(i), kLong, longCardName(kLongCategory - 1 - i)));
    }
    listing.cards.push_back(cardRecord(21, kShort, u"a"));
    listing.cards.push_back(cardRecord(22, kShort, u"b"));
    return listing;
}

std::uint32_t idOfNumber(int number) { return 1000 + static_cast<std::uint32_t>(kLongCategory - 1 - number); }

// Fetches the category to its end, as a view scrolling through it would.
void fetchAll(WalletTreeModel& model, const QModelIndex& category) {
    while (model.hasMoreRows(category)) model.showMoreRows(category);
}

TEST(WalletTreeModelLongCategory, ShowsTheFirstRowsInNameOrderAndMoreAsTheyAreFetched) {
    WalletTreeModel model({});  // the model tester would fetch rows itself
    model.fill(QStringLiteral("w.stw"), longWallet());
    const QModelIndex category = model.indexOfId(kLong);
    EXPECT_TRUE(model.hasChildren(category));
    EXPECT_EQ(model.rowCount(category), WalletTreeModel::kFirstRows);
    EXPECT_TRUE(model.hasMoreRows(category));
    EXPECT_FALSE(model.hasMoreRows(model.indexOfId(kShort)));
    EXPECT_EQ(model.rowCount(model.indexOfId(kShort)), 2);
    EXPECT_EQ(model.index(0, 0, category).data().toString(), QStringLiteral("Card 0000"));
    EXPECT_FALSE(model.index(WalletTreeModel::kFirstRows, 0, category).isValid());
    EXPECT_FALSE(model.indexOfId(idOfNumber(WalletTreeModel::kFirstRows)).isValid());  // not fetched yet

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.showMoreRows(category);
    EXPECT_EQ(model.rowCount(category), 2 * WalletTreeModel::kFirstRows);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), WalletTreeModel::kFirstRows);
    fetchAll(model, category);
    EXPECT_EQ(model.rowCount(category), kLongCategory);
    for (int row = 0; row < kLongCategory; ++row) {
        ASSERT_EQ(WalletTreeModel::refOf(model.index(row, 0, category)).id(), idOfNumber(row)) << row;
    }
    EXPECT_EQ(model.childrenOf(kLong).size(), static_cast<std::size_t>(kLongCategory));
    expectConsistent(model);
}

TEST(WalletTreeModelLongCategory, RevealingACardFetchesTheRowsUpToIt) {
    WalletTreeModel model({});  // the model tester would fetch rows itself
    model.fill(QStringLiteral("w.stw"), longWallet());
    const QModelIndex card = model.revealId(idOfNumber(700));
    ASSERT_TRUE(card.isValid());
    EXPECT_EQ(card.row(), 700);
    EXPECT_EQ(model.rowCount(card.parent()), 701);
    EXPECT_EQ(model.indexOfId(idOfNumber(700)), card);
    EXPECT_EQ(model.itemOfId(idOfNumber(999))->name, QStringLiteral("Card 0999"));  // known, not fetched
    EXPECT_EQ(model.parentOfId(idOfNumber(999)), kLong);
    expectConsistent(model);
}

// Each change while part of the category is fetched: the rows shown stay the first in name
// order, a change behind them shows nothing until it is fetched, and once everything is
// fetched the order is the one a full sort gives.
TEST(WalletTreeModelLongCategory, ChangesWhilePartIsFetchedKeepTheOrder) {
    struct Case {
        const char* what;
        std::function<void(WalletTreeModel&)> change;
        int rowsShownAfter;
        std::vector<std::pair<int, std::u16string>> expected;  // rows of the fully fetched category
    };
    const int first = WalletTreeModel::kFirstRows;
    const std::vector<Case> cases = {
        {"a card among the rows shown", [](WalletTreeModel& m) { m.insertCard(cardRecord(5000, kLong, u"Card 0010x")); },
         first + 1, {{11, u"Card 0010x"}, {12, u"Card 0011"}}},
        {"a card behind them", [](WalletTreeModel& m) { m.insertCard(cardRecord(5000, kLong, u"Card 0900x")); },
         first, {{901, u"Card 0900x"}, {kLongCategory, u"Card 0999"}}},
        {"a shown card removed", [](WalletTreeModel& m) { m.removeItem(idOfNumber(3)); },
         first - 1, {{3, u"Card 0004"}, {kLongCategory - 2, u"Card 0999"}}},
        {"an unshown card removed", [](WalletTreeModel& m) { m.removeItem(idOfNumber(800)); },
         first, {{799, u"Card 0799"}, {800, u"Card 0801"}}},
        {"a shown card renamed behind the rows shown", [](WalletTreeModel& m) { m.setItemText(idOfNumber(0), QStringLiteral("Card 0600x")); },
         601, {{0, u"Card 0001"}, {600, u"Card 0600x"}}},
        {"an unshown card renamed into them", [](WalletTreeModel& m) { m.setItemText(idOfNumber(900), QStringLiteral("Card 0005x")); },
         first + 1, {{6, u"Card 0005x"}, {900, u"Card 0899"}, {901, u"Card 0901"}}},
        {"an unshown card renamed behind them", [](WalletTreeModel& m) { m.setItemText(idOfNumber(900), QStringLiteral("Card 0950x")); },
         first, {{949, u"Card 0950"}, {950, u"Card 0950x"}}},
        {"an unshown card moved to a short category",
         [](WalletTreeModel& m) { m.updateCard(cardRecord(idOfNumber(900), kShort, u"Card 0900")); },
         first, {{900, u"Card 0901"}}},
    };
    // The model tester fetches rows inside its own signal checks, which a model that fetches
    // cannot take; each shown row's persistent index, as a view holds it, checks the signals.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalletTreeModel model({});
        model.fill(QStringLiteral("w.stw"), longWallet());
        std::vector<std::pair<QPersistentModelIndex, std::uint32_t>> held;
        for (const std::uint32_t parent : {kLong, kShort}) {
            const QModelIndex category = model.indexOfId(parent);
            for (int row = 0; row < model.rowCount(category); ++row) {
                const QModelIndex card = model.index(row, 0, category);
                held.emplace_back(card, WalletTreeModel::refOf(card).id());
            }
        }
        c.change(model);
        const QModelIndex category = model.indexOfId(kLong);
        EXPECT_EQ(model.rowCount(category), c.rowsShownAfter);
        for (const auto& [index, id] : held) {
            if (index.isValid()) {
                EXPECT_EQ(WalletTreeModel::refOf(index).id(), id);
            }
            EXPECT_EQ(index.isValid(), model.itemOfId(id).has_value()) << id;
        }
        expectConsistent(model);
        fetchAll(model, category);
        for (const auto& [row, name] : c.expected) {
            EXPECT_EQ(model.index(row, 0, category).data().toString(), QString::fromStdU16String(name)) << row;
        }
        expectConsistent(model);
    }
}

TEST(WalletTreeModelLongCategory, AFillShowsTheFirstRowsAgain) {
    WalletTreeModel model({});  // the model tester would fetch rows itself
    model.fill(QStringLiteral("w.stw"), longWallet());
    fetchAll(model, model.indexOfId(kLong));
    model.fill(QStringLiteral("w.stw"), longWallet());
    EXPECT_EQ(model.rowCount(model.indexOfId(kLong)), WalletTreeModel::kFirstRows);
}

}  // namespace
}  // namespace stashfolio::views
