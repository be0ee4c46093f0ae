#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "forms/card_search.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "store/wallet_records.h"
#include "store/wallet_fixture.h"

namespace stashfolio::forms {
namespace {

class CardSearchTest : public testing::WalletTest {
protected:
    FormCatalog catalog;
    CardSearch search;
    std::uint32_t plainCategory = 0;
    std::uint32_t secretCategory = 0;

    void SetUp() override {
        WalletTest::SetUp();
        createWallet();
        store::WalletRecords records(*wallet, catalog);
        plainCategory = records.addCategory("Cards", 500, 0, 1);
        secretCategory = records.addCategory("Vault", 500, 1, 2);
    }

    std::uint32_t addCard(std::uint32_t category, const std::string& name, const std::string& number,
                          const std::string& notes, std::uint32_t form = 500) {
        // The number is stored under id 5001 and the notes as long text, so a search can hit
        // either. Empty strings are added as well. The result is the id of the new card.
        store::PayloadBuffer payload;
        payload.addText(5001, number);
        payload.addLongText(store::item_id::kNotes, notes);
        store::CardRecord record;
        record.setCategory(category);
        record.setForm(form);
        record.setIcon(7);
        record.setName(store::utf8ToUtf16(name));
        store::WalletRecords records(*wallet, catalog);
        const auto data = payload.data();
        return records.writeCard(record, {data.begin(), data.end()});
    }

    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < search.resultCount(); ++i) list.push_back(search.resultAt(i)->name);
        return list;
    }

    void reopen(std::string_view password) {
        // Goes on with a new wallet object on the same path, so that a password given to the old
        // one does not carry over. Opened with an empty password, the wallet with its protected
        // card comes up locked.
        wallet->close();
        wallet = makeWallet();
        wallet->open(kPath, password);
    }
};

TEST_F(CardSearchTest, FindsTextInNamesAndPayloadsWithoutRegardToCase) {
    addCard(plainCategory, "VISA", "4111", "");
    addCard(plainCategory, "Bank", "0042", "the Visa card");
    // "visit" and "a vis a" come close to "visa" without containing it, so this card is in none of
    // the hit lists.
    addCard(plainCategory, "Library", "visit", "a vis a");
    addCard(plainCategory, "Gr\xC3\x9C" "N", "", "");
    addCard(plainCategory, "Empty", "", "");
    addCard(plainCategory, "\xD0\x9F\xD0\x90\xD0\xA0\xD0\x9E\xD0\x9B\xD0\xAC", "", "");  // Cyrillic capitals
    struct Case {
        const char* text;
        std::vector<std::string> hits;
    };
    // "visa" with two spaces is searched with one and matches only inside "the Visa card"; the
    // name "VISA" has nothing after its last letter.
    const std::vector<Case> cases = {
        {"visa", {"VISA", "Bank"}},
        {"visa ", {"VISA", "Bank"}},        // one trailing space is dropped
        {"visa  ", {"Bank"}},               // of two, one stays
        {"VisA card", {"Bank"}},
        {"0042", {"Bank"}},                 // a field value
        {"gr\xC3\xBCn", {"Gr\xC3\x9C" "N"}},  // letters beyond ASCII
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", {"\xD0\x9F\xD0\x90\xD0\xA0\xD0\x9E\xD0\x9B\xD0\xAC"}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(search.search(c.text, *wallet), c.hits.size());
        EXPECT_EQ(names(), c.hits);
    }
}

TEST_F(CardSearchTest, TheRestOfADamagedPayloadIsSearchedToo) {
    const auto writeRaw = [&](const std::string& name, const std::vector<std::uint8_t>& payload) {
        store::CardRecord record;
        record.setCategory(plainCategory);
        record.setForm(500);
        record.setName(store::utf8ToUtf16(name));
        store::WalletRecords records(*wallet, catalog);
        return records.writeCard(record, payload);
    };
    // Behind a whole item, an item whose length runs past the end, its text in the clear.
    store::PayloadBuffer damaged;
    damaged.addText(5001, "1234");
    std::vector<std::uint8_t> bytes(damaged.data().begin(), damaged.data().end());
    const std::vector<std::uint8_t> tail = {0x90, 0x01, 0, 0, 0xFF, 0, 0, 0, 'Z', 0, 'e', 0, 'B', 0, 'r', 0, 'A', 0};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeRaw("Damaged", bytes);

    EXPECT_EQ(search.search("1234", *wallet), 1u);
    EXPECT_EQ(search.search("zebra", *wallet), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{"Damaged"});
}

// Capitals of Greek, Cyrillic and Latin Extended-A before a match move it off the start of the
// text by every count up to past the pattern's length, in a name and in a field value: every
// match is found, by the capitals or the small letters, and a near miss is not.
TEST_F(CardSearchTest, MatchesBehindCapitalsOfOtherScriptsAreFoundAtEveryOffset) {
    const std::u16string before = u"\u0394\u0416\u0139\u03A9\u0409\u0100\u0178";  // Delta Zhe L-acute Omega Lje A-macron Y-diaeresis
    const struct {
        const char* script;
        std::u16string small;
        std::u16string capitals;
        std::u16string nearMiss;
    } needles[] = {
        {"Greek", u"\u03C3\u03BF\u03C6\u03B9\u03B1", u"\u03A3\u039F\u03A6\u0399\u0391",
         u"\u03A3\u039F\u03A6\u0399\u0392"},
        {"Cyrillic", u"\u0451\u043B\u043A\u0430", u"\u0401\u041B\u041A\u0410", u"\u0400\u041B\u041A\u0410"},
        {"Latin Extended-A", u"\u0142\u00F3d\u017A", u"\u0141\u00D3D\u0179", u"\u0141\u00D3D\u017B"},
    };
    std::vector<std::vector<std::string>> expected;
    for (const auto& needle : needles) {
        std::vector<std::string>& hits = expected.emplace_back();
        for (std::size_t offset = 0; offset <= before.size(); ++offset) {
            const std::u16string text = before.substr(0, offset) + needle.capitals + u"\u0416";
            const std::string inName = store::utf16ToUtf8(text);
            const std::string inValue = std::string(needle.script) + " value " + std::to_string(offset);
            addCard(plainCategory, inName, "", "");
            addCard(plainCategory, inValue, "x" + inName, "");
            addCard(plainCategory, store::utf16ToUtf8(before.substr(0, offset) + needle.nearMiss), "", "");
            hits.insert(hits.end(), {inName, inValue});
        }
    }
    for (std::size_t i = 0; i < std::size(needles); ++i) {
        SCOPED_TRACE(needles[i].script);
        for (const auto& typed : {needles[i].small, needles[i].capitals}) {
            EXPECT_EQ(search.search(store::utf16ToUtf8(typed), *wallet), expected[i].size());
            EXPECT_EQ(names(), expected[i]);
        }
    }
}

TEST_F(CardSearchTest, HitsComeCategoryByCategoryAndCarryTheirCard) {
    // Written first but found second: the hits follow the categories, of which the plain one was
    // added first.
    const std::uint32_t vaultCard = addCard(secretCategory, "Safe", "", "key");
    const std::uint32_t plainCard = addCard(plainCategory, "Door", "", "key");
    addCard(plainCategory, "Car", "", "", 1234);
    ASSERT_EQ(search.search("key", *wallet), 2u);
    const SearchResult* first = search.resultAt(0);
    EXPECT_EQ(first->cardId, plainCard);
    EXPECT_EQ(first->categoryId, plainCategory);
    EXPECT_EQ(first->formId, 500u);
    EXPECT_EQ(first->icon, 7u);
    EXPECT_EQ(search.resultAt(1)->cardId, vaultCard);
    EXPECT_EQ(search.resultAt(2), nullptr);
    EXPECT_EQ(search.walletPath(), kPath);
    // A card of a form that is known nowhere is found all the same.
    ASSERT_EQ(search.search("car", *wallet), 1u);
    // The single hit also shows that the category name "Cards" is not searched.
    EXPECT_EQ(search.resultAt(0)->formId, 1234u);
}

TEST_F(CardSearchTest, ProtectedPayloadsAreSearchedOnceThePasswordIsGiven) {
    addCard(secretCategory, "Safe", "", "combination 1234");
    reopen("");
    ASSERT_TRUE(wallet->isLocked());
    // A locked wallet gives no error here, just fewer hits.
    EXPECT_EQ(search.search("combination", *wallet), 0u);
    EXPECT_EQ(search.search("SAFE", *wallet), 1u);  // names are never enciphered
    ASSERT_TRUE(wallet->checkPassword(kPassword, true));
    EXPECT_EQ(search.search("combination", *wallet), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{"Safe"});
}

TEST_F(CardSearchTest, NextResultCyclesFromTheSecondHit) {
    EXPECT_EQ(search.nextResult(), nullptr);
    addCard(plainCategory, "One", "", "");
    addCard(plainCategory, "Two", "", "");
    addCard(plainCategory, "Three", "", "");
    ASSERT_EQ(search.search("o", *wallet), 2u);  // One, Two
    std::vector<std::string> stepped;
    // Stepping starts at index 1, as if the first hit had already been shown, and wraps back to 0
    // after the last.
    for (int i = 0; i < 4; ++i) stepped.push_back(search.nextResult()->name);
    EXPECT_EQ(stepped, (std::vector<std::string>{"Two", "One", "Two", "One"}));

    ASSERT_EQ(search.search("three", *wallet), 1u);
    // With a single hit the wrap leads back to the same card.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(search.nextResult()->name, "Three");

    // Changes leave the hits alone; clearing empties them.
    addCard(plainCategory, "Three more", "", "");
    EXPECT_EQ(search.resultCount(), 1u);
    search.clearResults();
    EXPECT_EQ(search.resultCount(), 0u);
    EXPECT_EQ(search.nextResult(), nullptr);
}

}  // namespace
}  // namespace stashfolio::forms
