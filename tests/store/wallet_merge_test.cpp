#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "store/text.h"
#include "store/wallet_merge.h"
#include "store/wallet_records.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "support/recording_host.h"
#include "support/single_faults.h"

namespace stashfolio::store {
namespace {

constexpr const char* kWalletPath = "/sync/home.stw";
constexpr const char* kOtherPath = "/sync/home.sync-conflict-20261218-104237-ABCDEF7.stw";
constexpr const char* kLinkPath = "/elsewhere/home.stw";  // a link to the wallet
constexpr const char* kPassword = "correct horse";
constexpr const char* kOtherPassword = "battery staple";

// The memory file system, with one link: kLinkPath names the wallet's file.
class LinkedFileSystem final : public testing::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    bool sameFile(const std::string& a, const std::string& b) override {
        const auto real = [](const std::string& p) { return p == kLinkPath ? std::string(kWalletPath) : p; };
        return inner_.sameFile(real(a), real(b));
    }
};

// One side of a merge: a wallet file and its record operations.
struct Side {
    Side(FileSystem& files, const Clock& clock, WalletHost& host, const forms::FormCatalog& forms)
        : file(WalletServices{files, clock, host}), records(file, forms) {}
    WalletFile file;
    WalletRecords records;
};

// Two copies of one wallet, as a sync tool leaves them: the wallet and its conflict copy start
// with the same content and the same password, then each is changed on its own.
// Public, for the tables' steps.
class WalletMergeTest : public ::testing::Test {
public:
    testing::MemoryFileSystem memory;
    LinkedFileSystem files{memory};
    testing::FakeClock clock{{2026, 12, 5, 18, 10, 42, 37, 0}};
    testing::RecordingHost host;
    forms::FormCatalog forms;
    Side wallet{files, clock, host, forms};
    Side other{files, clock, host, forms};
    std::uint32_t bank = 0, secrets = 0, mail = 0, vault = 0;

    void makeWallets() {
        clock.setLocal({2026, 12, 5, 18, 10, 42, 37, 0});
        host.answers = {false};
        ASSERT_EQ(wallet.file.open(kWalletPath, kPassword), OpenResult::Created);
        bank = wallet.records.addCategory("Bank", 500, 0, 1);
        secrets = wallet.records.addCategory("Secrets", 500, 1, 2);
        mail = addCard(wallet, bank, "Mail", "mail v1");
        vault = addCard(wallet, secrets, "Vault", "vault v1");
        wallet.file.close();
        memory.setBytes(kOtherPath, memory.bytes(kWalletPath));
        ASSERT_EQ(wallet.file.open(kWalletPath, kPassword), OpenResult::Opened);
        ASSERT_EQ(other.file.open(kOtherPath, kPassword), OpenResult::Opened);
        clock.advanceSeconds(60);
    }

    // Both files gone, for the next case of a table.
    void dropWallets() {
        wallet.file.close();
        other.file.close();
        memory.remove(kWalletPath);
        memory.remove(kOtherPath);
    }

    std::uint32_t addCard(Side& side, std::uint32_t category, const std::string& name, const std::string& payload) {
        CardRecord record;
        record.setCategory(category);
        record.setForm(500);
        record.setName(utf8ToUtf16(name));
        return side.records.writeCard(record, {payload.begin(), payload.end()});
    }

    void editCard(Side& side, std::uint32_t id, const std::string& payload) {
        auto card = side.records.readCard(id);
        ASSERT_TRUE(card);
        ASSERT_NE(side.records.writeCard(card->record, {payload.begin(), payload.end()}), 0u);
    }

    // The other side as the front ends hold it: for reading, unlocked with this password.
    void reopenOther(const char* password) {
        other.file.close();
        ASSERT_EQ(other.file.open(kOtherPath, password, nullptr, OpenMode::ReadOnly), OpenResult::Opened);
    }

    // "Category/Card=payload" for every card, sorted, read back through the wallet's key.
    std::vector<std::string> contents(Side& side) {
        const WalletListing listing = side.records.listAll();
        std::vector<std::string> lines;
        for (const auto& card : listing.cards) {
            const auto category = side.records.readCategory(card.category());
            const auto content = side.records.readCard(card.id());
            lines.push_back((category ? utf16ToUtf8(category->name()) : "?") + "/" + utf16ToUtf8(card.name()) + "=" +
                            std::string(content->payload.begin(), content->payload.end()));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

struct MergeCase {
    const char* name;
    std::function<void(WalletMergeTest&)> prepare;
    std::vector<std::string> expected;  // the wallet's cards afterwards
    std::size_t addedCategories, addedCards, keptTwice;
};

TEST_F(WalletMergeTest, BringsInWhatTheWalletLacksAndKeepsBothFormsOfACardChangedOnBothSides) {
    const std::vector<MergeCase> cases = {
        {"only in the other",
         [](WalletMergeTest& t) {
             const std::uint32_t travel = t.other.records.addCategory("Travel", 500, 0, 3);
             t.addCard(t.other, travel, "Passport", "P123");
             t.addCard(t.other, t.bank, "PIN", "1234");
         },
         {"Bank/Mail=mail v1", "Bank/PIN=1234", "Secrets/Vault=vault v1", "Travel/Passport=P123"}, 1, 2, 0},
        {"only in the wallet",
         [](WalletMergeTest& t) { t.addCard(t.wallet, t.bank, "Gym", "g"); },
         {"Bank/Gym=g", "Bank/Mail=mail v1", "Secrets/Vault=vault v1"}, 0, 0, 0},
        {"a new card on each side under one id",
         [](WalletMergeTest& t) {
             EXPECT_EQ(t.addCard(t.wallet, t.bank, "Gym", "g"), t.addCard(t.other, t.bank, "PIN", "1234"));
         },
         {"Bank/Gym=g", "Bank/Mail=mail v1", "Bank/PIN=1234", "Secrets/Vault=vault v1"}, 0, 1, 0},
        {"the same and equal", [](WalletMergeTest&) {}, {"Bank/Mail=mail v1", "Secrets/Vault=vault v1"}, 0, 0, 0},
        {"deleted in the wallet comes back",
         [](WalletMergeTest& t) { ASSERT_TRUE(t.wallet.records.deleteCard(t.mail)); },
         {"Bank/Mail=mail v1", "Secrets/Vault=vault v1"}, 0, 1, 0},
        {"differing, the other written later",
         [](WalletMergeTest& t) {
             t.editCard(t.wallet, t.mail, "mine");
             t.clock.advanceSeconds(3600);
             t.editCard(t.other, t.mail, "theirs");
         },
         {"Bank/Mail (other copy, 2026-12-18 10:43)=mine", "Bank/Mail=theirs", "Secrets/Vault=vault v1"}, 0, 0, 1},
        {"differing, the wallet written later",
         [](WalletMergeTest& t) {
             t.editCard(t.other, t.mail, "theirs");
             t.clock.advanceSeconds(3600);
             t.editCard(t.wallet, t.mail, "mine");
         },
         {"Bank/Mail (other copy, 2026-12-18 10:43)=theirs", "Bank/Mail=mine", "Secrets/Vault=vault v1"}, 0, 0, 1},
        {"protected, one password",
         [](WalletMergeTest& t) {
             t.addCard(t.other, t.secrets, "Safe", "s3cret");
             t.editCard(t.other, t.vault, "vault v2");
         },
         {"Bank/Mail=mail v1", "Secrets/Safe=s3cret", "Secrets/Vault (other copy, 2026-12-18 10:42)=vault v1",
          "Secrets/Vault=vault v2"},
         0, 1, 1},
        {"protected, the other's password changed",
         [](WalletMergeTest& t) {
             ASSERT_TRUE(t.other.file.setPassword(kOtherPassword, kPassword));
             t.addCard(t.other, t.secrets, "Safe", "s3cret");
         },
         {"Bank/Mail=mail v1", "Secrets/Safe=s3cret", "Secrets/Vault=vault v1"}, 0, 1, 0},
        {"a torn last record in the other, as an interrupted append leaves it",
         [](WalletMergeTest& t) {
             t.addCard(t.other, t.bank, "PIN", "1234");
             t.memory.bytes(kOtherPath).resize(t.memory.bytes(kOtherPath).size() + 100, 0x26);
         },
         {"Bank/Mail=mail v1", "Bank/PIN=1234", "Secrets/Vault=vault v1"}, 0, 1, 0},
        {"a protected category only in the other",
         [](WalletMergeTest& t) {
             const std::uint32_t keys = t.other.records.addCategory("Keys", 500, 1, 4);
             t.addCard(t.other, keys, "Door", "4711");
         },
         {"Bank/Mail=mail v1", "Keys/Door=4711", "Secrets/Vault=vault v1"}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeWallets();
        c.prepare(*this);
        const bool newPassword = std::string(c.name).find("password changed") != std::string::npos;
        reopenOther(newPassword ? kOtherPassword : kPassword);
        const std::vector<std::uint8_t> otherBefore = memory.bytes(kOtherPath);

        const std::vector<std::uint8_t> walletBefore = memory.bytes(kWalletPath);
        const MergeOutcome dry = WalletMerge::merge(wallet.file, other.file, MergeMode::DryRun);
        ASSERT_EQ(dry.result, MergeResult::Merged);
        EXPECT_EQ(memory.bytes(kWalletPath), walletBefore);
        const MergeOutcome merged = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
        ASSERT_EQ(merged.result, MergeResult::Merged);
        EXPECT_EQ(merged.summary.addedCategories.size(), c.addedCategories);
        EXPECT_EQ(merged.summary.addedCards.size(), c.addedCards);
        EXPECT_EQ(merged.summary.keptTwice.size(), c.keptTwice);
        EXPECT_EQ(dry.summary.addedCards.size(), merged.summary.addedCards.size());
        EXPECT_EQ(contents(wallet), c.expected);
        EXPECT_EQ(memory.bytes(kOtherPath), otherBefore);

        // Cards of protected categories are stored enciphered under the wallet's own key.
        for (const auto& card : wallet.records.listAll().cards) {
            EXPECT_EQ(card.enciphered(), wallet.records.isCategoryProtected(card.category())) << utf16ToUtf8(card.name());
        }
        // The same two wallets merged again change nothing.
        const std::vector<std::uint8_t> after = memory.bytes(kWalletPath);
        const MergeOutcome again = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
        EXPECT_EQ(again.result, MergeResult::Merged);
        EXPECT_FALSE(again.summary.changesWallet());
        EXPECT_EQ(memory.bytes(kWalletPath), after);
        // A card added now takes an id that no merged record holds.
        const std::uint32_t fresh = addCard(wallet, bank, "New", "n");
        const auto cards = wallet.records.listAll().cards;
        EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [&](const CardRecord& card) { return card.id() == fresh; }), 1);
        dropWallets();
    }
}

// Protection wins whichever side has it, so no card of a category protected on one computer is
// stored plain after the merge.
TEST_F(WalletMergeTest, ACategoryProtectedInTheOtherIsProtectedAfterwardsWithItsCardsEnciphered) {
    makeWallets();
    auto banking = other.records.readCategory(bank);
    banking->setProtected(1);
    ASSERT_TRUE(other.records.updateCategory(*banking));
    addCard(other, bank, "PIN", "1234");
    addCard(wallet, bank, "Gym", "g");
    reopenOther(kPassword);
    const MergeOutcome merged = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
    ASSERT_EQ(merged.result, MergeResult::Merged);
    EXPECT_EQ(merged.summary.protectedCategories, std::vector<std::string>{"Bank"});
    EXPECT_EQ(wallet.records.isCategoryProtected(bank), 1u);
    for (const auto& card : wallet.records.listCardRecords(bank)) EXPECT_EQ(card.enciphered(), 1u) << utf16ToUtf8(card.name());
    EXPECT_EQ(contents(wallet), (std::vector<std::string>{"Bank/Gym=g", "Bank/Mail=mail v1", "Bank/PIN=1234",
                                                          "Secrets/Vault=vault v1"}));

    // A wallet that protects what the other does not keeps it protected.
    dropWallets();
    makeWallets();
    auto vaults = other.records.readCategory(secrets);
    vaults->setProtected(0);
    ASSERT_TRUE(other.records.updateCategory(*vaults));
    const std::uint32_t safe = addCard(other, secrets, "Safe", "s3cret");
    reopenOther(kPassword);
    const MergeOutcome kept = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
    ASSERT_EQ(kept.summary.addedCards.size(), 1u);
    EXPECT_TRUE(kept.summary.protectedCategories.empty());
    EXPECT_EQ(wallet.records.isCategoryProtected(secrets), 1u);
    EXPECT_EQ(wallet.records.readCardRecord(safe)->enciphered(), 1u);
}

// Both sides change the wallet at random after they parted (adding, editing, renaming and
// deleting cards, adding categories); afterwards the merged wallet holds every card of each
// side, under its name or as the other copy of it, with its content.
TEST_F(WalletMergeTest, AfterRandomChangesOnBothSidesNoCardOfEitherIsLost) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const char* names[] = {"Mail", "PIN", "Gym", "Bank card", "Door"};
    std::size_t keptTwice = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        makeWallets();
        int written = 0;
        for (Side* side : {&wallet, &other}) {
            for (int step = 0; step < 8; ++step) {
                clock.advanceSeconds(static_cast<std::int64_t>(next(120)));
                const auto cards = side->records.listAll().cards;
                const auto categories = side->records.listCategories();
                const std::uint32_t category = categories[next(static_cast<std::uint32_t>(categories.size()))].id();
                const std::string payload = "p" + std::to_string(round) + "-" + std::to_string(++written);
                switch (next(5)) {
                    case 0:
                        side->records.addCategory(next(2) ? "Travel" : "Bank", 500, next(2), 1);
                        break;
                    case 1:  // the card both started with, half the time
                        if (next(2) && side->records.readCardRecord(mail)) {
                            editCard(*side, mail, payload);
                        } else if (!cards.empty()) {
                            editCard(*side, cards[next(static_cast<std::uint32_t>(cards.size()))].id(), payload);
                        }
                        break;
                    case 2:
                        if (!cards.empty()) {
                            side->records.renameCard(cards[next(static_cast<std::uint32_t>(cards.size()))].id(), names[next(5)]);
                        }
                        break;
                    case 3:
                        if (!cards.empty()) side->records.deleteCard(cards[next(static_cast<std::uint32_t>(cards.size()))].id());
                        break;
                    default:
                        addCard(*side, category, names[next(5)], payload);
                }
            }
        }
        // What each side holds: category name, card name and content.
        std::vector<std::string> expected = contents(wallet);
        const std::vector<std::string> theirs = contents(other);
        expected.insert(expected.end(), theirs.begin(), theirs.end());
        reopenOther(kPassword);
        const MergeOutcome outcome = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
        ASSERT_EQ(outcome.result, MergeResult::Merged);
        keptTwice += outcome.summary.keptTwice.size();
        const std::vector<std::string> merged = contents(wallet);
        for (const auto& card : expected) {
            const std::size_t equals = card.rfind('=');
            const std::string place = card.substr(0, equals);
            const std::string content = card.substr(equals);
            const bool kept = std::any_of(merged.begin(), merged.end(), [&](const std::string& m) {
                return m.ends_with(content) &&
                       (m.substr(0, m.rfind('=')) == place || m.starts_with(place + " (other copy, "));
            });
            EXPECT_TRUE(kept) << card;
        }
        // Every record keeps an id of its own, and merging again finds nothing more.
        const WalletListing listing = wallet.records.listAll();
        std::set<std::uint32_t> ids;
        for (const auto& category : listing.categories) ids.insert(category.id());
        for (const auto& card : listing.cards) ids.insert(card.id());
        EXPECT_EQ(ids.size(), listing.categories.size() + listing.cards.size());
        const MergeOutcome again = WalletMerge::merge(wallet.file, other.file, MergeMode::DryRun);
        EXPECT_FALSE(again.summary.changesWallet());
        dropWallets();
    }
    EXPECT_GE(keptTwice, 5u);  // the rounds did reach cards changed on both sides
}

// The wallet is left as it was, byte for byte, and so is the other.
TEST_F(WalletMergeTest, RefusesADamagedOrLockedOtherAndALockedWallet) {
    struct Refusal {
        const char* name;
        std::function<void(WalletMergeTest&)> prepare;
        MergeResult expected;
    };
    const std::vector<Refusal> cases = {
        {"damage in the other hides records",
         [](WalletMergeTest& t) {
             t.reopenOther(kPassword);
             auto& bytes = t.memory.bytes(kOtherPath);
             const std::vector<std::uint8_t> category(bytes.begin() + format::kHeaderSize,
                                                      bytes.begin() + format::kHeaderSize + format::kRecordSize);
             bytes.insert(bytes.end(), 300, 0x55);
             bytes.insert(bytes.end(), category.begin(), category.end());
         },
         MergeResult::OtherDamaged},
        {"the other's password was not given",
         [](WalletMergeTest& t) {
             t.other.file.close();
             ASSERT_EQ(t.other.file.open(kOtherPath, {}, nullptr, OpenMode::ReadOnly), OpenResult::Opened);
         },
         MergeResult::OtherLocked},
        {"the wallet's password was not given",
         [](WalletMergeTest& t) {
             t.wallet.file.close();
             ASSERT_EQ(t.wallet.file.open(kWalletPath, {}), OpenResult::Opened);
             t.reopenOther(kPassword);
         },
         MergeResult::WalletLocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeWallets();
        c.prepare(*this);
        const std::vector<std::uint8_t> walletBefore = memory.bytes(kWalletPath);
        const std::vector<std::uint8_t> otherBefore = memory.bytes(kOtherPath);
        const MergeOutcome outcome = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
        memory.clearFaults();
        EXPECT_EQ(outcome.result, c.expected);
        EXPECT_FALSE(outcome.summary.changesWallet());
        EXPECT_EQ(memory.bytes(kWalletPath), walletBefore);
        EXPECT_EQ(memory.bytes(kOtherPath), otherBefore);
        dropWallets();
    }
}

// Each write, sync and rename of the rewrite failing in turn; until all of them succeed the
// wallet stays as it was.
TEST_F(WalletMergeTest, AWriteThatFailsAtAnyStepLeavesTheWalletAsItWas) {
    makeWallets();
    addCard(other, bank, "PIN", "1234");
    reopenOther(kPassword);
    const std::vector<std::uint8_t> before = memory.bytes(kWalletPath);
    int failing = 1;
    for (;; ++failing) {
        memory.clearFaults();
        memory.failAtMutation(failing);
        const MergeOutcome outcome = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
        memory.clearFaults();
        if (outcome.result == MergeResult::Merged) break;
        ASSERT_EQ(outcome.result, MergeResult::WriteFailed) << failing;
        ASSERT_EQ(memory.bytes(kWalletPath), before) << failing;
        ASSERT_EQ(contents(wallet), (std::vector<std::string>{"Bank/Mail=mail v1", "Secrets/Vault=vault v1"}));
    }
    EXPECT_GE(failing, 3);  // at least the write, the sync and the rename were each failed
    EXPECT_EQ(contents(wallet), (std::vector<std::string>{"Bank/Mail=mail v1", "Bank/PIN=1234", "Secrets/Vault=vault v1"}));
}

// One call of the file layer failing alone, a sync alone or a write cut short among them: the
// merge says it could not write, and the wallet holds its cards as they were, or as merged when
// the new file is in place though its folder was not synced.
TEST_F(WalletMergeTest, AMergeWithOneCallFailingAloneIsToldAndLeavesTheWalletOldOrMerged) {
    makeWallets();
    addCard(other, bank, "PIN", "1234");
    reopenOther(kPassword);
    wallet.file.close();
    const std::vector<std::uint8_t> before = memory.bytes(kWalletPath);
    testing::FaultyFileSystem faulty(files);
    Side merging{faulty, clock, host, forms};
    const std::vector<std::string> old{"Bank/Mail=mail v1", "Secrets/Vault=vault v1"};
    const std::vector<std::string> merged{"Bank/Mail=mail v1", "Bank/PIN=1234", "Secrets/Vault=vault v1"};
    MergeResult result = MergeResult::Merged;
    testing::forEachSingleFault(
        faulty,
        [&] {
            merging.file.close();
            memory.setBytes(kWalletPath, before);
            ASSERT_EQ(merging.file.open(kWalletPath, kPassword), OpenResult::Opened);
        },
        [&] {
            result = WalletMerge::merge(merging.file, other.file, MergeMode::Write).result;
            return result == MergeResult::Merged;
        },
        [&](const testing::SingleFault& fault, bool reported) {
            EXPECT_FALSE(reported);
            EXPECT_EQ(result, MergeResult::WriteFailed);
            const bool inPlace = fault.call == testing::FaultyFileSystem::Call::SyncFolder;
            EXPECT_EQ(contents(merging), inPlace ? merged : old);
        });
}

TEST_F(WalletMergeTest, TheWalletItselfIsNoOtherWalletAlsoThroughALink) {
    makeWallets();
    EXPECT_TRUE(WalletMerge::isWalletItself(wallet.file, kWalletPath));
    EXPECT_TRUE(WalletMerge::isWalletItself(wallet.file, kLinkPath));
    EXPECT_FALSE(WalletMerge::isWalletItself(wallet.file, kOtherPath));
}

// A copy's name keeps the words that say it is a copy whole; the card's own name gives way.
TEST_F(WalletMergeTest, ALongNameGivesWayToTheWordsOfTheCopy) {
    makeWallets();
    const std::string longName(60, 'n');
    const std::uint32_t id = addCard(wallet, bank, longName, "mine");
    other.file.close();
    memory.setBytes(kOtherPath, memory.bytes(kWalletPath));
    ASSERT_EQ(other.file.open(kOtherPath, kPassword), OpenResult::Opened);
    clock.advanceSeconds(60);
    editCard(other, id, "theirs");
    reopenOther(kPassword);
    const MergeOutcome merged = WalletMerge::merge(wallet.file, other.file, MergeMode::Write);
    ASSERT_EQ(merged.summary.keptTwice.size(), 1u);
    const std::u16string copy = utf8ToUtf16(merged.summary.keptTwice[0].copyName);
    EXPECT_EQ(copy.size(), format::kMaxNameUnits);
    const std::string words = " (other copy, 2026-12-18 10:43)";
    EXPECT_EQ(merged.summary.keptTwice[0].copyName, std::string(format::kMaxNameUnits - words.size(), 'n') + words);
    EXPECT_EQ(wallet.records.readCardRecord(merged.summary.keptTwice[0].copyId)->name(), copy);
}

}  // namespace
}  // namespace stashfolio::store
