#include "views/contents_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/wallet_host.h"
#include "store/wallet_records.h"
#include "support/resource_texts.h"
#include "model_fixtures.h"
#include "views/item_ref.h"

namespace stashfolio::views {
namespace {

using store::CardRecord;
using store::CategoryRecord;

using CheckedModel = CheckedItemModel<ContentsModel>;

// Reads the display role row by row, so the result shows the order a view would show.
QStringList names(const ContentsModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) shown << model.index(row).data().toString();
    return shown;
}

// Takes the plain id out of each reference, without the bits that mark the kind of item and its
// protection.
std::vector<std::uint32_t> ids(const ContentsModel& model) {
    std::vector<std::uint32_t> shown;
    for (int row = 0; row < model.rowCount(); ++row) shown.push_back(ContentsModel::refOf(model.index(row)).id());
    return shown;
}

// Every item is found again by its id at its row, and neighbours are in the store's order of
// card names.
void expectConsistent(const ContentsModel& model) {
    // A lookup by id that went stale after an insert, a move or a removal fails here, even when
    // the rows themselves are right.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.rowOfId(ContentsModel::refOf(index).id()), row);
        EXPECT_EQ(model.indexOfId(ContentsModel::refOf(index).id()), index);
    }
    const QStringList shown = names(model);
    for (int i = 1; i < shown.size(); ++i) {
        // The comparison takes whole records, so each name is wrapped in a throwaway card. Equal
        // names pass because of <= 0; the order among them is checked by the tests that compare
        // ids.
        EXPECT_TRUE(store::WalletRecords::compareCardNames(cardRecord(1, 1, shown[i - 1].toStdU16String()),
                                                          cardRecord(2, 1, shown[i].toStdU16String())) <= 0)
            << shown[i - 1].toStdString() << " before " << shown[i].toStdString();
    }
}

// Seven records go in and six ids come out, as the record with id 0 is dropped. Alpha (3) and
// alpha (5) compare equal and keep their input order. '_' (0x5F) comes before 'a' (0x61) but would
// come after 'A' (0x41), so the folding has to be to lower case.
TEST(ContentsModel, ListsTheWalletsCategoriesSortedWithTheirReferences) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    // Only A-Z fold: '_' sorts before 'a'; 'É' is above every ASCII letter; a prefix comes first.
    model.fillCategories({categoryRecord(1, u"beta"), categoryRecord(2, u"_under", true), categoryRecord(3, u"Alpha"),
                          categoryRecord(4, u"\u00c9t\u00e9"), categoryRecord(5, u"alpha"),
                          categoryRecord(6, u"alph", false, 9), categoryRecord(0, u"no id")});
    EXPECT_EQ(model.kind(), ContentsKind::Categories);
    EXPECT_EQ(model.listedCategory(), 0u);
    EXPECT_EQ(ids(model), (std::vector<std::uint32_t>{2, 6, 3, 5, 1, 4}));
    // A category reference is the id plus 0x10000000, and protection adds 0x40000000: protected id
    // 2 gives 0x50000002, unprotected id 6 gives 0x10000006.
    EXPECT_EQ(ContentsModel::refOf(model.indexOfId(2)).value(), 0x50000002u);
    EXPECT_EQ(ContentsModel::refOf(model.indexOfId(6)).value(), 0x10000006u);
    EXPECT_EQ(model.indexOfId(1).data(Qt::EditRole).toString(), QStringLiteral("beta"));
    // Id 0 stands for no item, so looking it up fails like an unknown id, although a record with
    // it was passed in.
    EXPECT_EQ(model.rowOfId(0), -1);
    EXPECT_EQ(model.rowOfId(99), -1);
    EXPECT_FALSE(model.indexOfId(99).isValid());
    EXPECT_EQ(model.rowCount(model.index(0)), 0);  // a flat list
}

// Sixty cards share three names once case is folded, so the runs of equal names are long: 20 for
// a, 30 for twin, 10 for z. A sort that is not stable would be likely to disturb them.
TEST(ContentsModel, ListsACategorysCardsSortedWithTiesInFileOrder) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    std::vector<CardRecord> records;
    const std::u16string_view cardNames[] = {u"z", u"Twin", u"a", u"tWIN", u"A", u"TWIN"};
    std::vector<std::uint32_t> groups[3];  // the ids named a, twin and z, in file order
    for (std::uint32_t i = 0; i < 60; ++i) {
        const std::u16string_view name = cardNames[i % std::size(cardNames)];
        records.push_back(cardRecord(100 + i, 10, name));
        // A name of one letter is z or a/A, and the longer ones are spellings of twin. Ids are
        // appended in loop order, which gives each group its file order.
        groups[name.size() == 1 ? (name == u"z" ? 2 : 0) : 1].push_back(100 + i);
    }
    model.fillCards(10, records);
    std::vector<std::uint32_t> expected = groups[0];
    expected.insert(expected.end(), groups[1].begin(), groups[1].end());
    expected.insert(expected.end(), groups[2].begin(), groups[2].end());
    EXPECT_EQ(model.kind(), ContentsKind::Cards);
    EXPECT_EQ(model.listedCategory(), 10u);
    EXPECT_EQ(ids(model), expected);
    // Cards carry 0x20000000 in their reference, and id 100 is 0x64.
    EXPECT_EQ(ContentsModel::refOf(model.indexOfId(100)).value(), 0x20000064u);
    expectConsistent(model);
}

TEST(ContentsModel, AFillReplacesTheListingAndClearEmptiesIt) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.fillCategories({categoryRecord(10, u"Work"), categoryRecord(20, u"home")});
    std::vector<CardRecord> cards = workCards();
    // fillCards picks the cards of the given category out of the list it gets, so this one must
    // not show up.
    cards.push_back(cardRecord(21, 20, u"of another category"));
    model.fillCards(10, cards);
    EXPECT_EQ(names(model), (QStringList{"Alarm", "bank", "Mail"}));
    // Id 10 was a category of the earlier listing; its lookup entry has to go with the rows.
    EXPECT_FALSE(model.indexOfId(10).isValid());

    model.fillCards(30, {});  // a category without cards
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.kind(), ContentsKind::Cards);

    model.fillCards(10, workCards());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.kind(), ContentsKind::Nothing);
    EXPECT_EQ(model.listedCategory(), 0u);
    EXPECT_FALSE(model.removeItem(11));
    // Three fills of cards, one of categories and one clear make five resets. The refused removal
    // adds none.
    EXPECT_EQ(resets.count(), 5);
}

TEST(ContentsModel, InsertsAtTheSortedPlaceAfterEqualNames) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    model.fillCards(10, workCards());
    // The spies are attached after the fill, so its reset is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    for (const auto& card : insertedWorkCards()) ASSERT_TRUE(model.insertCard(card));
    // Starting from 13, 12, 11, BANK (60) goes behind bank (12), zoo (61) to the end and "0 first"
    // (62) to the top, giving 62, 13, 12, 60, 11, 61.
    EXPECT_EQ(ids(model), orderAfterInserts());
    EXPECT_FALSE(model.insertCard(cardRecord(12, 10, u"taken id")));
    EXPECT_FALSE(model.insertCard(cardRecord(0, 10, u"no id")));
    EXPECT_EQ(inserts.count(), 3);
    // Inserts must be reported as row inserts: a model reset would make views drop their selection
    // and current item.
    EXPECT_EQ(resets.count(), 0);
    expectConsistent(model);
}

// A card pasted onto a category icon while the categories are listed shows among them.
TEST(ContentsModel, ACardCanBeInsertedAmongTheCategories) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    model.fillCategories({categoryRecord(10, u"Work", true), categoryRecord(20, u"home")});
    ASSERT_TRUE(model.insertCard(cardRecord(70, 20, u"pasted")));
    ASSERT_TRUE(model.insertCategory(categoryRecord(50, u"Hobby", true)));
    EXPECT_EQ(names(model), (QStringList{"Hobby", "home", "pasted", "Work"}));
    // The reference tells what the item itself is, not what kind of listing it stands in.
    EXPECT_TRUE(ContentsModel::refOf(model.indexOfId(70)).isCard());
    EXPECT_EQ(ContentsModel::refOf(model.indexOfId(50)).value(), 0x50000032u);
}

TEST(ContentsModel, UpdatesMoveTheItemToWhereItsNameBelongs) {
    for (const RenameCase& c : renameCases()) {
        SCOPED_TRACE(c.what);
        // A fresh model for each case, as the expected orders all start from Alarm, bank, Mail.
        CheckedModel checked;
        ContentsModel& model = checked.model;
        model.fillCards(10, workCards());
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(model.updateCard(cardRecord(c.id, 10, c.newName, 9)));
        EXPECT_EQ(ids(model), c.order);
        EXPECT_EQ(model.indexOfId(c.id).data().toString(), QString::fromStdU16String(c.newName));
        // A rename that also moves the row still reports its data change exactly once, and so does
        // one that stays in place.
        EXPECT_EQ(changes.count(), 1);
        expectConsistent(model);
    }
}

TEST(ContentsModel, UpdatesIconAndProtectionAndRefusesItemsNotListed) {
    std::vector<int> askedIcons;
    CheckedModel checked([&](int icon) {
        askedIcons.push_back(icon);
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::red);
        // Only icon 8 yields a picture, so the same test sees both a missing and a present
        // decoration.
        return icon == 8 ? QIcon(pixmap) : QIcon();
    });
    ContentsModel& model = checked.model;
    model.fillCategories({categoryRecord(10, u"Work", true, 4), categoryRecord(20, u"home", false, 5)});

    EXPECT_FALSE(model.indexOfId(10).data(Qt::DecorationRole).isValid());  // a null icon is none
    // Only the latest request is compared, because the attached tester may ask for icons too.
    EXPECT_EQ(askedIcons.back(), 4);
    ASSERT_TRUE(model.updateCategory(categoryRecord(10, u"Archive", false, 8)));
    const QModelIndex archive = model.indexOfId(10);
    EXPECT_EQ(archive.row(), 0);
    // Dropping the protection also clears 0x40000000 from the reference, leaving 0x1000000A for id
    // 10.
    EXPECT_EQ(ContentsModel::refOf(archive).value(), 0x1000000Au);
    EXPECT_FALSE(archive.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(askedIcons.back(), 8);

    EXPECT_FALSE(model.updateCategory(categoryRecord(99, u"not listed")));
    // Id 20 is listed, but as a category, so an update with a card is refused instead of changing
    // the item's kind.
    EXPECT_FALSE(model.updateCard(cardRecord(20, 10, u"a category's id")));
    EXPECT_EQ(names(model), (QStringList{"Archive", "home"}));
}

TEST(ContentsModel, RemovesAnItemAndKeepsTheOthersInOrder) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    model.fillCards(10, workCards());
    ASSERT_TRUE(model.removeItem(12));
    EXPECT_EQ(ids(model), (std::vector<std::uint32_t>{13, 11}));
    EXPECT_FALSE(model.removeItem(12));
    EXPECT_FALSE(model.removeItem(0));
    // The id is free again.
    ASSERT_TRUE(model.insertCard(cardRecord(12, 10, u"back")));
    // "back" sorts between Alarm and Mail, so the card returns to the middle row.
    EXPECT_EQ(ids(model), (std::vector<std::uint32_t>{13, 12, 11}));
    expectConsistent(model);
}

TEST(ContentsModel, RenamingGoesThroughTheHandlerAndShowsTheStoredName) {
    CheckedModel checked;
    ContentsModel& model = checked.model;
    model.fillCards(10, workCards());
    // Without a handler nothing could store the name, so the edit is refused.
    EXPECT_FALSE(model.setData(model.indexOfId(11), QStringLiteral("no handler yet")));

    std::vector<std::pair<std::uint32_t, QString>> asked;
    // The handler returns the name as stored, or nullopt to refuse; the model shows the returned
    // name and not the typed one.
    model.setRenameHandler([&](std::uint32_t id, const QString& name) -> std::optional<QString> {
        asked.emplace_back(id, name);
        if (name == QStringLiteral("refused")) return std::nullopt;
        return name.left(3);  // the wallet cuts names
    });
    EXPECT_TRUE(model.flags(model.indexOfId(11)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.indexOfId(11), QString()));
    EXPECT_FALSE(model.setData(model.indexOfId(11), QStringLiteral("refused")));
    EXPECT_FALSE(model.setData(model.indexOfId(11), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_EQ(model.indexOfId(11).data().toString(), QStringLiteral("Mail"));

    EXPECT_TRUE(model.setData(model.indexOfId(11), QStringLiteral("Aardvark")));
    EXPECT_EQ(model.indexOfId(11).data().toString(), QStringLiteral("Aar"));
    // The place follows the stored name too: "Aar" sorts before "Alarm", so card 11 moves from
    // last to first.
    EXPECT_EQ(ids(model), (std::vector<std::uint32_t>{11, 13, 12}));
    // The two calls are "refused" and "Aardvark"; the edit under the display role is turned away
    // before the handler as well.
    ASSERT_EQ(asked.size(), 2u);  // the empty name never reaches the wallet
    EXPECT_EQ(asked.back(), (std::pair<std::uint32_t, QString>{11, QStringLiteral("Aardvark")}));
    expectConsistent(model);
}

// The status follows what the model lists; the count here is the number listed.
TEST(ContentsModel, StatusTextsFormatTheCountOfTheListing) {
    struct Case {
        const char* what;
        std::function<void(ContentsModel&)> fill;
        std::uint32_t stringId;
        media::StatusIcon icon;
    };
    const Case cases[] = {
        {"categories",
         [](ContentsModel& m) { m.fillCategories({categoryRecord(10, u"Work"), categoryRecord(20, u"home")}); },
         kCategoryCountString, media::StatusIcon::WalletCategories},
        {"a wallet without categories", [](ContentsModel& m) { m.fillCategories({}); }, kCategoryCountString,
         media::StatusIcon::WalletCategories},
        {"cards", [](ContentsModel& m) { m.fillCards(10, workCards()); }, kCardCountString,
         media::StatusIcon::CategoryCards},
        {"a category without cards", [](ContentsModel& m) { m.fillCards(30, {}); }, kCardCountString,
         media::StatusIcon::CategoryCards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedModel checked;
        c.fill(checked.model);
        const auto count = static_cast<std::uint32_t>(checked.model.rowCount());
        // The kind alone picks the string and the icon, so an empty listing of categories or cards
        // still gets a text with the count 0.
        const std::optional<ContentsStatus> status = statusText(checked.model.kind(), count);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->stringId, c.stringId);
        EXPECT_EQ(status->icon, c.icon);
        ASSERT_EQ(status->args.size(), 1u);
        EXPECT_EQ(status->args[0], store::MessageArg(count));
        // The string table has the text, and it takes the count.
        const std::string format = testing::resourceText(status->stringId);
        ASSERT_FALSE(format.empty());
        // Looks only for the digits of the count, so the wording of the string table can change
        // without breaking the test.
        EXPECT_NE(store::fillFormat(format, status->args).find(std::to_string(count)), std::string::npos);
    }

    // Nothing listed: the status bar keeps its text.
    CheckedModel checked;
    checked.model.fillCards(10, workCards());
    checked.model.clear();
    // The count of 3 is passed on purpose with nothing listed: the kind decides, whatever the
    // number.
    EXPECT_FALSE(statusText(checked.model.kind(), 3).has_value());
}


// ---- A long listing, given to the view a part at a time ----

constexpr int kLongListing = 600;

// Cards "Card 000" to "Card 599" of category 10 in name order, card i with id 1000 + i.
std::vector<ListedItem> longListing() {
    std::vector<ListedItem> items;
    for (int i = 0; i < kLongListing; ++i) {
        items.push_back({ItemRef::card(1000 + static_cast<std::uint32_t>(i)), QStringLiteral("Card %1").arg(i, 3, 10, QChar(u'0')), 7});
    }
    return items;
}

void fetchAll(ContentsModel& model) {
    while (model.canFetchMore({})) model.fetchMore({});
}

// Each change while part is fetched: the rows shown stay the first in name order, each row
// the view holds follows its item, and the whole listing keeps the order of a full sort.
TEST(ContentsModelLongListing, ChangesWhilePartIsFetchedKeepTheOrder) {
    struct Case {
        const char* what;
        std::function<void(ContentsModel&)> change;
        int rowsShownAfter;
        std::vector<std::pair<int, QString>> expected;  // rows of the fully fetched listing
    };
    const int first = ContentsModel::kFirstRows;
    const std::vector<Case> cases = {
        {"nothing", [](ContentsModel&) {}, first, {{599, "Card 599"}}},
        {"a card among the rows shown", [](ContentsModel& m) { m.insertCard(cardRecord(5000, 10, u"Card 010x")); },
         first + 1, {{11, "Card 010x"}, {600, "Card 599"}}},
        {"a card behind them", [](ContentsModel& m) { m.insertCard(cardRecord(5000, 10, u"Card 500x")); },
         first, {{501, "Card 500x"}}},
        {"a shown card removed", [](ContentsModel& m) { m.removeItem(1003); }, first - 1, {{3, "Card 004"}}},
        {"an unshown card removed", [](ContentsModel& m) { m.removeItem(1500); }, first, {{500, "Card 501"}}},
        {"a shown card renamed behind them", [](ContentsModel& m) { m.setItemText(1000, "Card 400x"); },
         401, {{0, "Card 001"}, {400, "Card 400x"}}},
        {"an unshown card renamed into them", [](ContentsModel& m) { m.setItemText(1500, "Card 005x"); },
         first + 1, {{6, "Card 005x"}, {501, "Card 501"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentsModel model({});  // the model tester would fetch rows itself
        model.fillSorted(ContentsKind::Cards, 10, longListing());
        std::vector<std::pair<QPersistentModelIndex, std::uint32_t>> held;
        for (int row = 0; row < model.rowCount(); ++row) held.emplace_back(model.index(row), 1000 + static_cast<std::uint32_t>(row));
        c.change(model);
        EXPECT_EQ(model.rowCount(), c.rowsShownAfter);
        for (const auto& [index, id] : held) {
            if (index.isValid()) {
                EXPECT_EQ(ContentsModel::refOf(index).id(), id);
            }
            EXPECT_EQ(index.isValid(), model.rowOfId(id) >= 0) << id;
        }
        expectConsistent(model);
        fetchAll(model);
        EXPECT_EQ(model.rowCount(), model.itemCount());
        for (const auto& [row, name] : c.expected) EXPECT_EQ(model.index(row).data().toString(), name) << row;
        expectConsistent(model);
    }
}

TEST(ContentsModelLongListing, RevealingAnItemFetchesTheRowsUpToIt) {
    ContentsModel model({});
    model.fillSorted(ContentsKind::Cards, 10, longListing());
    EXPECT_FALSE(model.indexOfId(1500).isValid());
    EXPECT_EQ(model.rowOfId(1500), 500);
    const QModelIndex item = model.revealId(1500);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.row(), 500);
    EXPECT_EQ(model.rowCount(), 501);
    EXPECT_EQ(model.itemCount(), kLongListing);
}

}  // namespace
}  // namespace stashfolio::views
