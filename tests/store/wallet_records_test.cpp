#include "store/wallet_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "store/text.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

using store::CardRecord;
using store::CategoryRecord;

class RecordsTest : public WalletTest {
protected:
    forms::FormCatalog forms;
    std::unique_ptr<store::WalletRecords> records;
    std::uint32_t plain = 0;
    std::uint32_t safe = 0;

    void SetUp() override {
        WalletTest::SetUp();
        host.texts[102] = "New card";
        createWallet();
        records = std::make_unique<store::WalletRecords>(*wallet, forms);
        plain = records->addCategory("Plain", 512, 0, 3);
        safe = records->addCategory("Safe", 500, 1, 7);
    }

    std::uint32_t addCard(std::uint32_t category, const std::string& name, const std::string& payload) {
        CardRecord card;
        card.setCategory(category);
        card.setForm(500);
        card.setName(store::utf8ToUtf16(name));
        return records->writeCard(card, bytesOf(payload));
    }

    void reopen() {
        wallet->close();
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
    }
};

TEST_F(RecordsTest, CardsReadBackAndProtectedOnesLieEncipheredOnDisk) {
    const auto open = addCard(plain, "Library", "plain payload");
    const auto secret = addCard(safe, "Bank", "secret payload");
    reopen();
    EXPECT_EQ(records->readCard(open)->payload, bytesOf("plain payload"));
    EXPECT_EQ(records->readCard(secret)->payload, bytesOf("secret payload"));

    const auto stored = storedCards();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].payload, bytesOf("plain payload"));
    EXPECT_EQ(stored[1].record.enciphered(), 1u);
    EXPECT_NE(stored[1].payload, bytesOf("secret payload"));
}

TEST_F(RecordsTest, LookupsMatchIdAndKindTogether) {
    const auto card = addCard(plain, "Card", "x");
    EXPECT_FALSE(records->readCategory(card));
    EXPECT_FALSE(records->readCardRecord(plain));
    EXPECT_FALSE(records->readCard(plain));
    EXPECT_EQ(records->isCategoryProtected(safe), 1u);
    EXPECT_EQ(records->isCategoryProtected(card), 0u);
    EXPECT_FALSE(records->renameCard(plain, "no"));
    EXPECT_EQ(records->deleteCategory(card), 0u);
}

TEST_F(RecordsTest, ListingsAndCountsInFileOrder) {
    const auto a = addCard(plain, "A", "1");
    const auto b = addCard(safe, "B", "2");
    const auto c = addCard(plain, "C", "3");
    EXPECT_EQ(records->countRecords().categories, 2u);
    EXPECT_EQ(records->cardCount(), 3u);
    EXPECT_EQ(records->countCardsInCategory(plain), 2u);
    EXPECT_EQ(records->listCardIds(plain), (std::vector<std::uint32_t>{a, c}));

    // A changed card moves to the end of the file.
    auto changed = *records->readCardRecord(a);
    ASSERT_EQ(records->writeCard(changed, bytesOf("1b")), a);
    EXPECT_EQ(records->listCardIds(plain), (std::vector<std::uint32_t>{c, a}));
    const auto listing = records->listAll();
    ASSERT_EQ(listing.categories.size(), 2u);
    ASSERT_EQ(listing.cards.size(), 3u);
    EXPECT_EQ(listing.cards[0].id(), b);
    EXPECT_EQ(listing.cards[2].id(), a);
    EXPECT_EQ(records->readCard(a)->payload, bytesOf("1b"));
}

TEST_F(RecordsTest, NameOrderFoldsOnlyAsciiLetters) {
    struct Case {
        std::u16string a, b;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {u"visa", u"VISA", std::strong_ordering::equal},
        {u"Apple", u"banana", std::strong_ordering::less},
        {u"Zoo", u"apple", std::strong_ordering::greater},
        {u"Visa", u"Visa 2", std::strong_ordering::less},
        {u"_x", u"ax", std::strong_ordering::less},  // '_' sorts before the folded 'a'
        {u"\u00C9t\u00E9", u"\u00E9t\u00E9", std::strong_ordering::less},  // É and é are not folded
    };
    for (const auto& c : cases) {
        CardRecord x, y;
        x.setName(c.a);
        y.setName(c.b);
        EXPECT_EQ(store::WalletRecords::compareCardNames(x, y), c.order)
            << store::utf16ToUtf8(c.a) << " / " << store::utf16ToUtf8(c.b);
    }
}

TEST_F(RecordsTest, WriteCardRefusesIncompleteCards) {
    const auto before = files.bytes(kPath);
    CardRecord noCategory;
    noCategory.setForm(500);
    CardRecord noForm;
    noForm.setCategory(plain);
    EXPECT_EQ(records->writeCard(noCategory, {}), 0u);
    EXPECT_EQ(records->writeCard(noForm, {}), 0u);
    EXPECT_EQ(files.bytes(kPath), before);
    CardRecord unknownCategory;
    unknownCategory.setForm(500);
    unknownCategory.setCategory(99);
    EXPECT_EQ(records->writeCard(unknownCategory, {}), 0u);
    EXPECT_EQ(records->cardCount(), 0u);
}

// Opened without its password the wallet key is unknown: enciphering with it would store bytes
// that no password reads back.
TEST_F(RecordsTest, WithoutThePasswordNothingIsEncipheredOrDeciphered) {
    addCard(safe, "Vault", "secret payload");
    wallet->close();
    ASSERT_EQ(wallet->open(kPath, ""), store::OpenResult::Opened);
    ASSERT_TRUE(wallet->isLocked());
    const std::vector<std::uint8_t> before = files.bytes(kPath);
    EXPECT_EQ(addCard(safe, "Another", "more"), 0u);
    EXPECT_FALSE(wallet->setCardsEncryption(safe, 0));
    EXPECT_EQ(files.bytes(kPath), before);
    EXPECT_NE(addCard(plain, "Open", "fine"), 0u);  // plain categories take cards as ever
}

TEST_F(RecordsTest, ProtectedCardWithoutPayloadStillCarriesTheFlag) {
    const auto id = addCard(safe, "Empty", "");
    EXPECT_EQ(records->readCardRecord(id)->enciphered(), 1u);
    EXPECT_EQ(records->readCardRecord(id)->payloadLength(), 0u);
}

TEST_F(RecordsTest, DeletingACategoryRemovesItsCards) {
    for (const char* name : {"one", "two", "three"}) addCard(safe, name, name);
    const auto kept = addCard(plain, "kept", "kept");
    EXPECT_EQ(records->deleteCategory(safe), 4u);
    EXPECT_FALSE(records->readCategory(safe));
    const auto listing = records->listAll();
    ASSERT_EQ(listing.cards.size(), 1u);
    EXPECT_EQ(listing.cards[0].id(), kept);
    EXPECT_EQ(files.bytes(kPath).size(), 844u + 252 + 252 + 4);
    EXPECT_TRUE(records->deleteCard(kept));
    EXPECT_FALSE(records->deleteCard(kept));
}

TEST_F(RecordsTest, ProtectionChangeReciphersOnDiskAndKeepsWrittenAt) {
    const auto id = addCard(plain, "Card", "the payload");
    const auto writtenAt = records->readCardRecord(id)->writtenAt();
    clock.advanceSeconds(120);

    auto category = *records->readCategory(plain);
    category.setProtected(1);
    ASSERT_TRUE(records->updateCategory(category));
    EXPECT_EQ(category.writtenAt(), clock.localNow());
    auto stored = storedCards();
    EXPECT_EQ(stored[0].record.enciphered(), 1u);
    EXPECT_NE(stored[0].payload, bytesOf("the payload"));
    EXPECT_EQ(stored[0].record.writtenAt(), writtenAt);
    EXPECT_EQ(records->readCard(id)->payload, bytesOf("the payload"));

    category.setProtected(0);
    ASSERT_TRUE(records->updateCategory(category));
    stored = storedCards();
    EXPECT_EQ(stored[0].record.enciphered(), 0u);
    EXPECT_EQ(stored[0].payload, bytesOf("the payload"));
}

TEST_F(RecordsTest, RenamingKeepsThePayloadByteForByte) {
    const auto id = addCard(safe, "Old name", "payload bytes");
    const auto before = storedCards()[0];
    clock.advanceSeconds(60);
    ASSERT_TRUE(records->renameCard(id, "New name"));
    const auto after = storedCards()[0];
    EXPECT_EQ(after.payload, before.payload);
    EXPECT_EQ(after.record.name(), u"New name");
    EXPECT_EQ(after.record.writtenAt(), clock.localNow());
    ASSERT_TRUE(records->renameCategory(safe, std::string(70, 'n')));
    EXPECT_EQ(records->readCategory(safe)->name().size(), 63u);
}

TEST_F(RecordsTest, CreateCardTakesTheFormAndTheWalletDefaults) {
    store::CardViewDefaults defaults{};
    defaults[store::cardview::kTextColour] = 0x112233;
    defaults[store::cardview::kBackColour] = 0xFFEEDD;
    defaults[store::cardview::kFieldLayoutWord] = 2;
    const auto id = records->createCard(515, plain, defaults);
    ASSERT_NE(id, 0u);
    const auto card = *records->readCardRecord(id);
    EXPECT_EQ(card.name(), u"New card");
    EXPECT_EQ(card.icon(), forms::findBuiltInForm(515)->icon);
    EXPECT_EQ(card.u32(store::format::card::kTextColour), 0x112233u);
    EXPECT_EQ(card.u32(store::format::card::kBackColour), 0xFFEEDDu);
    EXPECT_EQ(card.u16(store::format::card::kZoomChoice), 5u);
    EXPECT_EQ(card.u16(store::format::card::kZoomInUse), 1u);
    EXPECT_EQ(card.u16(store::format::card::kFieldLayout), 2u);
    EXPECT_EQ(card.payloadLength(), 0u);

    EXPECT_EQ(records->createCard(777, plain, defaults), 0u);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].textId, 517u);
    EXPECT_EQ(host.textOf(host.shown[0]),
              "This card was made with form 777, which is not available. Check the wallet's custom forms file.");
}

TEST_F(RecordsTest, AppendsCoverATrailingFragmentButKeepOtherDamage) {
    addCard(plain, "before", "x");
    files.bytes(kPath).resize(files.bytes(kPath).size() + 100, 0x26);  // a cut-short append
    const auto after = addCard(plain, "after", "y");
    EXPECT_EQ(records->listCardIds(plain).back(), after);

    // Bytes that are not a fragment stay for the rebuild: what follows them is unreachable.
    files.bytes(kPath).resize(files.bytes(kPath).size() + 300, 0x11);
    const auto size = files.bytes(kPath).size();
    addCard(plain, "hidden", "z");
    EXPECT_GT(files.bytes(kPath).size(), size);
    EXPECT_EQ(records->countCardsInCategory(plain), 2u);
}

// Every change, interrupted at each of its writes, truncations, syncs and renames in turn
// (whole or cut short, with every later call failing as after a crash), leaves a wallet that
// opens with its password and holds every card once, in its old or its new form.
class InterruptedChangeTest : public RecordsTest {
protected:
    struct CardState {
        std::u16string name;
        std::uint32_t category;
        std::vector<std::uint8_t> payload;
        bool operator==(const CardState&) const = default;
    };
    using Snapshot = std::map<std::uint32_t, CardState>;

    std::uint32_t first = 0, second = 0, third = 0;

    void SetUp() override {
        RecordsTest::SetUp();
        // Long names, so that a record written over halfway would show.
        first = addCard(safe, "the first card, with a name of sixty characters or so....", "first secret payload");
        second = addCard(plain, "second", "second payload");
        third = addCard(safe, "third", "third secret payload");
    }

    // Opens with whichever password verifies and reads every card; fails the test on a card
    // that appears twice.
    Snapshot readAll(const std::vector<std::string>& passwords) {
        wallet->close();
        files.clearFaults();
        EXPECT_EQ(wallet->open(kPath, ""), store::OpenResult::Opened);
        for (const auto& password : passwords) {
            if (wallet->checkPassword(password, true)) break;
        }
        EXPECT_FALSE(wallet->isLocked());
        Snapshot snapshot;
        std::set<std::uint32_t> seen;
        for (const auto& card : records->listAll().cards) {
            EXPECT_TRUE(seen.insert(card.id()).second) << "card " << card.id() << " twice";
            const auto content = records->readCard(card.id());
            EXPECT_TRUE(content);
            if (content) snapshot[card.id()] = {card.name(), card.category(), content->payload};
        }
        return snapshot;
    }

    void expectOldOrNew(const Snapshot& seen, const Snapshot& before, const Snapshot& after) {
        std::set<std::uint32_t> ids;
        for (const auto* s : {&seen, &before, &after}) {
            for (const auto& [id, state] : *s) ids.insert(id);
        }
        for (const auto id : ids) {
            const auto in = [id](const Snapshot& s) { return s.find(id); };
            const bool present = in(seen) != seen.end();
            const bool wasThere = in(before) != before.end();
            const bool staysThere = in(after) != after.end();
            if (!present) {
                EXPECT_TRUE(!wasThere || !staysThere) << "card " << id << " lost";
                continue;
            }
            const bool isOld = wasThere && in(before)->second == in(seen)->second;
            const bool isNew = staysThere && in(after)->second == in(seen)->second;
            EXPECT_TRUE(isOld || isNew) << "card " << id << " torn";
        }
    }

    void checkEveryInterruption(const std::function<void()>& change,
                                const std::vector<std::string>& passwords = {kPassword}) {
        const auto original = files.bytes(kPath);
        const Snapshot before = readAll(passwords);
        files.clearFaults();
        change();
        const int mutations = files.mutationCount();
        const Snapshot after = readAll(passwords);
        ASSERT_GT(mutations, 0);
        for (int failAt = 1; failAt <= mutations; ++failAt) {
            for (bool torn : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "mutation " << failAt << (torn ? " cut short" : ""));
                wallet->close();
                files.setBytes(kPath, original);
                files.clearFaults();
                ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
                files.clearFaults();
                files.setCrashMode(true);
                files.setTornWrites(torn);
                files.failAtMutation(failAt);
                change();
                expectOldOrNew(readAll(passwords), before, after);
            }
        }
    }
};

TEST_F(InterruptedChangeTest, AddCategory) {
    checkEveryInterruption([&] { records->addCategory("Added", 500, 1, 2); });
}

TEST_F(InterruptedChangeTest, WriteNewCard) {
    checkEveryInterruption([&] { addCard(safe, "new", "new payload"); });
}

TEST_F(InterruptedChangeTest, WriteExistingCard) {
    checkEveryInterruption([&] {
        auto card = *records->readCardRecord(first);
        card.setName(u"first, changed");
        records->writeCard(card, bytesOf("changed payload of the first"));
    });
}

TEST_F(InterruptedChangeTest, MoveCardToAnotherCategory) {
    checkEveryInterruption([&] {
        auto card = *records->readCardRecord(first);
        card.setCategory(plain);
        records->writeCard(card, records->readCard(first)->payload);
    });
}

TEST_F(InterruptedChangeTest, RenameCard) {
    checkEveryInterruption([&] { records->renameCard(first, "renamed with another long name, sixty characters long..."); });
}

TEST_F(InterruptedChangeTest, DeleteCard) {
    checkEveryInterruption([&] { records->deleteCard(third); });
}

TEST_F(InterruptedChangeTest, DeleteCategory) {
    checkEveryInterruption([&] { records->deleteCategory(safe); });
}

TEST_F(InterruptedChangeTest, UpdateCategoryProtection) {
    checkEveryInterruption([&] {
        auto category = *records->readCategory(safe);
        category.setProtected(0);
        records->updateCategory(category);
    });
}

TEST_F(InterruptedChangeTest, PasswordChange) {
    checkEveryInterruption([&] { wallet->setPassword("another password", kPassword); },
                           {kPassword, "another password"});
}

}  // namespace
}  // namespace stashfolio::testing
