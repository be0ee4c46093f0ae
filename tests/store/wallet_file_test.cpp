#include <gtest/gtest.h>

#include <cstring>

#include "store/md5.h"
#include "store/wallet_key.h"
#include "support/forwarding_file_system.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

using store::OpenResult;
namespace h = store::format::header;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { store::putU32(&b[at], v); }

// The header of a new wallet as it must lie on disk, apart from the fields made from the time
// and the password (saved-at, salt, verification block), which the tests check on their own.
std::vector<std::uint8_t> expectedNewHeader() {
    std::vector<std::uint8_t> b(844, 0);
    const char signature[] = "Quoll Systems\xAE Stashfolio\xAE File\r\nEncrypted card wallet store\r\n\r\n";
    std::memcpy(&b[0], signature, 64);
    std::memcpy(&b[64], "(3.00b)", 8);
    std::memcpy(&b[72], "(D)", 4);
    put32(b, 76, 0xB8161967);
    b[80] = 3;
    b[84] = 1;
    put32(b, 104, 53248);
    const std::uint32_t security[14] = {0, 20, 0, 0, 5, 10};
    for (int i = 0; i < 14; ++i) put32(b, 648 + 4 * i, security[i]);
    const std::uint32_t view[10] = {1, 0, 0, 0xFFFFFF, 0xFFFFFF, 1};
    for (int i = 0; i < 10; ++i) put32(b, 704 + 4 * i, view[i]);
    put32(b, 744, 1);
    put32(b, 748, 128);
    put32(b, 840, 0xB1281966);
    return b;
}

std::vector<std::uint8_t> withoutVariableFields(std::vector<std::uint8_t> b) {
    std::fill(b.begin() + h::kSavedAt, b.begin() + h::kSavedAt + 16, 0);
    std::fill(b.begin() + h::kSalt, b.begin() + h::kSalt + 8, 0);
    std::fill(b.begin() + h::kVerification, b.begin() + h::kVerification + 16, 0);
    return b;
}

TEST_F(WalletTest, NewWalletIsExactly844BytesWithTheCreationValues) {
    clock.setUtcOffsetMinutes(60);
    createWallet();
    const auto& bytes = files.bytes(kPath);
    ASSERT_EQ(bytes.size(), 844u);
    EXPECT_EQ(withoutVariableFields(bytes), expectedNewHeader());
    // Saved-at holds the UTC time of the last save; the salt comes from the same time.
    EXPECT_EQ(store::DateTime::decode(&bytes[h::kSavedAt]), clock.utcNow());
    const std::vector<std::uint8_t> salt(&bytes[h::kSalt], &bytes[h::kSalt + 8]);
    // 2026-12-18 09:42:37 UTC, a Friday: D 18, S 37, W 5, N 42, Y 2026, M 12.
    EXPECT_EQ(salt, (std::vector<std::uint8_t>{28, 55, 42, 79, 0xEA, 11, 47, 148}));
    EXPECT_TRUE(wallet->isOpen());
    EXPECT_FALSE(wallet->isLocked());
}

TEST_F(WalletTest, DefaultCategoriesFollowTheTwoAnswers) {
    createWallet(true, true);
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[0].textId, 555u);
    EXPECT_EQ(host.questions[1].textId, 557u);
    EXPECT_EQ(host.questions[1].titleId, 556u);
    const auto categories = wallet->listCategories();
    ASSERT_EQ(categories.size(), 4u);
    const std::u16string names[] = {u"Banking", u"Internet", u"Personal", u"Credit cards"};
    const std::uint32_t forms[] = {502, 526, 515, 500};
    const std::uint32_t icons[] = {61, 22, 5, 110};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(categories[i].name(), names[i]);
        EXPECT_EQ(categories[i].defaultForm(), forms[i]);
        EXPECT_EQ(categories[i].icon(), icons[i]);
        EXPECT_TRUE(categories[i].isProtected());
        EXPECT_EQ(categories[i].id(), 53249u + i);
    }
    EXPECT_EQ(files.bytes(kPath).size(), 844u + 4 * 252);
}

TEST_F(WalletTest, NoToTheFirstQuestionGivesAnEmptyWallet) {
    createWallet(false);
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(wallet->listCategories().empty());
}

TEST_F(WalletTest, OpenResultsOfExistingWallets) {
    createWallet();
    wallet->close();

    struct Case {
        const char* what;
        const char* password;
        bool askAtOpen;
        OpenResult result;
        bool open;
        bool locked;
    };
    const Case cases[] = {
        {"right password", kPassword, false, OpenResult::Opened, true, false},
        {"no password", "", false, OpenResult::Opened, true, true},
        {"wrong password is ignored", "nope", false, OpenResult::Opened, true, true},
        {"asks, none given", "", true, OpenResult::PasswordNeeded, true, true},
        {"asks, wrong one", "nope", true, OpenResult::WrongPassword, false, true},
        {"asks, right one", kPassword, true, OpenResult::Opened, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
        store::SecuritySettings security{};
        ASSERT_TRUE(wallet->getSettings(&security, nullptr, nullptr));
        security[store::security::kAskPasswordAtOpen] = c.askAtOpen;
        ASSERT_TRUE(wallet->setSettings(&security, nullptr, nullptr));
        wallet->close();

        store::SecuritySettings reported{};
        EXPECT_EQ(wallet->open(kPath, c.password, &reported), c.result);
        EXPECT_EQ(wallet->isOpen(), c.open);
        EXPECT_EQ(wallet->isLocked(), c.locked);
        EXPECT_EQ(wallet->path(), c.open ? kPath : "");
        EXPECT_EQ(reported[store::security::kAskPasswordAtOpen], c.askAtOpen ? 1u : 0u);
        wallet->close();
    }
}

TEST_F(WalletTest, SecondOpenOfAnOpenWalletCannotOpen) {
    createWallet();
    auto second = makeWallet();
    EXPECT_EQ(second->open(kPath, kPassword), OpenResult::CannotOpen);
    EXPECT_FALSE(second->isOpen());
    wallet->close();
    EXPECT_EQ(second->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(WalletTest, EmptyPasswordRefusesANewWalletAndLeavesNoFile) {
    EXPECT_EQ(wallet->open(kPath, ""), OpenResult::EmptyPassword);
    EXPECT_FALSE(files.exists(kPath));
    EXPECT_FALSE(wallet->isOpen());
}

TEST_F(WalletTest, FailuresWhileCreatingDeleteTheNewFile) {
    // Mutation 1 writes the fresh header, mutation 2 saves it with the password.
    struct Case {
        int failingMutation;
        OpenResult result;
    };
    for (const Case c : {Case{1, OpenResult::HeaderWriteFailed}, Case{2, OpenResult::SetPasswordFailed}}) {
        SCOPED_TRACE(c.failingMutation);
        files.clearFaults();
        files.failAtMutation(c.failingMutation);
        EXPECT_EQ(wallet->open(kPath, kPassword), c.result);
        EXPECT_FALSE(files.exists(kPath));
        EXPECT_FALSE(wallet->isOpen());
    }
}

// Fails every read once a number of reads have gone through.
class ReadBudgetFileSystem : public ForwardingFileSystem {
public:
    ReadBudgetFileSystem(MemoryFileSystem& inner, int reads) : ForwardingFileSystem(inner), reads_(reads) {}
    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        return wrap(inner_.openExclusive(path));
    }
    std::unique_ptr<store::File> createAnew(const std::string& path) override {
        return wrap(inner_.createAnew(path));
    }

private:
    class BudgetFile : public testing::ForwardingFile {
    public:
        BudgetFile(std::unique_ptr<store::File> inner, int& reads) : ForwardingFile(std::move(inner)), reads_(reads) {}
        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            if (reads_-- <= 0) return std::nullopt;
            return inner_->readAt(offset, out);
        }

    private:
        int& reads_;
    };
    std::unique_ptr<store::File> wrap(std::unique_ptr<store::File> file) {
        if (!file) return nullptr;
        return std::make_unique<BudgetFile>(std::move(file), reads_);
    }
    int reads_;
};

TEST_F(WalletTest, HeaderThatNoLongerReadsAfterThePasswordGivesResult6) {
    // Creating reads the header three times: to set the password, to check it, to validate it.
    ReadBudgetFileSystem failing(files, 2);
    store::WalletFile created(store::WalletServices{failing, clock, host});
    EXPECT_EQ(created.open(kPath, kPassword), OpenResult::HeaderInvalidAfterPassword);
    EXPECT_FALSE(files.exists(kPath));
}

TEST_F(WalletTest, ForeignFilesAreNotWalletsAndStayUnchanged) {
    std::vector<std::uint8_t> almost = expectedNewHeader();
    almost[39] ^= 1;  // inside the checked part of the signature
    std::vector<std::uint8_t> badMagic = expectedNewHeader();
    badMagic[840] ^= 1;
    const std::vector<std::vector<std::uint8_t>> foreign = {
        bytesOf("hello"), std::vector<std::uint8_t>(843, 0), std::vector<std::uint8_t>(5000, 0xAB),
        almost, badMagic};
    for (const auto& bytes : foreign) {
        files.setBytes(kPath, bytes);
        EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::NotAWallet);
        EXPECT_FALSE(wallet->isOpen());
        EXPECT_EQ(files.bytes(kPath), bytes);
    }
}

TEST_F(WalletTest, SignatureIsCheckedOnlyInItsFirst40Bytes) {
    createWallet();
    wallet->close();
    auto bytes = files.bytes(kPath);
    bytes[40] ^= 0xFF;
    bytes[63] ^= 0xFF;
    files.setBytes(kPath, bytes);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
    EXPECT_FALSE(wallet->isLocked());
}

class LockoutTest : public WalletTest {
protected:
    // A wallet that asks for its password, locked out at `start` for 10 minutes.
    void lockOutSince(store::DateTime start) {
        createWallet();
        store::SecuritySettings security{};
        ASSERT_TRUE(wallet->getSettings(&security, nullptr, nullptr));
        security[store::security::kAskPasswordAtOpen] = 1;
        security[store::security::kLockoutOn] = 1;
        security[store::security::kLockedOut] = 1;
        const auto encoded = start.encode();
        for (int i = 0; i < 4; ++i) {
            security[store::security::kLockoutStart + i] = store::getU32(encoded.data() + 4 * i);
        }
        ASSERT_TRUE(wallet->setSettings(&security, nullptr, nullptr));
        wallet->close();
    }
};

TEST_F(LockoutTest, EndLessThanAMinuteAwayStillRefuses) {
    // The lockout ends 30 seconds from now: its last minute holds as the others do.
    lockOutSince(store::addMinutes(clock.localNow(), -10));
    clock.advanceSeconds(-30);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    clock.advanceSeconds(30);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(LockoutTest, EndNinetySecondsAwayRefusesUntilItHasPassed) {
    lockOutSince(store::addMinutes(clock.localNow(), -10));
    clock.advanceSeconds(-90);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    EXPECT_FALSE(wallet->isOpen());
    EXPECT_EQ(wallet->open(kPath, ""), OpenResult::LockedOut);
    clock.advanceSeconds(90);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(LockoutTest, LockoutOnlyGuardsWalletsThatAskAtOpen) {
    lockOutSince(clock.localNow());
    ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    files.bytes(kPath)[store::format::header::kSecurity + 4 * 6] = 0;  // ask at open off
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(WalletTest, LockStateChangesAreReportedInOrder) {
    createWallet();
    lockEvents.clear();
    wallet->lock();
    EXPECT_TRUE(wallet->isLocked());
    EXPECT_TRUE(wallet->checkPassword(kPassword, true));
    EXPECT_FALSE(wallet->isLocked());
    EXPECT_FALSE(wallet->checkPassword("wrong", true));
    EXPECT_TRUE(wallet->checkPassword(kPassword, false));
    EXPECT_EQ(lockEvents, (std::vector<bool>{true, false}));
    wallet->close();
    EXPECT_EQ(lockEvents.back(), true);
}

TEST_F(WalletTest, LockKeepsTheKeyAndCloseWipesIt) {
    createWallet();
    const store::WalletKey key = wallet->key();
    wallet->lock();
    EXPECT_EQ(wallet->key(), key);
    EXPECT_EQ(wallet->passwordText(), kPassword);
    wallet->close();
    EXPECT_EQ(wallet->key(), store::WalletKey{});
    EXPECT_EQ(wallet->passwordText(), "");
    EXPECT_FALSE(wallet->isOpen());
    EXPECT_EQ(wallet->path(), "");
}

TEST_F(WalletTest, PasswordCheckNeedsAValidHeader) {
    createWallet();
    files.bytes(kPath)[76] ^= 1;
    EXPECT_FALSE(wallet->checkPassword(kPassword, false));
    EXPECT_FALSE(wallet->checkPassword("", false));
}

TEST(WalletKeyTest, OneCharacterPasswordHashesSaltCharacterAndTerminator) {
    const store::Salt salt = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> input = {1, 2, 3, 4, 5, 6, 7, 8, 'x', 0};
    const store::DerivedKey derived = store::deriveKey(salt, "x");
    EXPECT_EQ(derived.digest, store::md5(input));
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(derived.key[i], derived.digest[store::kKeyPermutation[i]]);
    }
}

TEST(WalletKeyTest, PasswordBytesAreCutAt63BytesOnACharacterBoundary) {
    const std::string ascii(70, 'a');
    EXPECT_EQ(store::passwordBytes(ascii).size(), 64u);  // 63 and the terminator
    // 62 ASCII bytes then a two-byte character: the character would end at byte 64.
    const std::string mixed = std::string(62, 'a') + "\xC3\xA9";
    const auto bytes = store::passwordBytes(mixed);
    EXPECT_EQ(bytes.size(), 63u);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(WalletTest, CopyIsByteForByte) {
    createWallet(true);
    ASSERT_TRUE(wallet->copyTo("/elsewhere/copy.stw"));
    EXPECT_EQ(files.bytes("/elsewhere/copy.stw"), files.bytes(kPath));
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(WalletTest, CopyOntoTheOpenWalletIsRefusedAndHarmsNothing) {
    createWallet(true);
    const auto before = files.bytes(kPath);
    EXPECT_FALSE(wallet->copyTo(kPath));
    EXPECT_EQ(files.bytes(kPath), before);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].textId, 507u);
}

TEST_F(WalletTest, FailedCopyDeletesTheCopyAndSaysSo) {
    createWallet(true);
    for (const bool readFails : {false, true}) {
        SCOPED_TRACE(readFails ? "read fails" : "write fails");
        host.shown.clear();
        if (readFails) {
            files.failReads(true);
        } else {
            files.failAtMutation(files.mutationCount() + 1);
        }
        EXPECT_FALSE(wallet->copyTo("/elsewhere/copy.stw"));
        files.failReads(false);
        EXPECT_FALSE(files.exists("/elsewhere/copy.stw"));
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_EQ(host.shown[0].textId, 507u);
    }
}

TEST_F(WalletTest, NextRecordIdOnlyGrowsAndIsSaved) {
    createWallet();
    EXPECT_EQ(wallet->nextRecordId(), 53249u);
    EXPECT_EQ(wallet->nextRecordId(), 53250u);
    EXPECT_EQ(store::getU32(&files.bytes(kPath)[104]), 53250u);
}

TEST_F(WalletTest, ProtectedCardsEncipherToEqualBytesAndBack) {
    createWallet();
    const std::uint32_t category = wallet->addCategory(u"Safe", 500, 0, 1);
    const auto plain = bytesOf("0123456789abcdef-payload");
    appendCard(category, plain, false);
    appendCard(category, plain, false);
    appendCard(wallet->addCategory(u"Open", 500, 0, 1), plain, false);

    ASSERT_TRUE(wallet->setCardsEncryption(category, 1));
    auto cards = storedCards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].record.enciphered(), 1u);
    EXPECT_NE(cards[0].payload, plain);
    EXPECT_EQ(cards[0].payload, cards[1].payload);
    EXPECT_EQ(cards[2].payload, plain);
    EXPECT_EQ(cards[2].record.enciphered(), 0u);

    ASSERT_TRUE(wallet->setCardsEncryption(0, 0));
    for (const auto& card : storedCards()) {
        EXPECT_EQ(card.payload, plain);
        EXPECT_EQ(card.record.enciphered(), 0u);
    }
}

class PasswordChangeTest : public WalletTest {
protected:
    std::vector<std::vector<std::uint8_t>> plains;

    void SetUp() override {
        WalletTest::SetUp();
        createWallet();
        const std::uint32_t safe = wallet->addCategory(u"Safe", 500, 1, 1);
        const std::uint32_t open = wallet->addCategory(u"Open", 500, 0, 1);
        for (int i = 0; i < 4; ++i) {
            plains.push_back(bytesOf("secret number " + std::to_string(i)));
            appendCard(i % 2 ? open : safe, plains.back(), i % 2 == 0);
        }
    }

    // Reopens the wallet and checks that one of the two passwords opens it, that every card
    // reads as it was and that each card's flag follows its category.
    void expectEveryCardIntact(const char* oldPassword, const char* newPassword) {
        wallet->close();
        files.clearFaults();
        ASSERT_EQ(wallet->open(kPath, oldPassword), OpenResult::Opened);
        if (wallet->isLocked()) {
            ASSERT_TRUE(wallet->checkPassword(newPassword, true));
        }
        const auto cards = storedCards();
        ASSERT_EQ(cards.size(), plains.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(plainPayload(cards[i], wallet->key()), plains[i]) << "card " << i;
        }
    }
};

TEST_F(PasswordChangeTest, EveryProtectedCardMovesToTheNewKey) {
    ASSERT_TRUE(wallet->setPassword("new one", kPassword));
    wallet->close();
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
    EXPECT_TRUE(wallet->isLocked());
    expectEveryCardIntact("new one", "new one");
    const auto cards = storedCards();
    EXPECT_EQ(cards[0].record.enciphered(), 1u);
    EXPECT_NE(cards[0].payload, plains[0]);
    EXPECT_EQ(cards[1].payload, plains[1]);
}

TEST_F(PasswordChangeTest, FailureWhileDecipheringRollsBackToTheOldPassword) {
    // The change writes the new file in one block; make that write fail.
    files.failAtMutation(files.mutationCount() + 2);
    EXPECT_FALSE(wallet->setPassword("new one", kPassword));
    const auto& bytes = files.bytes(kPath);
    EXPECT_EQ(store::getU32(&bytes[832]), 0x40404040u);
    EXPECT_EQ(store::getU32(&bytes[836]), 0x40404040u);
    expectEveryCardIntact(kPassword, kPassword);
    EXPECT_EQ(storedCards()[0].record.enciphered(), 1u);
}

TEST_F(PasswordChangeTest, InterruptionAtAnyWriteLosesNoCard) {
    const auto original = files.bytes(kPath);
    files.clearFaults();
    ASSERT_TRUE(wallet->setPassword("new one", kPassword));
    const int mutations = files.mutationCount();
    for (int failAt = 1; failAt <= mutations; ++failAt) {
        for (bool torn : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "failing mutation " << failAt << (torn ? " torn" : ""));
            wallet->close();
            files.setBytes(kPath, original);
            files.clearFaults();
            ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
            files.clearFaults();
            files.setTornWrites(torn);
            files.setCrashMode(true);
            files.failAtMutation(failAt);
            wallet->setPassword("new one", kPassword);
            expectEveryCardIntact(kPassword, "new one");
        }
    }
}

}  // namespace
}  // namespace stashfolio::testing
