// Damage in the middle of a wallet hides every record behind it from the walks; the wallet
// says where its records stop and how many bytes it cannot reach.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "store/format.h"
#include "store/wallet_records.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

namespace format = store::format;
using Bytes = std::vector<std::uint8_t>;
using store::UnreachedBytes;

// Two categories, then five cards with payloads of 40 bytes, appended byte by byte.
class UnreachedBytesTest : public WalletTest {
protected:
    static constexpr std::size_t kPayload = 40;
    static constexpr std::size_t kCardSize = format::kRecordSize + kPayload;

    forms::FormCatalog forms;
    std::uint32_t category = 0;

    void SetUp() override {
        WalletTest::SetUp();
        createWallet();
        category = wallet->addCategory(u"Plain", 500, 0, 1);
        ASSERT_NE(wallet->addCategory(u"Other", 500, 0, 2), 0u);
        for (int i = 0; i < 5; ++i) appendCard(category, Bytes(kPayload, 'p'), false);
    }

    Bytes& bytes() { return files.bytes(kPath); }
    // The offset of card i (from 0) in the undamaged file.
    static std::size_t cardAt(std::size_t i) { return format::kHeaderSize + 2 * format::kRecordSize + i * kCardSize; }
};

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Where the records stop in the damaged file; none: nothing is hidden.
    std::function<std::optional<std::size_t>(const Bytes&)> stop;
};

std::optional<std::size_t> none(const Bytes&) { return std::nullopt; }

TEST_F(UnreachedBytesTest, DamageAnywhereIsFoundWhereTheRecordsStop) {
    const auto at = [](std::size_t offset) {
        return [offset](const Bytes&) -> std::optional<std::size_t> { return offset; };
    };
    const auto setLength = [](std::size_t card, std::uint32_t length) {
        return [card, length](Bytes& b) { store::putU32(b.data() + cardAt(card) + format::card::kPayloadLength, length); };
    };
    const std::vector<DamageCase> cases = {
        {"undamaged", [](Bytes&) {}, none},
        {"the first record's tag broken", [](Bytes& b) { b[format::kHeaderSize] ^= 0xFF; }, at(format::kHeaderSize)},
        {"a card's tag broken in the middle", [](Bytes& b) { b[cardAt(2) + 3] = 0; }, at(cardAt(2))},
        {"the last card's tag broken", [](Bytes& b) { b[cardAt(4)] = 0; }, at(cardAt(4))},
        {"a payload length past the end of the file", setLength(1, 100000), at(cardAt(1))},
        {"a payload length that lands inside the next card", setLength(1, kPayload + 100),
         at(cardAt(1) + kCardSize + 100)},
        {"stray bytes between two cards",
         [](Bytes& b) { b.insert(b.begin() + static_cast<std::ptrdiff_t>(cardAt(3)), 9, 0x11); }, at(cardAt(3))},
        {"a card cut short by the end of the file", [](Bytes& b) { b.resize(b.size() - 10); }, at(cardAt(4))},
        {"a whole record's worth of junk at the end", [](Bytes& b) { b.resize(b.size() + format::kRecordSize, 0x11); },
         at(cardAt(5))},
        // Shorter than a record: what an interrupted addition leaves, holding no record.
        {"a fragment one byte short of a record at the end",
         [](Bytes& b) { b.resize(b.size() + format::kRecordSize - 1, 0x26); }, none},
    };
    const Bytes intact = bytes();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        wallet->close();
        Bytes damaged = intact;
        c.damage(damaged);
        files.setBytes(kPath, damaged);
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Opened);

        const auto stop = c.stop(damaged);
        const std::optional<UnreachedBytes> expected =
            stop ? std::optional(UnreachedBytes{*stop, damaged.size() - *stop}) : std::nullopt;
        // Found by a walk of its own, and alike after a listing walked the records.
        EXPECT_EQ(wallet->unreachedBytes(), expected);
        store::WalletRecords(*wallet, forms).listAll();
        EXPECT_EQ(wallet->unreachedBytes(), expected);
        EXPECT_EQ(wallet->lastError(), store::FileError::None);
    }
}

// A change in front of the damage moves it; what an earlier walk found does not stay.
TEST_F(UnreachedBytesTest, AChangeInFrontOfTheDamageMovesIt) {
    bytes()[cardAt(3)] = 0;
    ASSERT_EQ(wallet->unreachedBytes(), (UnreachedBytes{cardAt(3), bytes().size() - cardAt(3)}));
    store::WalletRecords records(*wallet, forms);
    const std::uint32_t first = records.listCardIds(category).front();

    ASSERT_TRUE(records.deleteCard(first));

    const std::size_t moved = cardAt(2);
    EXPECT_EQ(wallet->unreachedBytes(), (UnreachedBytes{moved, bytes().size() - moved}));
    EXPECT_EQ(bytes()[moved], 0);
}

// A card cut short at the end, as an interrupted addition leaves it, is hidden until the next
// addition takes its place.
TEST_F(UnreachedBytesTest, AnAdditionOverACutShortCardLeavesNothingHidden) {
    bytes().resize(bytes().size() - 10);
    ASSERT_EQ(wallet->unreachedBytes(), (UnreachedBytes{cardAt(4), kCardSize - 10}));
    ASSERT_NE(wallet->addCategory(u"Added", 500, 0, 3), 0u);
    EXPECT_EQ(wallet->unreachedBytes(), std::nullopt);
    EXPECT_EQ(bytes().size(), cardAt(4) + format::kRecordSize);
    EXPECT_EQ(store::WalletRecords(*wallet, forms).listCategories().back().name(), u"Added");
}

TEST_F(UnreachedBytesTest, AFailedReadIsNotedAndReportsNothing) {
    bytes()[cardAt(2)] = 0;
    files.failReads(true);
    EXPECT_EQ(wallet->unreachedBytes(), std::nullopt);
    EXPECT_EQ(wallet->lastError(), store::FileError::Io);
    files.failReads(false);
    EXPECT_TRUE(wallet->unreachedBytes().has_value());
}

TEST_F(UnreachedBytesTest, AClosedWalletHasNothingToReport) {
    bytes()[cardAt(2)] = 0;
    wallet->close();
    EXPECT_EQ(wallet->unreachedBytes(), std::nullopt);
}

}  // namespace
}  // namespace stashfolio::testing
