/*
 * Copies cards out of a wallet and pastes them back, looking at the private block on the
 * clipboard, the card as the wallet reads it, and the raw bytes of the wallet file. A paste takes
 * the content from the block but the protection from the target category, so the payload travels
 * plain and is enciphered, or not, on arrival. Damaged blocks are then put on the clipboard and
 * the file compared before and after. The last tests cover single texts and the removal of a
 * copied card.
 */
#include "interchange/card_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "clipboard_fixture.h"
#include "interchange/card_data.h"
#include "store/format.h"

namespace stashfolio::testing {
namespace {

namespace format = store::format;

// Besides being the card's content, these bytes are searched for in wallet files to tell plain
// storage from enciphered, so they have to be long enough not to turn up by chance.
const auto kPlainPayload = payloadOf({{501, "JOHN SMITH"}, {502, "4111 1111 1111 1111"}, {503, "1234"},
                                      {400, "Lost once."}});

bool contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
    // std::search returns the end of the haystack when there is no match. An empty needle would
    // match at once in a non-empty file, so the needle must have content for the answer to mean
    // anything.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class CardClipboardTest : public ClipboardTest {
protected:
    // Id of the card written by SetUp; 0 stands for no card, which is why SetUp stops the test on
    // it.
    std::uint32_t protectedCard = 0;

    void SetUp() override {
        ClipboardTest::SetUp();
        // The base SetUp has to run first, since it opens the wallet and creates the category held
        // in secrets.
        protectedCard = writeCard(secrets, kCreditCardForm, u"Visa", kPlainPayload);
        ASSERT_NE(protectedCard, 0u);
    }

    // The card as a wallet reads it back (deciphered).
    store::CardContent readBack(store::WalletRecords& from, std::uint32_t id) {
        auto card = from.readCard(id);
        EXPECT_TRUE(card.has_value());
        // A missing card is recorded as a failure and replaced by empty content, so the caller's
        // next checks fail normally instead of reading an empty optional.
        return card.value_or(store::CardContent{});
    }
};

TEST_F(CardClipboardTest, CopyPutsTheRecordWithItsPlainPayloadAndTheText) {
    ASSERT_FALSE(contains(files.bytes(kPath), kPlainPayload)) << "the protected card is enciphered on disk";
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));

    EXPECT_TRUE(cards->hasCardOnClipboard());
    const auto block = blockBytes(privateData());
    // The block is the fixed-size record followed directly by the payload. This has to stop the
    // test on a mismatch, because the comparisons below read from the block without checking its
    // end.
    ASSERT_EQ(block.size(), format::kRecordSize + kPlainPayload.size());
    const auto stored = records->readCardRecord(protectedCard);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(std::equal(stored->bytes().begin(), stored->bytes().end(), block.begin()))
        << "the record travels as stored, its enciphered flag included";
    EXPECT_TRUE(std::equal(kPlainPayload.begin(), kPlainPayload.end(), block.begin() + format::kRecordSize));
    EXPECT_FALSE(clipboardText().empty());
    EXPECT_EQ(clipboard.mimeData()->data(interchange::kPasswordManagerHintType), "secret");
}

TEST_F(CardClipboardTest, PasteFromAProtectedIntoAPlainCategoryStoresTheCardPlain) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    const auto pasted = cards->pasteCard(*records, category);

    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->id, protectedCard);
    // 7 is the icon writeCard gives when the caller names none.
    EXPECT_EQ(pasted->icon, 7u);
    // The name stays unnumbered because the target category holds no other card called Visa.
    EXPECT_EQ(pasted->name, "Visa");
    const auto card = readBack(*records, pasted->id);
    EXPECT_EQ(card.record.enciphered(), 0u);
    EXPECT_EQ(card.record.category(), category);
    EXPECT_EQ(card.payload, kPlainPayload);
    // The protected original is enciphered in the same file, so a match can only come from the
    // pasted card.
    EXPECT_TRUE(contains(files.bytes(kPath), kPlainPayload)) << "stored plain";
    EXPECT_EQ(readBack(*records, protectedCard).record.category(), secrets) << "the original stays";
}

TEST_F(CardClipboardTest, PasteFromAPlainIntoAProtectedCategoryEnciphersIt) {
    const std::uint32_t plainCard = writeCard(category, kCreditCardForm, u"Visa", kPlainPayload);
    records->deleteCard(protectedCard);
    ASSERT_TRUE(contains(files.bytes(kPath), kPlainPayload));
    ASSERT_TRUE(cards->copyCard(*records, plainCard));
    // The plain original has to go before the paste, or its own bytes would still be found in the
    // file below. The block on the clipboard is now the only source for the paste.
    records->deleteCard(plainCard);

    const auto pasted = cards->pasteCard(*records, secrets);
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(contains(files.bytes(kPath), kPlainPayload));
    const auto card = readBack(*records, pasted->id);
    EXPECT_EQ(card.record.enciphered(), 1u);
    EXPECT_EQ(card.payload, kPlainPayload);
}

TEST_F(CardClipboardTest, PasteIntoAnotherWalletEnciphersUnderThatWalletsKeyOnlyWhereProtected) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    auto other = openOtherWallet();
    // The third argument decides the protection: 1 makes Vault a protected category, 0 makes Open
    // a plain one.
    const std::uint32_t vault = other.records->addCategory("Vault", kCreditCardForm, 1, 2);
    const std::uint32_t open = other.records->addCategory("Open", kCreditCardForm, 0, 2);

    const auto intoVault = cards->pasteCard(*other.records, vault);
    ASSERT_TRUE(intoVault);
    // This has to be checked before the paste into Open, which puts the same payload into the same
    // file in plain form.
    EXPECT_FALSE(contains(files.bytes(kOtherPath), kPlainPayload));
    const auto vaultCard = readBack(*other.records, intoVault->id);
    EXPECT_EQ(vaultCard.record.enciphered(), 1u);
    EXPECT_EQ(vaultCard.payload, kPlainPayload) << "deciphered with the other wallet's key";

    const auto intoOpen = cards->pasteCard(*other.records, open);
    ASSERT_TRUE(intoOpen);
    EXPECT_TRUE(contains(files.bytes(kOtherPath), kPlainPayload));
    EXPECT_EQ(readBack(*other.records, intoOpen->id).record.enciphered(), 0u);
}

TEST_F(CardClipboardTest, RepeatedPastesIntoOneCategoryNumberTheName) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    // The original Visa already sits in this category, so the first paste becomes Visa 2. That one
    // is counted in turn and the next becomes Visa 3, which makes three cards in all.
    const auto second = cards->pasteCard(*records, secrets);
    const auto third = cards->pasteCard(*records, secrets);

    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->name, "Visa 2");
    EXPECT_EQ(third->name, "Visa 3");
    // The returned name and the stored one are separate values, so the record is read back as
    // well.
    EXPECT_EQ(readBack(*records, third->id).record.name(), u"Visa 3");
    EXPECT_EQ(records->countCardsInCategory(secrets), 3u);
}

// A block placed by another running copy of the program: its enciphered flag says 1, but the
// payload is plain, and the target decides.
TEST_F(CardClipboardTest, TheFlagOnTheClipboardIsNotTrusted) {
    store::CardRecord record;
    // Neither this id nor the category below belongs to the wallet. The paste must give the card
    // an id of its own and put it into the category asked for.
    record.setId(4242);
    record.setCategory(9999);
    record.setForm(kCreditCardForm);
    record.setEnciphered(1);
    record.setName(u"From elsewhere");
    const auto block = interchange::encodeClipboardCard(record, kPlainPayload);
    // The length is passed explicitly because the block is binary, and a zero byte would otherwise
    // end it early.
    putPrivateData(QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));

    const auto pasted = cards->pasteCard(*records, category);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted->id, 4242u);
    const auto card = readBack(*records, pasted->id);
    EXPECT_EQ(card.record.enciphered(), 0u);
    EXPECT_EQ(card.record.category(), category);
    EXPECT_EQ(card.payload, kPlainPayload);
}

// ---- Foreign and damaged data ----

struct DamageCase {
    // Doubles as the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* title;
    // Changes a good block in place, so each case differs from a valid card in one respect.
    std::function<void(QByteArray&)> damage;
};

// GoogleTest finds this through the namespace of DamageCase and prints the title in its messages
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.title; }

// Overwrites four bytes without a range check, so the caller must keep offset + 4 within the
// block. The non-const data() detaches the array first, leaving other copies of it unchanged.
void setWord(QByteArray& block, std::size_t offset, std::uint32_t value) {
    store::putU32(reinterpret_cast<std::uint8_t*>(block.data()) + offset, value);
}
std::uint32_t wordAt(const QByteArray& block, std::size_t offset) {
    return store::getU32(reinterpret_cast<const std::uint8_t*>(block.constData()) + offset);
}

// The stored payload length must equal the block size less kRecordSize, so with n payload bytes
// both n + 1 and n - 4 are refused. 0xFFFFFFFF covers overflow: added to the record size in 32
// bits it would wrap to kRecordSize - 1 and seem to fit. The last three cases keep the sizes right
// and spoil the tag or the form.
const DamageCase kDamageCases[] = {
    {"Empty", [](QByteArray& b) { b.clear(); }},
    {"ShorterThanARecord", [](QByteArray& b) { b.truncate(format::kRecordSize - 1); }},
    {"RecordWithoutItsPayload", [](QByteArray& b) { b.truncate(format::kRecordSize); }},
    {"PayloadLengthOneBeyondTheData",
     [](QByteArray& b) { setWord(b, format::card::kPayloadLength, wordAt(b, format::card::kPayloadLength) + 1); }},
    {"PayloadLengthFarBeyondTheData", [](QByteArray& b) { setWord(b, format::card::kPayloadLength, 0xFFFFFFFFu); }},
    {"TrailingBytes", [](QByteArray& b) { b.append(QByteArray(4, '\0')); }},
    {"PayloadLengthShorterThanTheData",
     [](QByteArray& b) { setWord(b, format::card::kPayloadLength, wordAt(b, format::card::kPayloadLength) - 4); }},
    {"CategoryRecord", [](QByteArray& b) { setWord(b, format::card::kTag, format::kCategoryTag); }},
    {"NoTag", [](QByteArray& b) { setWord(b, format::card::kTag, 0); }},
    {"NoForm", [](QByteArray& b) { setWord(b, format::card::kForm, 0); }},
};

class DamagedDataTest : public CardClipboardTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDataTest, IsRefusedAndNothingIsWritten) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    QByteArray block = privateData();
    GetParam().damage(block);
    putPrivateData(block);
    // Taken after the copy and just before the paste, so a difference can only come from the
    // paste.
    const auto before = files.bytes(kPath);

    EXPECT_FALSE(cards->pasteCard(*records, category));
    EXPECT_EQ(files.bytes(kPath), before);
}
INSTANTIATE_TEST_SUITE_P(Table, DamagedDataTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(CardClipboardTest, ACardCutShortAtAnyLengthIsRefused) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    const QByteArray whole = privateData();
    const auto before = files.bytes(kPath);
    // Covers lengths from 0 up to one byte short of the whole; the full length is left out because
    // it is a valid card.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        putPrivateData(whole.left(length));
        ASSERT_FALSE(cards->pasteCard(*records, category)) << length;
    }
    // One comparison after the loop is enough, since a write by an earlier attempt would still
    // show here.
    EXPECT_EQ(files.bytes(kPath), before);
}

TEST_F(CardClipboardTest, PasteAddsNothingWithoutACardOrIntoAMissingCategory) {
    const auto before = files.bytes(kPath);
    clipboard.setText("Visa");
    EXPECT_FALSE(cards->hasCardOnClipboard());
    EXPECT_FALSE(cards->pasteCard(*records, category));

    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    // The clipboard now holds a valid card, so only the unknown category id can be the reason for
    // the refusal.
    EXPECT_FALSE(cards->pasteCard(*records, 0x7FFFFFu));
    EXPECT_EQ(files.bytes(kPath), before);
}

// ---- Copy results ----

TEST_F(CardClipboardTest, ACardThatCannotBeReadLeavesTheClipboardEmpty) {
    clipboard.setText("earlier");
    // A failed copy still empties the clipboard, so the earlier text cannot be mistaken for the
    // card the user asked for.
    EXPECT_FALSE(cards->copyCard(*records, 0x7FFFFFu));
    EXPECT_FALSE(cards->hasCardOnClipboard());
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(CardClipboardTest, ACardOfAnUnknownFormTravelsWithoutText) {
    const std::uint32_t orphan = writeCard(category, 4321, u"Orphan", kPlainPayload);
    // The result is false because no text could be made without a known form, yet the private
    // block is there. A false result therefore does not mean that the clipboard is empty.
    EXPECT_FALSE(cards->copyCard(*records, orphan));
    EXPECT_TRUE(cards->hasCardOnClipboard());
    EXPECT_EQ(clipboardText(), "");

    const auto pasted = cards->pasteCard(*records, category);
    ASSERT_TRUE(pasted);
    // The original is in the same category, hence the number.
    EXPECT_EQ(pasted->name, "Orphan 2");
    EXPECT_EQ(readBack(*records, pasted->id).payload, kPlainPayload);
}

// ---- Single texts and the clean-up at the end ----

TEST_F(CardClipboardTest, CopyTextPlacesTheTextAloneAndAnEmptyTextNothing) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    EXPECT_FALSE(cards->copyText(QString()));
    EXPECT_TRUE(cards->hasCardOnClipboard()) << "an empty text leaves the clipboard as it was";

    EXPECT_TRUE(cards->copyText(QString::fromUtf8("4111 \u00E9")));
    EXPECT_FALSE(cards->hasCardOnClipboard());
    EXPECT_EQ(clipboardText(), "4111 \u00E9");
    // Without a privacy argument the text carries no hint for clipboard managers; only
    // TextPrivacy::Secret adds it.
    EXPECT_FALSE(clipboard.mimeData()->hasFormat(interchange::kPasswordManagerHintType));

    EXPECT_TRUE(cards->copyText("1234", interchange::TextPrivacy::Secret));
    EXPECT_EQ(clipboard.mimeData()->data(interchange::kPasswordManagerHintType), "secret");
}

TEST_F(CardClipboardTest, ClearingRemovesACardAndNothingElse) {
    ASSERT_TRUE(cards->copyCard(*records, protectedCard));
    cards->clearCardFromClipboard();
    EXPECT_FALSE(cards->hasCardOnClipboard());
    EXPECT_EQ(clipboardText(), "") << "the card's text goes with it";

    clipboard.setText("someone else's");
    cards->clearCardFromClipboard();
    EXPECT_EQ(clipboardText(), "someone else's");

    auto* foreign = new QMimeData;
    foreign->setData("application/x-other", "bytes");
    // The clipboard takes ownership of the data object, so the test must not delete it.
    clipboard.setMimeData(foreign);
    cards->clearCardFromClipboard();
    ASSERT_NE(clipboard.mimeData(), nullptr);
    EXPECT_EQ(clipboard.mimeData()->data("application/x-other"), "bytes");
}

}  // namespace
}  // namespace stashfolio::testing
