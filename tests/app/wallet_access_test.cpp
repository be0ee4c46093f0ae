#include "app/wallet_access.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <deque>
#include <memory>

#include "ui/message_layer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "options/start_choice.h"
#include "store/lockout.h"
#include "store/settings_blocks.h"
#include "store/wallet_file.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"
#include "support/recording_host.h"

namespace stashfolio::app {
namespace {

using options::StartChoice;
namespace sec = store::security;

constexpr char kPath[] = "/wallets/home.stw";
constexpr char kNewPath[] = "/wallets/new.stw";
constexpr char kPassword[] = "secret";

class WalletAccessTest : public ::testing::Test {
protected:
    testing::MemoryFileSystem files;
    testing::FakeClock clock;
    testing::RecordingHost host;
    store::WalletFile wallet{store::WalletServices{files, clock, host}};
    std::unique_ptr<ui::ResourceLibrary> library = ui::ResourceLibrary::load();
    ui::RecordingMessageLayer boxes;
    std::unique_ptr<ui::Messages> messages;
    QWidget owner;
    std::unique_ptr<WalletAccess> access;

    std::deque<StartChoice> choices;  // each start choice takes the next; Leave when none is left
    // Null stands for a cancelled dialog, here and in newPassword. The create and the open file
    // dialog share this one answer.
    std::optional<QString> chosenPath;
    std::optional<std::string> newPassword;
    bool passwordGiven = false;
    std::unique_ptr<store::File> holder;  // another open of a wallet, holding it
    int startChoices = 0, prompts = 0, opened = 0, left = 0;

    void SetUp() override {
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, boxes);
        access = std::make_unique<WalletAccess>(WalletAccessServices{
            owner, wallet, *messages,
            [this] {
                ++prompts;
                return passwordGiven && wallet.checkPassword(kPassword, true);
            },
            WalletChoices{[this] {
                              ++startChoices;
                              if (choices.empty()) return StartChoice::Leave;
                              const StartChoice next = choices.front();
                              choices.pop_front();
                              return next;
                          },
                          [this] { return chosenPath; }, [this] { return chosenPath; },
                          [this] { return newPassword; }},
            [this] { ++opened; }, [this] { ++left; },
            [this](const std::string& path) {
                if (!files.exists(path)) return platform::WalletPathKind::Missing;
                return files.bytes(path).empty() ? platform::WalletPathKind::Empty : platform::WalletPathKind::Other;
            }});
    }

    // A wallet with a password that is asked for at opening.
    void makeWallet(bool askAtOpen = true) {
        host.answers = {false};
        ASSERT_EQ(wallet.open(kPath, kPassword), store::OpenResult::Created);
        store::SecuritySettings security{};
        ASSERT_TRUE(wallet.getSettings(&security, nullptr, nullptr));
        security[sec::kAskPasswordAtOpen] = askAtOpen ? 1 : 0;
        ASSERT_TRUE(wallet.setSettings(&security, nullptr, nullptr));
        // The settings must be in the closed file, since the tests open it afresh through
        // WalletAccess. Clearing the host's answers then keeps this setup from feeding later
        // questions.
        wallet.close();
        host.answers.clear();
    }

    static void settle() {
        // Several rounds, because handling one event can post another that a single pass might
        // leave waiting.
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    }

    // Text ids in the order shown, so one comparison covers which messages appeared, how many and
    // in what sequence.
    std::vector<std::uint32_t> messageIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& shown : boxes.shown) ids.push_back(shown.box.textId);
        return ids;
    }
};

TEST_F(WalletAccessTest, EachResultOfTheOpenHasItsReaction) {
    makeWallet();
    // Not empty, so the path kind is Other and the refusal has to come from the content.
    files.setBytes("/wallets/junk.stw", std::vector<std::uint8_t>(600, 0x5A));
    // The two password failures differ: a wrong password passed to open() leads back to the start
    // choice, while a refused prompt does not. Neither shows a message. An unused path with the
    // password "fresh" creates a wallet; with an empty password it is refused.
    const struct {
        const char* name;
        const char* path;
        std::string password;
        bool passwordGiven;
        bool isOpened;
        std::vector<std::uint32_t> messages;
        int startChoices;  // asked again afterwards
    } cases[] = {
        {"right password", kPath, kPassword, false, true, {}, 0},
        {"wrong password", kPath, "nope", false, false, {}, 1},
        {"password asked and given", kPath, "", true, true, {}, 0},
        {"password asked and refused", kPath, "", false, false, {}, 0},
        {"not a wallet", "/wallets/junk.stw", kPassword, false, false, {WalletAccess::kNotAWallet}, 1},
        {"new wallet without a password", "/wallets/none.stw", "", false, false, {}, 1},
        {"new wallet", "/wallets/made.stw", "fresh", false, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have left its wallet open, and the counters and messages below are
        // compared per row.
        wallet.close();
        boxes.shown.clear();
        startChoices = opened = left = 0;
        passwordGiven = c.passwordGiven;
        EXPECT_EQ(access->open(c.path, c.password), c.isOpened);
        settle();
        EXPECT_EQ(wallet.isOpen(), c.isOpened);
        EXPECT_EQ(opened, c.isOpened ? 1 : 0);
        EXPECT_EQ(messageIds(), c.messages);
        EXPECT_EQ(startChoices, c.startChoices);
        // The choices queue is empty throughout this test, so each start choice answers Leave and
        // the two counts must agree.
        EXPECT_EQ(left, c.startChoices);  // the start choice was left
    }
}

// The password asked at open, then the question switched off: the next open asks nothing and
// the wallet opens locked, its cards' names there and its password still needed.
TEST_F(WalletAccessTest, APasswordNoLongerAskedAtOpenOpensTheWalletLockedWithoutAPrompt) {
    makeWallet();
    passwordGiven = true;
    ASSERT_TRUE(access->open(kPath, ""));
    EXPECT_EQ(prompts, 1);
    store::SecuritySettings security{};
    ASSERT_TRUE(wallet.getSettings(&security, nullptr, nullptr));
    security[sec::kAskPasswordAtOpen] = 0;
    ASSERT_TRUE(wallet.setSettings(&security, nullptr, nullptr));
    wallet.close();

    EXPECT_TRUE(access->open(kPath, ""));
    settle();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(wallet.isOpen());
    EXPECT_TRUE(wallet.isLocked());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WalletAccessTest, ALockedOutWalletIsRefusedWithItsMessageUntilTheTimeHasPassed) {
    makeWallet();
    ASSERT_EQ(wallet.open(kPath, ""), store::OpenResult::PasswordNeeded);
    store::SecuritySettings security{};
    ASSERT_TRUE(wallet.getSettings(&security, nullptr, nullptr));
    security[sec::kLockoutOn] = 1;
    security[sec::kLockoutMinutes] = 10;
    store::startLockout(security, clock.localNow());
    ASSERT_TRUE(wallet.setSettings(&security, nullptr, nullptr));
    wallet.close();

    EXPECT_FALSE(access->open(kPath, kPassword));
    settle();
    EXPECT_EQ(messageIds(), std::vector<std::uint32_t>{WalletAccess::kLockedOut});
    EXPECT_EQ(boxes.shown[0].box.style.icon, ui::MessageIcon::Information);
    EXPECT_EQ(startChoices, 1);
    clock.advanceSeconds(10 * 60);
    EXPECT_TRUE(access->open(kPath, kPassword));
}

// An empty file chosen to be opened is no wallet: it is said so and the file stays, whatever
// password comes with it (the store would make a new wallet in it).
TEST_F(WalletAccessTest, AnEmptyFileIsNotAWalletAndIsLeftAlone) {
    files.setBytes("/wallets/empty.stw", {});
    for (const std::string password : {"", "cached"}) {
        SCOPED_TRACE(password);
        boxes.shown.clear();
        startChoices = 0;
        EXPECT_FALSE(access->open("/wallets/empty.stw", password));
        settle();
        EXPECT_EQ(messageIds(), std::vector<std::uint32_t>{WalletAccess::kNotAWallet});
        EXPECT_EQ(startChoices, 1);
        EXPECT_TRUE(files.exists("/wallets/empty.stw"));
        EXPECT_TRUE(files.bytes("/wallets/empty.stw").empty());
    }
}

TEST_F(WalletAccessTest, AWalletThatAnotherOpenHoldsIsSaidToBeInUse) {
    makeWallet();
    // Held until holder is reset below; the same open() call then succeeds, which shows that the
    // refusal came from the hold.
    holder = files.openExclusive(kPath);
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(access->open(kPath, kPassword));
    settle();
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(messageIds(), std::vector<std::uint32_t>{WalletAccess::kInUse});
    EXPECT_TRUE(boxes.shown[0].box.text.contains(kPath)) << boxes.shown[0].box.text.toStdString();
    EXPECT_EQ(startChoices, 1);  // then the start choice again
    holder.reset();
    EXPECT_TRUE(access->open(kPath, kPassword));
}

TEST_F(WalletAccessTest, TheStartChoiceCreatesOpensOrLeaves) {
    // Without the question at opening, the open from the start choice below can succeed with the
    // wallet still locked and no password given.
    makeWallet(false);
    // Create: a new file and its password.
    choices = {StartChoice::CreateWallet};
    chosenPath = QString(kNewPath);
    newPassword = "fresh";
    // An empty path sends open() to the start choice. The new wallet ends up unlocked, unlike the
    // existing one opened further down.
    EXPECT_TRUE(access->open({}, {}));
    EXPECT_TRUE(wallet.isOpen());
    EXPECT_FALSE(wallet.isLocked());
    EXPECT_EQ(wallet.path(), kNewPath);
    wallet.close();

    // Open: the chosen file, locked without a password.
    choices = {StartChoice::OpenWallet};
    chosenPath = QString(kPath);
    EXPECT_TRUE(access->open({}, {}));
    EXPECT_EQ(wallet.path(), kPath);
    EXPECT_TRUE(wallet.isLocked());
    wallet.close();
    settle();
    // Neither success may have called the left callback; settle() came first so that a late call
    // would be counted.
    ASSERT_EQ(left, 0);

    // Leaving, or cancelling the file or the password dialog, ends the program.
    const struct {
        StartChoice choice;
        std::optional<QString> path;
        std::optional<std::string> password;
    } leaving[] = {{StartChoice::Leave, QString(kPath), "x"},
                   {StartChoice::CreateWallet, std::nullopt, "x"},
                   {StartChoice::CreateWallet, QString("/wallets/other.stw"), std::nullopt},
                   {StartChoice::OpenWallet, std::nullopt, "x"}};
    for (const auto& c : leaving) {
        // One choice per row. In the last three rows a single answer is null while the others are
        // filled, so that cancelled dialog is what ends the attempt.
        choices = {c.choice};
        chosenPath = c.path;
        newPassword = c.password;
        left = 0;
        EXPECT_FALSE(access->open({}, {}));
        settle();
        EXPECT_EQ(left, 1);
        EXPECT_FALSE(wallet.isOpen());
    }
    // The path was already chosen when the password dialog was cancelled, so the file must not be
    // created before a password is known.
    EXPECT_FALSE(files.exists("/wallets/other.stw"));
}

}  // namespace
}  // namespace stashfolio::app
