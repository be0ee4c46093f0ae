#include "store/wallet_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

#include "forms/card_forms.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "support/faulty_file_system.h"
#include "support/hex.h"
#include "support/single_faults.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

using store::CardRecord;
using store::CategoryRecord;
using testing::fromHex;
using testing::toHex;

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

// Where the data end is known from the listing or from the program's own last write while
// the file keeps its size: an addition reads the header and what lies behind the data, and
// never walks the file again. The added card is the last one a new walk finds.
TEST_F(RecordsTest, AnAdditionAfterAListingOrARewriteDoesNotWalkTheFileAgain) {
    for (int i = 0; i < 3000; ++i) appendCard(plain, std::vector<std::uint8_t>(1200, 7), false);  // 4.4 MB
    wallet->close();
    FaultyFileSystem counted(files);
    store::WalletFile opened{store::WalletServices{counted, clock, host}};
    ASSERT_EQ(opened.open(kPath, kPassword), store::OpenResult::Opened);
    store::WalletRecords onCounted(opened, forms);
    const auto addCounted = [&](const std::string& name) {
        CardRecord card;
        card.setCategory(plain);
        card.setForm(500);
        card.setName(store::utf8ToUtf16(name));
        counted.failRead(0);
        const std::uint32_t id = onCounted.writeCard(card, bytesOf("new"));
        EXPECT_NE(id, 0u);
        return std::pair{id, counted.reads()};
    };
    counted.failRead(0);
    const auto listed = onCounted.listAll();
    const int walk = counted.reads();
    ASSERT_GE(walk, 5);

    const auto [first, firstReads] = addCounted("After the listing");
    EXPECT_LE(firstReads, 3) << "the category's block and the header twice";
    ASSERT_TRUE(onCounted.renameCard(listed.cards.front().id(), "Renamed"));
    const auto [second, secondReads] = addCounted("After the rename");
    EXPECT_LE(secondReads, 3);
    const auto cards = onCounted.listAll().cards;
    ASSERT_EQ(cards.size(), listed.cards.size() + 2);
    EXPECT_EQ(cards[cards.size() - 2].id(), first);
    EXPECT_EQ(cards.back().id(), second);
    EXPECT_FALSE(opened.unreachedBytes());
}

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

// One card of a protected category as it must lie on disk, worked out by hand from the rules
// of the format. The wallet's salt comes from 2026-12-18 10:42:37 UTC and its password is
// "correct horse", so the key is 2e588dc7a3e9e42b96dad88bdc5ec687 (see WalletKeyTest). The
// payload holds field 501 "4111 1111 1111" (15 units with the terminator: 30 bytes and 2 of
// padding) and the notes, item 400, "Call the bank first" (40 bytes); it is enciphered with RC4
// under the key from the start of the key stream.
TEST_F(RecordsTest, ProtectedCardLiesOnDiskAsTheFormatSays) {
    store::PayloadBuffer payload;
    ASSERT_TRUE(payload.addText(501, "4111 1111 1111"));
    ASSERT_TRUE(payload.addLongText(store::item_id::kNotes, "Call the bank first"));
    ASSERT_EQ(toHex(payload.data()),
              "f50100002000000034003100310031002000310031003100310020003100310031003100000000"
              "009001000028000000430061006c006c0020007400680065002000620061006e006b0020006600"
              "69007200730074000000");
    CardRecord card;
    card.setCategory(safe);
    card.setForm(500);
    card.setIcon(9);
    card.setU32(store::format::card::kTextColour, 0x336699);
    card.setU32(store::format::card::kBackColour, 0xF0E0D0);
    card.setU16(store::format::card::kZoomChoice, 5);
    card.setU16(store::format::card::kZoomInUse, 1);
    card.setU16(store::format::card::kFieldLayout, 1);
    card.setName(u"Visa card");
    const std::vector<std::uint8_t> plainPayload(payload.data().begin(), payload.data().end());
    ASSERT_EQ(records->writeCard(card, plainPayload), 53251u);  // after the two categories

    std::vector<std::uint8_t> expected(252, 0);
    const auto put = [&](std::size_t at, std::string_view hex) {
        const auto bytes = fromHex(hex);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "26f4f426");                          // card tag
    put(4, "03d00000");                          // id 53251
    put(8, "ea070c00050012000a002a0025007b00");  // written at 2026-12-18 (Fri) 10:42:37.123
    put(24, "01000000");                         // enciphered
    put(28, "02d00000");                         // category 53250
    put(32, "f4010000");                         // form 500
    put(36, "09000000");                         // icon
    put(48, "99663300d0e0f000");                 // text and background colours
    put(56, "05000100");                         // zoom choice 5, zoom in use 1
    put(64, "0100");                             // field layout
    put(68, "58000000");                         // payload length 88
    put(76, "560069007300610020006300610072006400");  // "Visa card"
    const std::string cipher =
        "713a6173103fa8588c4b90e03ff52c682c3e97c9c212ee4a8866b017b80b8505e753690f3dd58113eb97"
        "a2f77edc72f4ac2120cb47e530d65caf2a161980a80d87f8fd0dc09a50c756177e41f203586273daa630"
        "4077aded";
    const auto& file = files.bytes(kPath);
    ASSERT_EQ(file.size(), 844u + 2 * 252 + 252 + 88);
    const std::vector<std::uint8_t> stored(file.end() - 252 - 88, file.end());
    EXPECT_EQ(toHex(stored), toHex(expected) + cipher);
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

// A read that comes back short although the file's size promised the bytes failed: a walk
// does not end there as if the data did, and an open does not call the wallet foreign.
TEST_F(RecordsTest, AReadThatEndsEarlyIsAFailedReadNotTheEndOfTheData) {
    addCard(plain, "A", "1");
    files.clearFaults();
    files.cutReadsShortAt(1);
    records->listAll();
    EXPECT_EQ(wallet->lastError(), store::FileError::Io);
    files.clearFaults();
    EXPECT_EQ(records->listAll().cards.size(), 1u);
    EXPECT_EQ(wallet->lastError(), store::FileError::None);

    wallet->close();
    files.clearFaults();
    files.cutReadsShortAt(1);
    EXPECT_EQ(wallet->open(kPath, kPassword), store::OpenResult::CannotOpen);
    EXPECT_EQ(wallet->lastError(), store::FileError::Io);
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
    for (const std::uint32_t category : {safe, plain}) {
        auto record = records->readCategory(category);
        record->setProtected(record->isProtected() ? 0 : 1);
        EXPECT_FALSE(records->updateCategory(*record));
    }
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

// However a card is written, its bytes on disk follow the category it lands in: a protected
// card edited stays enciphered, moved to a plain category it lies in the clear with flag 0,
// moved back it is enciphered again.
TEST_F(RecordsTest, RewrittenCardsAreEncipheredExactlyInProtectedCategories) {
    const auto id = addCard(safe, "Bank", "PIN 2468");
    struct Step {
        const char* what;
        std::uint32_t category;
        const char* payload;
    };
    const Step steps[] = {
        {"edited", safe, "PIN 1357, edited"},
        {"moved to a plain category", plain, "PIN 1357, edited"},
        {"moved back", safe, "PIN 1357, edited"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        auto card = *records->readCardRecord(id);
        card.setCategory(step.category);
        ASSERT_EQ(records->writeCard(card, bytesOf(step.payload)), id);
        const bool isProtected = step.category == safe;
        const auto stored = storedCards();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].record.enciphered(), isProtected ? 1u : 0u);
        const auto value = bytesOf(step.payload);
        const auto& file = files.bytes(kPath);
        const bool inTheClear = std::search(file.begin(), file.end(), value.begin(), value.end()) != file.end();
        EXPECT_EQ(inTheClear, !isProtected);
        EXPECT_EQ(plainPayload(stored[0], wallet->key()), value);
        EXPECT_EQ(records->readCard(id)->payload, value);
    }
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

TEST_F(RecordsTest, AppendsCoverATrailingFragmentButRefuseOtherDamage) {
    addCard(plain, "before", "x");
    files.bytes(kPath).resize(files.bytes(kPath).size() + 100, 0x26);  // a cut-short append
    const auto after = addCard(plain, "after", "y");
    EXPECT_EQ(records->listCardIds(plain).back(), after);

    // Bytes that are not a torn record stay for the rebuild: an addition behind them could
    // never be reached, so it is refused and the file is left as it is.
    files.bytes(kPath).resize(files.bytes(kPath).size() + 300, 0x11);
    const auto before = files.bytes(kPath);
    EXPECT_EQ(addCard(plain, "hidden", "z"), 0u);
    EXPECT_TRUE(wallet->refusedForDamage());
    EXPECT_EQ(records->addCategory("Hidden", 500, 0, 1), 0u);
    EXPECT_TRUE(wallet->refusedForDamage());
    EXPECT_EQ(records->countCardsInCategory(plain), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(before.begin() + 844, before.end()),
              std::vector<std::uint8_t>(files.bytes(kPath).begin() + 844, files.bytes(kPath).end()));

    // A change that rewrites the wallet puts its card before the damage, where walks find it.
    CardRecord card = *records->readCardRecord(after);
    card.setName(u"moved");
    ASSERT_NE(records->writeCard(card, bytesOf("y")), 0u);
    EXPECT_EQ(records->listCardRecords(plain).back().name(), u"moved");
    EXPECT_EQ(files.bytes(kPath).size(), before.size());
}

// Less than one record behind the last one can only be an append cut short, and so can a card
// whose record is whole but whose payload is cut; one record's worth of other bytes, or more,
// could be a record of its own: damage, which an add does not cover.
TEST_F(RecordsTest, OneRecordsWorthOfStrayBytesIsDamageAndOneByteLessATornAppend) {
    constexpr std::size_t kRecord = store::format::kRecordSize;
    addCard(plain, "before", "x");
    const auto intact = files.bytes(kPath);
    addCard(plain, "cut", std::string(40, 'c'));
    const std::vector<std::uint8_t> cutCard(files.bytes(kPath).begin() + static_cast<std::ptrdiff_t>(intact.size()),
                                            files.bytes(kPath).end());
    const struct {
        const char* name;
        std::vector<std::uint8_t> tail;
        bool covered;
    } cases[] = {
        {"stray bytes, one short of a record", std::vector<std::uint8_t>(kRecord - 1, 0x11), true},
        {"stray bytes, a record's worth", std::vector<std::uint8_t>(kRecord, 0x11), false},
        {"stray bytes, one more than a record", std::vector<std::uint8_t>(kRecord + 1, 0x11), false},
        {"a card whose payload is cut off whole", {cutCard.begin(), cutCard.begin() + kRecord}, true},
        {"a card one byte short of its payload", {cutCard.begin(), cutCard.end() - 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wallet->close();
        auto damaged = intact;
        damaged.insert(damaged.end(), c.tail.begin(), c.tail.end());
        files.setBytes(kPath, damaged);
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
        const auto added = addCard(plain, "after", "y");
        EXPECT_EQ(added != 0, c.covered);
        EXPECT_EQ(wallet->refusedForDamage(), !c.covered);
        if (c.covered) {
            EXPECT_EQ(records->listCardIds(plain).back(), added);
            EXPECT_EQ(files.bytes(kPath).size(), intact.size() + kRecord + 1);
        } else {
            EXPECT_EQ(files.bytes(kPath), damaged);
        }
    }
}

// An add cut short at any length leaves part of a record at the end of the file. The next
// add replaces it, or, where the part could hold records of its own (a tag in the cut
// payload), refuses and leaves the file alone; an add that reports success is always found.
TEST_F(RecordsTest, AnAddAfterAnAppendCutAtAnyLengthIsFoundOrRefused) {
    const auto kept = addCard(plain, "kept", "kept payload");
    for (const bool tagInPayload : {false, true}) {
        SCOPED_TRACE(tagInPayload ? "a tag in the payload" : "no tag in the payload");
        std::string payload(600, 'n');
        if (tagInPayload) payload.replace(300, 4, "\x26\xF4\xF4\x26");
        const auto before = files.bytes(kPath);
        ASSERT_NE(addCard(plain, "cut", payload), 0u);
        const auto whole = files.bytes(kPath);
        int refused = 0;
        for (std::size_t length = 0; before.size() + length <= whole.size(); ++length) {
            SCOPED_TRACE(length);
            wallet->close();
            std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(before.size() + length));
            files.setBytes(kPath, cut);
            ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
            const auto id = addCard(plain, "next", "next payload");
            if (id == 0) {
                EXPECT_TRUE(tagInPayload);
                EXPECT_TRUE(wallet->refusedForDamage());
                EXPECT_TRUE(std::equal(cut.begin() + 844, cut.end(), files.bytes(kPath).begin() + 844));
                ++refused;
                continue;
            }
            const auto ids = records->listCardIds(plain);
            ASSERT_GE(ids.size(), 2u);
            EXPECT_EQ(ids.front(), kept);
            EXPECT_EQ(ids.back(), id);
            EXPECT_EQ(records->readCard(id)->payload, bytesOf("next payload"));
        }
        EXPECT_EQ(refused > 0, tagInPayload);
    }
}

// Every change, interrupted at each of its writes, truncations, syncs and renames in turn
// (whole or cut short, with every later call failing as after a crash), or with the file
// reading short from any one of its reads on, leaves a wallet that opens with its password and
// holds every record once, in its old or its new form, and every card on disk as its category
// says. The old and new forms are written out by each test, not read from the program.
class InterruptedChangeTest : public RecordsTest {
protected:
    // A card, or a category when category is 0 (ids are unique across both kinds).
    struct State {
        std::u16string name;
        std::uint32_t category = 0;
        std::uint32_t protection = 0;  // categories only
        std::vector<std::uint8_t> payload;  // cards only, in the clear
        bool operator==(const State&) const = default;
    };
    using Snapshot = std::map<std::uint32_t, State>;

    static constexpr const char16_t* kFirstName = u"the first card, with a name of sixty characters or so....";
    std::uint32_t first = 0, second = 0, third = 0;
    Snapshot before;
    // Off for a change that leaves cards enciphered otherwise than their category says.
    bool storedAsCategoriesSay = true;

    void SetUp() override {
        RecordsTest::SetUp();
        // Long names, so that a record written over halfway would show.
        first = addCard(safe, store::utf16ToUtf8(kFirstName), "first secret payload");
        second = addCard(plain, "second", "second payload");
        third = addCard(safe, "third", "third secret payload");
        before = {{plain, {u"Plain", 0, 0, {}}},
                  {safe, {u"Safe", 0, 1, {}}},
                  {first, {kFirstName, safe, 0, bytesOf("first secret payload")}},
                  {second, {u"second", plain, 0, bytesOf("second payload")}},
                  {third, {u"third", safe, 0, bytesOf("third secret payload")}}};
    }

    // Ids come from one counter: the next record gets the one after the last handed out.
    std::uint32_t nextId() const { return third + 1; }

    // Opens with whichever password verifies and reads every record; fails the test on a
    // record that appears twice or a card that lies on disk against its category.
    Snapshot readAll(const std::vector<std::string>& passwords) {
        wallet->close();
        files.clearFaults();
        EXPECT_EQ(wallet->open(kPath, ""), store::OpenResult::Opened);
        for (const auto& password : passwords) {
            if (wallet->checkPassword(password, true)) break;
        }
        EXPECT_FALSE(wallet->isLocked());
        Snapshot snapshot;
        const auto keep = [&](std::uint32_t id, State state) {
            EXPECT_TRUE(snapshot.emplace(id, std::move(state)).second) << "record " << id << " twice";
        };
        const auto listing = records->listAll();
        for (const auto& category : listing.categories) {
            keep(category.id(), {category.name(), 0, category.protectedFlag(), {}});
        }
        for (const auto& card : listing.cards) {
            const auto content = records->readCard(card.id());
            EXPECT_TRUE(content);
            if (content) keep(card.id(), {card.name(), card.category(), 0, content->payload});
        }
        if (storedAsCategoriesSay) expectStoredAsTheirCategoriesSay(snapshot);
        return snapshot;
    }

    // A card of a protected category carries the flag and its bytes are not in the clear; a
    // card of a plain one lies in the clear with flag 0.
    void expectStoredAsTheirCategoriesSay(const Snapshot& snapshot) {
        for (const auto& stored : storedCards()) {
            const auto id = stored.record.id();
            const auto category = snapshot.find(stored.record.category());
            const auto card = snapshot.find(id);
            ASSERT_TRUE(category != snapshot.end() && card != snapshot.end()) << "card " << id;
            const bool isProtected = category->second.protection == 1;
            EXPECT_EQ(stored.record.enciphered(), isProtected ? 1u : 0u) << "card " << id;
            EXPECT_EQ(stored.payload == card->second.payload, !isProtected) << "card " << id;
        }
    }

    void expectOldOrNew(const Snapshot& seen, const Snapshot& after) {
        std::set<std::uint32_t> ids;
        for (const Snapshot* s : std::array<const Snapshot*, 3>{&seen, &before, &after}) {
            for (const auto& [id, state] : *s) ids.insert(id);
        }
        for (const auto id : ids) {
            const auto in = [id](const Snapshot& s) { return s.find(id); };
            const bool present = in(seen) != seen.end();
            const bool wasThere = in(before) != before.end();
            const bool staysThere = in(after) != after.end();
            if (!present) {
                EXPECT_TRUE(!wasThere || !staysThere) << "record " << id << " lost";
                continue;
            }
            const bool isOld = wasThere && in(before)->second == in(seen)->second;
            const bool isNew = staysThere && in(after)->second == in(seen)->second;
            EXPECT_TRUE(isOld || isNew) << "record " << id << " torn";
        }
    }

    // Runs the change once whole, where it must give `after`, then once for every fault.
    void checkEveryInterruption(const std::function<void()>& change, const Snapshot& after,
                                const std::vector<std::string>& passwords = {kPassword}) {
        const auto original = files.bytes(kPath);
        ASSERT_EQ(readAll(passwords), before);
        files.clearFaults();
        change();
        const int mutations = files.mutationCount();
        const int reads = files.readCount();
        ASSERT_EQ(readAll(passwords), after);
        ASSERT_GT(mutations, 0);
        const auto runWith = [&](const std::function<void()>& fault) {
            wallet->close();
            files.setBytes(kPath, original);
            files.clearFaults();
            ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
            files.clearFaults();
            fault();
            change();
            expectOldOrNew(readAll(passwords), after);
        };
        for (int failAt = 1; failAt <= mutations; ++failAt) {
            for (bool torn : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "mutation " << failAt << (torn ? " cut short" : ""));
                runWith([&] {
                    files.setCrashMode(true);
                    files.setTornWrites(torn);
                    files.failAtMutation(failAt);
                });
            }
        }
        for (int cutAt = 1; cutAt <= reads; ++cutAt) {
            SCOPED_TRACE(::testing::Message() << "reads short from read " << cutAt);
            runWith([&] { files.cutReadsShortAt(cutAt); });
        }
    }

    // A change that tells whether it reported success, and the passwords that may open after it.
    struct Change {
        const char* name;
        std::function<bool()> run;
        std::vector<std::string> passwords;
    };

    std::vector<Change> everyChange() {
        const auto rewriteFirst = [this](std::uint32_t category) {
            auto card = records->readCardRecord(first);
            if (!card) return false;
            const auto content = records->readCard(first);
            if (!content) return false;
            card->setCategory(category);
            card->setName(u"first, changed");
            return records->writeCard(*card, content->payload) != 0;
        };
        const auto protect = [this](std::uint32_t category, std::uint32_t flag) {
            auto record = records->readCategory(category);
            if (!record) return false;
            record->setProtected(flag);
            return records->updateCategory(*record);
        };
        return {
            {"add category", [=, this] { return records->addCategory("Added", 500, 1, 2) != 0; }, {kPassword}},
            {"add card", [=, this] { return addCard(safe, "new", "new payload") != 0; }, {kPassword}},
            {"store card", [=, this] { return rewriteFirst(safe); }, {kPassword}},
            {"move card", [=, this] { return rewriteFirst(plain); }, {kPassword}},
            {"rename card", [=, this] { return records->renameCard(second, "renamed"); }, {kPassword}},
            {"rename category", [=, this] { return records->renameCategory(plain, "renamed"); }, {kPassword}},
            {"delete card", [=, this] { return records->deleteCard(third); }, {kPassword}},
            {"delete category", [=, this] { return records->deleteCategory(safe) != 0; }, {kPassword}},
            {"protection off", [=, this] { return protect(safe, 0); }, {kPassword}},
            {"protection on", [=, this] { return protect(plain, 1); }, {kPassword}},
            {"decipher all", [=, this] { return wallet->setCardsEncryption(0, 0); }, {kPassword}},
            {"password", [=, this] { return wallet->setPassword("another password", kPassword); },
             {kPassword, "another password"}},
        };
    }

    Snapshot beforeWith(const std::function<void(Snapshot&)>& edit) const {
        Snapshot after = before;
        edit(after);
        return after;
    }
};

// Every change, with a read failing at each of its reads in turn: it either reports failure,
// names the cause and leaves every card as it was, or it reports success and every card is as
// the change makes it.
TEST_F(InterruptedChangeTest, AReadErrorAnywhereStopsTheChangeOrLetsItFinishWhole) {
    const std::vector<Change> changes = everyChange();
    const auto original = files.bytes(kPath);
    const auto reopen = [&] {
        wallet->close();
        files.setBytes(kPath, original);
        files.clearFaults();
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
        files.clearFaults();
    };
    struct State {
        Snapshot cards;
        std::vector<std::u16string> categories;  // names, marked when protected
        std::vector<std::uint32_t> enciphered;   // the cards' flags
        bool oldPasswordOpens;
        bool operator==(const State&) const = default;
    };
    const auto stateOf = [&](const std::vector<std::string>& passwords) {
        State state{readAll(passwords), {}, {}, wallet->checkPassword(kPassword, false)};
        const auto listing = records->listAll();
        for (const auto& category : listing.categories) {
            state.categories.push_back(category.name() + (category.isProtected() ? u" *" : u""));
        }
        for (const auto& card : listing.cards) state.enciphered.push_back(card.enciphered());
        return state;
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        storedAsCategoriesSay = std::string_view(change.name) != "decipher all";
        reopen();
        const State before = stateOf(change.passwords);
        reopen();
        ASSERT_TRUE(change.run());
        const int reads = files.readCount();
        const State after = stateOf(change.passwords);
        ASSERT_FALSE(before == after);
        ASSERT_GT(reads, 0);
        for (int failing = 1; failing <= reads; ++failing) {
            SCOPED_TRACE(::testing::Message() << "read " << failing << " of " << reads);
            reopen();
            files.failAtRead(failing);
            const bool done = change.run();
            if (!done) {
                EXPECT_EQ(wallet->lastError(), store::FileError::Io);
            }
            EXPECT_TRUE(stateOf(change.passwords) == (done ? after : before));
        }
    }
}

// Every change with one call of the file layer failing alone while every other one goes
// through, as when a sync fails once or the disk fills up in the middle of a write: the change
// reports failure with its cause, and every record is there in its old or its new form.
TEST_F(InterruptedChangeTest, OneCallFailingAloneIsToldAndLeavesEveryRecordOldOrNew) {
    FaultyFileSystem faulty(files);
    wallet->close();
    wallet = makeWallet(&faulty);
    records = std::make_unique<store::WalletRecords>(*wallet, forms);
    const auto original = files.bytes(kPath);
    const auto reopen = [&] {
        wallet->close();
        files.setBytes(kPath, original);
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);
    };
    std::vector<Change> changes = everyChange();
    changes.push_back({"settings", [this] {
                           store::SecuritySettings security{};
                           if (!wallet->getSettings(&security, nullptr, nullptr)) return false;
                           security[store::security::kAutoLockOn] ^= 1;
                           return wallet->setSettings(&security, nullptr, nullptr);
                       },
                       {kPassword}});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        storedAsCategoriesSay = std::string_view(change.name) != "decipher all";
        reopen();
        ASSERT_TRUE(change.run());
        const Snapshot after = readAll(change.passwords);
        forEachSingleFault(faulty, reopen, change.run, [&](const SingleFault&, bool reported) {
            EXPECT_FALSE(reported);
            EXPECT_NE(wallet->lastError(), store::FileError::None);
            expectOldOrNew(readAll(change.passwords), after);
        });
    }
}

TEST_F(InterruptedChangeTest, AddCategory) {
    checkEveryInterruption([&] { records->addCategory("Added", 500, 1, 2); },
                           beforeWith([&](Snapshot& s) { s[nextId()] = {u"Added", 0, 1, {}}; }));
}

TEST_F(InterruptedChangeTest, WriteNewCard) {
    checkEveryInterruption([&] { addCard(safe, "new", "new payload"); }, beforeWith([&](Snapshot& s) {
        s[nextId()] = {u"new", safe, 0, bytesOf("new payload")};
    }));
}

TEST_F(InterruptedChangeTest, WriteExistingCard) {
    checkEveryInterruption(
        [&] {
            auto card = records->readCardRecord(first);  // none when the file reads short
            if (!card) return;
            card->setName(u"first, changed");
            records->writeCard(*card, bytesOf("changed payload of the first"));
        },
        beforeWith([&](Snapshot& s) { s[first] = {u"first, changed", safe, 0, bytesOf("changed payload of the first")}; }));
}

TEST_F(InterruptedChangeTest, MoveCardToAnotherCategory) {
    checkEveryInterruption(
        [&] {
            auto card = records->readCard(first);
            if (!card) return;
            card->record.setCategory(plain);
            records->writeCard(card->record, card->payload);
        },
        beforeWith([&](Snapshot& s) { s[first].category = plain; }));
}

TEST_F(InterruptedChangeTest, RenameCard) {
    constexpr const char16_t* kName = u"renamed with another long name, sixty characters long...";
    checkEveryInterruption([&] { records->renameCard(first, store::utf16ToUtf8(kName)); },
                           beforeWith([&](Snapshot& s) { s[first].name = kName; }));
}

TEST_F(InterruptedChangeTest, DeleteCard) {
    checkEveryInterruption([&] { records->deleteCard(third); },
                           beforeWith([&](Snapshot& s) { s.erase(third); }));
}

TEST_F(InterruptedChangeTest, DeleteCategory) {
    checkEveryInterruption([&] { records->deleteCategory(safe); }, beforeWith([&](Snapshot& s) {
        for (const auto id : {safe, first, third}) s.erase(id);
    }));
}

TEST_F(InterruptedChangeTest, UpdateCategoryProtection) {
    checkEveryInterruption(
        [&] {
            auto category = records->readCategory(safe);
            if (!category) return;
            category->setProtected(0);
            records->updateCategory(*category);
        },
        beforeWith([&](Snapshot& s) { s[safe].protection = 0; }));
}

TEST_F(InterruptedChangeTest, PasswordChange) {
    checkEveryInterruption([&] { wallet->setPassword("another password", kPassword); }, before,
                           {kPassword, "another password"});
}

}  // namespace
}  // namespace stashfolio::testing
