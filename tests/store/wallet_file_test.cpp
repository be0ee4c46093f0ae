#include <gtest/gtest.h>

#include <cstring>

#include "forms/card_forms.h"
#include "store/md5.h"
#include "store/text.h"
#include "store/wallet_records.h"
#include "store/wallet_key.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/single_faults.h"
#include "support/hex.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

using store::OpenResult;
using testing::fromHex;
using testing::toHex;
namespace h = store::format::header;

// Overwrites four bytes in place; b must already reach at + 4, as nothing here grows it.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { store::putU32(&b[at], v); }

// The header of a new wallet as it must lie on disk, apart from the fields made from the time
// and the password (saved-at, salt, verification block), which the tests check on their own.
std::vector<std::uint8_t> expectedNewHeader() {
    // The bytes not set below are expected to be zero on disk, since the whole header is compared.
    std::vector<std::uint8_t> b(844, 0);
    const char signature[] = "Quoll Systems\xAE Stashfolio\xAE File\r\nEncrypted card wallet store\r\n\r\n";
    // The text is exactly 64 bytes long, so its terminating zero is not copied and the next field
    // follows directly.
    std::memcpy(&b[0], signature, 64);
    // Here the terminating zero belongs to the field: 7 characters fill 8 bytes, and the 3
    // characters below fill 4.
    std::memcpy(&b[64], "(3.00b)", 8);
    std::memcpy(&b[72], "(D)", 4);
    put32(b, 76, 0xB8161967);
    b[80] = 3;
    b[84] = 1;
    // The last record id given out. The first record of a new wallet therefore gets 53249.
    put32(b, 104, 53248);
    // Elements without a value are zero. Fourteen u32 from 648 end at 704, where the view settings
    // start, and ten more end at 744.
    const std::uint32_t security[14] = {0, 20, 0, 0, 5, 10};
    for (int i = 0; i < 14; ++i) put32(b, 648 + 4 * i, security[i]);
    const std::uint32_t view[10] = {1, 0, 0, 0xFFFFFF, 0xFFFFFF, 1};
    for (int i = 0; i < 10; ++i) put32(b, 704 + 4 * i, view[i]);
    put32(b, 744, 1);
    put32(b, 748, 128);
    // Fills the last four bytes, 840 to 843. A file with one bit changed here is refused as not a
    // wallet.
    put32(b, 840, 0xB1281966);
    return b;
}

// Overwrites bytes from position at and does not insert, so b must already be long enough for
// them.
void putHex(std::vector<std::uint8_t>& b, std::size_t at, std::string_view hex) {
    const auto bytes = fromHex(hex);
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST_F(WalletTest, NewWalletIsExactly844BytesWithTheCreationValues) {
    // Sets local time an hour apart from UTC, so a saved-at written in local time would show as a
    // wrong hour.
    clock.setUtcOffsetMinutes(60);
    createWallet();
    const auto& bytes = files.bytes(kPath);
    ASSERT_EQ(bytes.size(), 844u);
    // The fields made from the time and the password, worked out by hand. Saved-at is the UTC
    // time of the last save: 2026-12-18, a Friday, 09:42:37.123, as eight u16. The salt comes
    // from that time: D+10, S+D, W+S, N+S, Y, M-D+17, N+W, S+111 = 28 55 42 79 234 11 47 148.
    // The verification block is that of "correct horse" under this salt (see WalletKeyTest).
    std::vector<std::uint8_t> expected = expectedNewHeader();
    // The low byte comes first in each u16: ea 07 is 0x07EA, or 2026, and 7b 00 is 123
    // milliseconds.
    putHex(expected, 86, "ea070c000500120009002a0025007b00");
    // One byte for each part of the salt, so only the low byte of the year counts: 2026 is 0x07EA,
    // and 0xEA is 234.
    putHex(expected, 752, "1c372a4fea0b2f94");
    putHex(expected, 816, "af98eafeb7dbf676628d48385629dafe");
    EXPECT_EQ(toHex(bytes), toHex(expected));
    EXPECT_TRUE(wallet->isOpen());
    EXPECT_FALSE(wallet->isLocked());
}

TEST_F(WalletTest, DefaultCategoriesFollowTheTwoAnswers) {
    createWallet(true, true);
    // Asserted before the elements are read, because indexing a shorter list would be undefined
    // behaviour.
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
        // Ids are given out in list order from the counter's start of 53248, so the four
        // categories get 53249 to 53252.
        EXPECT_EQ(categories[i].id(), 53249u + i);
    }
    // A category takes 252 bytes and has no payload: 844 + 1008 = 1852 bytes in all.
    EXPECT_EQ(files.bytes(kPath).size(), 844u + 4 * 252);
}

TEST_F(WalletTest, NoToTheFirstQuestionGivesAnEmptyWallet) {
    createWallet(false);
    // A No ends the asking, so the second question is not put.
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
    // Only a wallet that asks at open turns a wrong password into a refusal and stays closed. With
    // no password it reports PasswordNeeded but is open and locked. Where it does not ask, a wrong
    // password counts like none.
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
        // The flag set by the previous case is still in the file, so each case first opens with
        // the right password and saves its own.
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
        // The settings are reported even when the open is refused: the WrongPassword case expects
        // 1 here although the wallet is closed.
        EXPECT_EQ(reported[store::security::kAskPasswordAtOpen], c.askAtOpen ? 1u : 0u);
        wallet->close();
    }
}

TEST_F(WalletTest, SecondOpenOfAnOpenWalletCannotOpen) {
    createWallet();
    auto second = makeWallet();
    // The first wallet holds the file until its close(), even against the right password. The
    // refused object stays usable and opens the file afterwards.
    EXPECT_EQ(second->open(kPath, kPassword), OpenResult::CannotOpen);
    EXPECT_FALSE(second->isOpen());
    wallet->close();
    EXPECT_EQ(second->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(WalletTest, EmptyPasswordRefusesANewWalletAndLeavesNoFile) {
    // A missing path takes the creating route, where an empty password is an error. For an
    // existing wallet it is accepted and leaves the wallet locked.
    EXPECT_EQ(wallet->open(kPath, ""), OpenResult::EmptyPassword);
    EXPECT_FALSE(files.exists(kPath));
    EXPECT_FALSE(wallet->isOpen());
}

TEST_F(WalletTest, FailuresWhileCreatingLeaveNoFileBehind) {
    // Mutations 1 and 2 write and sync the fresh header, 3 and 4 save it with the password,
    // 5 puts the new file in place.
    struct Case {
        int failingMutation;
        OpenResult result;
    };
    const Case cases[] = {{1, OpenResult::HeaderWriteFailed}, {2, OpenResult::HeaderWriteFailed},
                          {3, OpenResult::SetPasswordFailed}, {4, OpenResult::SetPasswordFailed},
                          {5, OpenResult::CannotOpen}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.failingMutation);
        // Mutations are counted from the last clearFaults(), so without it the numbers would run
        // on from the previous case.
        files.clearFaults();
        files.failAtMutation(c.failingMutation);
        EXPECT_EQ(wallet->open(kPath, kPassword), c.result);
        // Looks at every path, so a temporary file left under another name fails the test too.
        EXPECT_TRUE(files.paths().empty()) << "only the file this open made is removed";
        EXPECT_FALSE(wallet->isOpen());
    }
}

TEST_F(WalletTest, AnEmptyFileIsReplacedByANewWalletOrLeftAsItWas) {
    struct Case {
        const char* name;
        const char* password;
        int failingMutation;
        OpenResult result;
    };
    // A null password selects the read-only case, which in fact opens with kPassword: a reader may
    // not turn an empty file into a wallet. Mutations count from 1, so 0 injects no failure. The
    // numbers mean the same steps as when the file is missing.
    const Case cases[] = {
        {"no password", "", 0, OpenResult::EmptyPassword},
        {"failed write", kPassword, 1, OpenResult::HeaderWriteFailed},
        {"failed rename", kPassword, 5, OpenResult::CannotOpen},
        {"opened for reading", nullptr, 0, OpenResult::NotAWallet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.setBytes(kPath, {});
        files.clearFaults();
        files.failAtMutation(c.failingMutation);
        const auto mode = c.password ? store::OpenMode::ReadWrite : store::OpenMode::ReadOnly;
        EXPECT_EQ(wallet->open(kPath, c.password ? c.password : kPassword, nullptr, mode), c.result);
        // The one path left must be the original and still empty, so neither a temporary file nor
        // a half-made header remains.
        EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
        EXPECT_TRUE(files.bytes(kPath).empty());
    }
    files.clearFaults();
    // The same wallet object, after all the refusals above, must still be able to create a wallet
    // in place of the empty file.
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Created);
    EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
    EXPECT_EQ(files.bytes(kPath).size(), 844u);
}

TEST_F(WalletTest, OnlyARegularFileIsOpenedAndOthersAreLeftAlone) {
    files.makeSpecial(kPath);
    for (const auto mode : {store::OpenMode::ReadWrite, store::OpenMode::ReadOnly}) {
        EXPECT_EQ(wallet->open(kPath, kPassword, nullptr, mode), OpenResult::CannotOpen);
        // CannotOpen is also the answer for a file another wallet holds, so the reason has to come
        // from lastError().
        EXPECT_EQ(wallet->lastError(), store::FileError::NotAFile);
        EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
        EXPECT_FALSE(wallet->isOpen());
    }
}

TEST_F(WalletTest, AWalletOpenedForReadingIsSharedAndRefusesChanges) {
    createWallet(true);
    wallet->close();
    const auto before = files.bytes(kPath);
    ASSERT_EQ(wallet->open(kPath, kPassword, nullptr, store::OpenMode::ReadOnly), OpenResult::Opened);
    EXPECT_FALSE(wallet->isLocked());
    // Two readers may hold the file at once, the second even without a password, but a writer is
    // refused as long as they do.
    auto other = makeWallet();
    EXPECT_EQ(other->open(kPath, "", nullptr, store::OpenMode::ReadOnly), OpenResult::Opened);
    EXPECT_EQ(makeWallet()->open(kPath, kPassword), OpenResult::CannotOpen);

    EXPECT_EQ(wallet->listCategories().size(), 4u);
    // 0 means that no category was added; it is not an id.
    EXPECT_EQ(wallet->addCategory(u"More", 500, 0, 1), 0u);
    EXPECT_FALSE(wallet->setPassword("new one", kPassword));
    EXPECT_FALSE(wallet->setCardsEncryption(0, 0));
    store::SecuritySettings security{};
    EXPECT_TRUE(wallet->getSettings(&security, nullptr, nullptr));
    EXPECT_FALSE(wallet->setSettings(&security, nullptr, nullptr));
    EXPECT_EQ(wallet->lastError(), store::FileError::AccessDenied);
    // Compares the whole file, so even a refreshed saved-at time in the header would count as a
    // change.
    EXPECT_EQ(files.bytes(kPath), before);
    EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
}

// Fails every read once a number of reads have gone through.
class ReadBudgetFileSystem : public ForwardingFileSystem {
public:
    ReadBudgetFileSystem(MemoryFileSystem& inner, int reads) : ForwardingFileSystem(inner), reads_(reads) {}
    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        return wrap(inner_.openExclusive(path));
    }
    std::unique_ptr<store::File> createNew(const std::string& path) override {
        return wrap(inner_.createNew(path));
    }
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override {
        return wrap(inner_.createReplacement(target, link));
    }

private:
    class BudgetFile : public testing::ForwardingFile {
    public:
        BudgetFile(std::unique_ptr<store::File> inner, int& reads) : ForwardingFile(std::move(inner)), reads_(reads) {}
        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            // The test comes before the decrement takes effect: with a budget of 2 the calls see
            // 2, 1 and 0, so two reads pass and the third fails, as do those after it. An empty
            // optional reports a failed read, which differs from a read of zero bytes.
            if (reads_-- <= 0) return std::nullopt;
            return inner_->readAt(offset, out);
        }

    private:
        // Refers to the counter in the file system object, which must therefore outlive the files
        // it opens.
        int& reads_;
    };
    template <typename Made>
    std::unique_ptr<BudgetFile> wrap(std::unique_ptr<Made> file) {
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
    // Shorter than a header, one byte short of it, long enough but with the wrong contents, and
    // two full headers with a single bit changed. Unlike an empty file, none of them may be
    // replaced by a new wallet.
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
    // Byte 39 is the last one checked. Bytes 40 and 63 are the two ends of the ignored rest of the
    // 64-byte signature.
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
        // Leaves the wallet closed, ready for open(). The length of the lockout is not set here,
        // so the one a new wallet gets applies.
        createWallet();
        store::SecuritySettings security{};
        ASSERT_TRUE(wallet->getSettings(&security, nullptr, nullptr));
        security[store::security::kAskPasswordAtOpen] = 1;
        security[store::security::kLockoutOn] = 1;
        security[store::security::kLockedOut] = 1;
        const auto encoded = start.encode();
        // The encoded time is eight u16, or 16 bytes, which fill four neighbouring settings of 4
        // bytes each.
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
    // The lockout was made to end at the present moment, so going back 30 seconds leaves 30 to
    // run. Counted in whole minutes cut toward zero that is 0, so a check for zero minutes left
    // would open the wallet too early.
    clock.advanceSeconds(-30);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    // Now the clock stands exactly at the end, and that moment no longer refuses.
    clock.advanceSeconds(30);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(LockoutTest, EndNinetySecondsAwayRefusesUntilItHasPassed) {
    lockOutSince(store::addMinutes(clock.localNow(), -10));
    // 90 seconds count as 1 whole minute, the other side of the rounding from the 30 seconds
    // above.
    clock.advanceSeconds(-90);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    EXPECT_FALSE(wallet->isOpen());
    // Without the lockout this would give PasswordNeeded, so the lockout has to be checked before
    // the password.
    EXPECT_EQ(wallet->open(kPath, ""), OpenResult::LockedOut);
    clock.advanceSeconds(90);
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(LockoutTest, LockoutOnlyGuardsWalletsThatAskAtOpen) {
    lockOutSince(clock.localNow());
    ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::LockedOut);
    // Changed directly in the file, because a locked-out wallet cannot be opened to save other
    // settings. The setting held 1, so clearing its first byte makes it 0. The lockout fields stay
    // set and must now be ignored.
    files.bytes(kPath)[store::format::header::kSecurity + 4 * 6] = 0;  // ask at open off
    EXPECT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
}

TEST_F(WalletTest, LockStateChangesAreReportedInOrder) {
    createWallet();
    // Drops what creating the wallet reported, so that only the steps below are compared.
    lockEvents.clear();
    wallet->lock();
    EXPECT_TRUE(wallet->isLocked());
    EXPECT_TRUE(wallet->checkPassword(kPassword, true));
    EXPECT_FALSE(wallet->isLocked());
    // A wrong password does not lock an unlocked wallet again, and a right one finds it unlocked
    // already. Neither changes the state, so neither adds an event.
    EXPECT_FALSE(wallet->checkPassword("wrong", true));
    EXPECT_TRUE(wallet->checkPassword(kPassword, false));
    EXPECT_EQ(lockEvents, (std::vector<bool>{true, false}));
    wallet->close();
    // Closing counts as locking for those who listen, even though the wallet was unlocked until
    // then.
    EXPECT_EQ(lockEvents.back(), true);
}

// Locking wipes the key and the password text: until the password is given again, nothing
// that needs the key (reading a protected card, adding one, changing a category's protection)
// is done with a wiped key, and the password brings the same key back.
TEST_F(WalletTest, LockWipesTheKeyUntilThePasswordAndCloseWipesIt) {
    createWallet();
    forms::FormCatalog forms;
    store::WalletRecords records(*wallet, forms);
    const std::uint32_t vault = records.addCategory("Vault", 500, 1, 0);
    const std::uint32_t plain = records.addCategory("Plain", 500, 0, 0);
    store::CardRecord card;
    card.setCategory(vault);
    card.setForm(500);
    const std::uint32_t id = records.writeCard(card, {1, 2, 3});
    ASSERT_NE(id, 0u);
    const store::WalletKey key = wallet->key();

    wallet->lock();
    EXPECT_TRUE(wallet->isLocked());
    EXPECT_FALSE(wallet->holdsKey());
    EXPECT_EQ(wallet->key(), store::WalletKey{});
    EXPECT_EQ(wallet->passwordText(), "");
    EXPECT_FALSE(records.readCard(id));
    store::CardRecord another;
    another.setCategory(vault);
    another.setForm(500);
    EXPECT_EQ(records.writeCard(another, {4, 5}), 0u);
    auto category = records.readCategory(plain);
    ASSERT_TRUE(category);
    category->setProtected(1);
    EXPECT_FALSE(records.updateCategory(*category));
    EXPECT_EQ(records.readCategory(plain)->protectedFlag(), 0u);

    ASSERT_TRUE(wallet->checkPassword(kPassword, true));
    EXPECT_EQ(wallet->key(), key);
    ASSERT_TRUE(records.readCard(id));
    EXPECT_EQ(records.readCard(id)->payload, (std::vector<std::uint8_t>{1, 2, 3}));

    wallet->close();
    EXPECT_EQ(wallet->key(), store::WalletKey{});
    EXPECT_EQ(wallet->passwordText(), "");
    EXPECT_FALSE(wallet->isOpen());
    EXPECT_EQ(wallet->path(), "");
}

TEST_F(WalletTest, PasswordCheckNeedsAValidHeader) {
    createWallet();
    // Changes the file under the open wallet. The check fails only because checkPassword() looks
    // at the header in the file again and does not rely on what was read at opening.
    files.bytes(kPath)[76] ^= 1;
    EXPECT_FALSE(wallet->checkPassword(kPassword, false));
    EXPECT_FALSE(wallet->checkPassword("", false));
}

// Known answers, worked out by hand from the rules of the format and not by this program:
// digest = MD5(salt, password bytes, 0); key byte i = digest byte p[i] with the key
// permutation p = 7 12 3 14 1 10 5 0 15 8 11 2 13 6 9 4; block = RC4 under the key over the
// digest. Every wallet ever written depends on these values.
TEST(WalletKeyTest, SaltAndPasswordGiveTheKnownKeyAndVerificationBlock) {
    struct Case {
        const char* salt;
        std::string password;
        const char* digest;
        const char* key;
        const char* block;
    };
    // To follow the first case: p starts with 7 and 12, digest byte 7 is f1 and byte 12 is 9a,
    // counted from 0, so the key starts with f1 9a.
    const Case cases[] = {
        // One character: MD5 over 8 + 2 bytes, the salt, 'x' and the terminator.
        {"0102030405060708", "x", "135c9fee92fc08f1a0ff474f9a2e7369",
         "f19aee735c47fc1369a04f9f2e08ff92", "c348b6fcea6d66108e787f19d4a111d1"},
        // The salt of 2026-12-18 09:42:37 UTC, a Friday: 28 55 42 79 234 11 47 148.
        {"1c372a4fea0b2f94", "correct horse", "2ba38b8d87e45e2edac6e9d858dcc796",
         "2e588dc7a3e9e42b96dad88bdc5ec687", "af98eafeb7dbf676628d48385629dafe"},
        // Hashed as its UTF-8 bytes.
        {"1c372a4fea0b2f94", "P\xC3\xA4ssw\xC3\xB6rd", "e51870f4b0e2b88ec98c540262498978",
         "8e62f4891854e2e578c9027049b88cb0", "5f6380a581a2ce39e026fed209b27fe2"},
        // Only the first 63 bytes count.
        {"0000000000000000", std::string(70, 'a'), "33f5d9daa0efbed24f87a75180eb6a44",
         "d280da6af5a7ef33444f51d9ebbe87a0", "359290f10134d5e9442ff191a3171b2f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        store::Salt salt;
        const auto saltBytes = fromHex(c.salt);
        std::copy(saltBytes.begin(), saltBytes.end(), salt.begin());
        // Takes the password uncut: the case of 70 letters shows that cutting and terminating
        // happen inside.
        const store::DerivedKey derived = store::deriveKey(salt, c.password);
        EXPECT_EQ(toHex(derived.digest), c.digest);
        EXPECT_EQ(toHex(derived.key), c.key);
        const store::VerificationBlock block = store::makeVerificationBlock(derived);
        EXPECT_EQ(toHex(block), c.block);
        // Making and matching the block must agree, or a wallet would refuse the password it was
        // just given.
        EXPECT_TRUE(store::matchesVerificationBlock(derived, block));
    }
}

TEST(WalletKeyTest, PasswordBytesAreCutAt63BytesOnACharacterBoundary) {
    const std::string ascii(70, 'a');
    EXPECT_EQ(store::passwordBytes(ascii).size(), 64u);  // 63 and the terminator
    // 62 ASCII bytes then a two-byte character: the character would end at byte 64.
    const std::string mixed = std::string(62, 'a') + "\xC3\xA9";
    const auto bytes = store::passwordBytes(mixed);
    // 62 letters and the terminator. The two-byte character is dropped whole, since its first byte
    // alone would not be valid UTF-8.
    EXPECT_EQ(bytes.size(), 63u);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(WalletTest, CopyIsByteForByte) {
    createWallet(true);
    ASSERT_TRUE(wallet->copyTo("/elsewhere/copy.stw"));
    EXPECT_EQ(files.bytes("/elsewhere/copy.stw"), files.bytes(kPath));
    // A copy that succeeds shows no message; the failures below show exactly one.
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(WalletTest, CopyOntoTheOpenWalletIsRefusedAndHarmsNothing) {
    createWallet(true);
    const auto before = files.bytes(kPath);
    // Writing the target would destroy the file being read, so the refusal has to come before the
    // first write. The user sees the same message as for a failed copy.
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
            // The count has been running since the wallet was made, so the next mutation, the
            // copy's first, is the present count plus 1.
            files.failAtMutation(files.mutationCount() + 1);
        }
        EXPECT_FALSE(wallet->copyTo("/elsewhere/copy.stw"));
        // Lifted before the checks so that reads work again from here on.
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
    // Holds the last id given out, not the next one. It is saved as ids are given out, so that
    // reopening does not hand out the same id twice.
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
    // Equal payloads under one key give equal bytes, so enciphering starts afresh for each card
    // and does not run on from the one before.
    EXPECT_EQ(cards[0].payload, cards[1].payload);
    // The card of the other category must be left as it was, in its bytes and in its flag.
    EXPECT_EQ(cards[2].payload, plain);
    EXPECT_EQ(cards[2].record.enciphered(), 0u);

    // Category 0 reaches the cards of Safe without naming it; passing 0 as the second argument
    // deciphers them.
    ASSERT_TRUE(wallet->setCardsEncryption(0, 0));
    for (const auto& card : storedCards()) {
        EXPECT_EQ(card.payload, plain);
        EXPECT_EQ(card.record.enciphered(), 0u);
    }
}

class PasswordChangeTest : public WalletTest {
protected:
    // The clear payloads in the order the cards were stored; the checks match them to the stored
    // cards by index.
    std::vector<std::vector<std::uint8_t>> plains;

    void SetUp() override {
        WalletTest::SetUp();
        createWallet();
        const std::uint32_t safe = wallet->addCategory(u"Safe", 500, 1, 1);
        const std::uint32_t open = wallet->addCategory(u"Open", 500, 0, 1);
        // Cards 0 and 2 go enciphered into Safe, 1 and 3 in clear into Open, so a password change
        // has to convert some cards and pass over those lying between them.
        for (int i = 0; i < 4; ++i) {
            plains.push_back(bytesOf("secret number " + std::to_string(i)));
            appendCard(i % 2 ? open : safe, plains.back(), i % 2 == 0);
        }
    }

    // Reopens the wallet and checks that one of the two passwords opens it, that every card
    // reads as it was and that each card's flag follows its category.
    void expectEveryCardIntact(const char* oldPassword, const char* newPassword) {
        // The faults are lifted before reopening, or they would hit the check itself and not just
        // the change under test.
        wallet->close();
        files.clearFaults();
        // This wallet does not ask at open, so a password that no longer fits still gives Opened
        // but leaves it locked. That shows which password is in force, and the new one must then
        // unlock it.
        ASSERT_EQ(wallet->open(kPath, oldPassword), OpenResult::Opened);
        if (wallet->isLocked()) {
            ASSERT_TRUE(wallet->checkPassword(newPassword, true));
        }
        const auto cards = storedCards();
        // A lost or doubled card stops the test here, before plains is indexed by a card's
        // position.
        ASSERT_EQ(cards.size(), plains.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // Deciphers with the key of the password that was accepted, so a card still under the
            // other key would come out wrong.
            EXPECT_EQ(plainPayload(cards[i], wallet->key()), plains[i]) << "card " << i;
        }
    }
};

TEST_F(PasswordChangeTest, EveryProtectedCardMovesToTheNewKey) {
    ASSERT_TRUE(wallet->setPassword("new one", kPassword));
    EXPECT_EQ(wallet->passwordText(), "new one");  // the old one is no longer kept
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
    // Both fields are zero in a new wallet; after the failed change each must hold this value.
    EXPECT_EQ(store::getU32(&bytes[832]), 0x40404040u);
    EXPECT_EQ(store::getU32(&bytes[836]), 0x40404040u);
    // Only the old password will do here, unlike after an interruption, where either may be in
    // force.
    expectEveryCardIntact(kPassword, kPassword);
    EXPECT_EQ(storedCards()[0].record.enciphered(), 1u);
}

// The new file took the wallet's place though its folder could not be synced: the change is
// reported as failed, yet the new password is the one in force, on disk and in the wallet.
TEST_F(PasswordChangeTest, ANewPasswordInPlaceWhoseFolderWasNotSyncedIsTheOneInForce) {
    wallet->close();
    FaultyFileSystem faulty(files);
    store::WalletFile changed{store::WalletServices{faulty, clock, host}};
    ASSERT_EQ(changed.open(kPath, kPassword), OpenResult::Opened);
    faulty.failCall(FaultyFileSystem::Call::SyncFolder, 1);
    EXPECT_FALSE(changed.setPassword("new one", kPassword));
    EXPECT_EQ(changed.lastError(), store::FileError::FolderNotSynced);
    const store::WalletKey held = changed.key();
    changed.close();
    expectEveryCardIntact("new one", "new one");
    EXPECT_EQ(wallet->key(), held);
}

TEST_F(PasswordChangeTest, InterruptionAtAnyWriteLosesNoCard) {
    // A copy of the bytes, as every round below has to start from the same file.
    const auto original = files.bytes(kPath);
    files.clearFaults();
    ASSERT_TRUE(wallet->setPassword("new one", kPassword));
    // The number of mutations in one complete change, counted from the clearFaults() above. The
    // loop then fails each of them in turn, and a change with more steps is covered without
    // editing this test.
    const int mutations = files.mutationCount();
    for (int failAt = 1; failAt <= mutations; ++failAt) {
        for (bool torn : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "failing mutation " << failAt << (torn ? " torn" : ""));
            wallet->close();
            // Put back while the wallet is closed, so that it opens the original and holds nothing
            // from the previous round.
            files.setBytes(kPath, original);
            files.clearFaults();
            ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
            // Starts the count again after the open, so that failAt numbers the steps of the
            // password change alone.
            files.clearFaults();
            files.setTornWrites(torn);
            files.setCrashMode(true);
            files.failAtMutation(failAt);
            // The result is ignored on purpose: the failure may strike before or after the new
            // password takes hold, so either one may be right afterwards. What counts is that one
            // of them opens every card.
            wallet->setPassword("new one", kPassword);
            expectEveryCardIntact(kPassword, "new one");
        }
    }
}

}  // namespace
}  // namespace stashfolio::testing

namespace stashfolio::testing {
namespace {

// Keeps what the store hands it, taking no more than `taken` record bytes of one change.
class TakingKeeper : public store::WalletKeeper {
public:
    explicit TakingKeeper(std::uint64_t taken) : taken_(taken) {}
    void beforeChange(const std::string&, store::File&, Change, bool) override {}
    void recordsWritten(const std::string&, const store::WalletHeader&,
                        std::span<const std::span<const std::uint8_t>> records) override {
        for (const auto& record : records) ids.push_back(store::getU32(record.data() + 4));
    }
    void recordRemoved(const std::string&, store::RecordKind, std::uint32_t) override {}
    std::uint64_t recordBytesTaken() const override { return taken_; }

    std::vector<std::uint32_t> ids;

private:
    std::uint64_t taken_;
};

std::vector<std::uint8_t> categoryBytes(std::uint32_t id) {
    store::CategoryRecord record;
    record.setId(id);
    record.setName(u"Streamed " + store::utf8ToUtf16(std::to_string(id)));
    return {record.bytes().begin(), record.bytes().end()};
}

// Added records made as a stream land behind the data over many blocks; the keeper is told
// of the newest that it takes, and a source that fails midway leaves the file as it was.
TEST_F(WalletTest, RecordsAddedAsAStreamAreWrittenWholeOrNotAtAll) {
    createWallet();
    TakingKeeper keeper(3 * store::format::kRecordSize);
    wallet->close();
    wallet = std::make_unique<store::WalletFile>(store::WalletServices{files, clock, host, nullptr, &keeper});
    ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
    // Enough records for several of the rewrite's blocks.
    const std::uint32_t count = 3 * (store::BlockWriter::kBlockSize / store::format::kRecordSize) + 7;
    const auto source = [&](std::uint32_t failAfter) {
        return [&, failAfter](const store::RecordSink& put) {
            for (std::uint32_t id = 1; id <= count; ++id) {
                if (id == failAfter) return false;
                put(categoryBytes(id));
            }
            return true;
        };
    };
    const auto before = files.bytes(kPath);
    EXPECT_FALSE(wallet->rewrite(wallet->header(), [](auto&, auto&) { return true; }, source(count)));
    EXPECT_EQ(files.bytes(kPath), before);
    EXPECT_TRUE(keeper.ids.empty());

    ASSERT_TRUE(wallet->rewrite(wallet->header(), [](auto&, auto&) { return true; }, source(0)));
    const auto categories = wallet->listCategories();
    ASSERT_EQ(categories.size(), count);
    EXPECT_EQ(categories.back().name(), u"Streamed " + store::utf8ToUtf16(std::to_string(count)));
    EXPECT_EQ(keeper.ids, (std::vector<std::uint32_t>{count - 2, count - 1, count}));
}

// Every single fault of the file layer during a streamed rewrite leaves the old wallet.
TEST_F(WalletTest, AStreamedRewriteMeetingAnyFaultLeavesTheWallet) {
    createWallet();
    wallet->close();
    FaultyFileSystem faulty(files);
    wallet = makeWallet(&faulty);
    const auto before = files.bytes(kPath);
    const std::uint32_t count = (store::BlockWriter::kBlockSize / store::format::kRecordSize) + 3;
    forEachSingleFault(
        faulty,
        [&] {
            wallet->close();
            files.setBytes(kPath, before);
            ASSERT_EQ(wallet->open(kPath, kPassword), OpenResult::Opened);
        },
        [&] {
            return wallet->rewrite(wallet->header(), [](auto&, auto&) { return true; },
                                   [&](const store::RecordSink& put) {
                                       for (std::uint32_t id = 1; id <= count; ++id) put(categoryBytes(id));
                                       return true;
                                   });
        },
        [&](const SingleFault& fault, bool reported) {
            EXPECT_FALSE(reported);
            if (fault.call != FaultyFileSystem::Call::SyncFolder) {
                EXPECT_EQ(files.bytes(kPath), before);
            }
        });
}

}  // namespace
}  // namespace stashfolio::testing
