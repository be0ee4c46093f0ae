// The open window while another program (here `mv` and `rm`, as a sync tool would) replaces or
// removes the wallet's file: the real file watcher notices, and no change of the user is lost.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/held_content_rescue.h"
#include "app/status_bar.h"
#include "app/wallet_file_watch.h"
#include "app/wallet_reload.h"
#include "app/wallet_views_fixture.h"
#include "platform/backup_shelf.h"
#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "support/recording_host.h"

namespace stashfolio::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);
// Long before the deadline: the watcher reports a rename within its settling time.
constexpr auto kSoon = std::chrono::seconds(10);

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the event loop until the condition holds; how long that took, none at the deadline.
std::optional<Clock::duration> waitUntil(const std::function<bool()>& condition) {
    const auto start = Clock::now();
    while (Clock::now() - start < kDeadline) {
        if (condition()) return Clock::now() - start;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return std::nullopt;
}

class WalletReloadTest : public WalletViewsTest {
protected:
    std::string home;
    std::string theirs;
    std::uint32_t arrived = 0;  // the category that came with the other machine's copy

    void SetUp() override {
        WalletViewsTest::SetUp();
        home = config.file("home.stw");
        theirs = config.file(".home.stw.sync-tmp");
    }

    // The other machine's copy: the wallet with a category more and, when asked, the card
    // "Current" renamed there or the card "Savings" gone.
    void makeTheirCopy(bool renameCurrent, bool dropSavings = false) {
        fs::copy_file(home, theirs, fs::copy_options::overwrite_existing);
        platform::PosixFileSystem files;
        platform::SystemClock clock;
        testing::RecordingHost host;
        forms::FormCatalog forms;
        store::WalletFile other(store::WalletServices{files, clock, host});
        ASSERT_EQ(other.open(theirs, kPassword), store::OpenResult::Opened);
        store::WalletRecords records(other, forms);
        arrived = records.addCategory("From the other machine", kBankForm, 0, 5);
        ASSERT_NE(arrived, 0u);
        if (renameCurrent) {
            ASSERT_TRUE(records.renameCard(current, "Current (other machine)"));
        }
        if (dropSavings) {
            ASSERT_TRUE(records.deleteCard(savings));
        }
    }

    // The cards of the wallet at path, read by a store of its own; 0 when it does not open.
    static std::uint32_t cardsIn(const std::string& path) {
        platform::PosixFileSystem files;
        platform::SystemClock clock;
        testing::RecordingHost host;
        forms::FormCatalog forms;
        store::WalletFile wallet(store::WalletServices{files, clock, host});
        if (wallet.open(path, kPassword) != store::OpenResult::Opened) return 0;
        return store::WalletRecords(wallet, forms).cardCount();
    }

    // Another process renames the copy over the wallet.
    void syncToolReplaces() { ASSERT_EQ(std::system(("mv '" + theirs + "' '" + home + "'").c_str()), 0); }

    bool shown(std::uint32_t textId) const {
        for (const auto& box : messages.shown) {
            if (box.box.textId == textId) return true;
        }
        return false;
    }

    void editNumber(const QString& number) {
        select(current);
        pane().enterEditMode();
        QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
        pane().fieldEditor()->setText(number);
    }
};

TEST_F(WalletReloadTest, AReplacedFileIsOpenedAgainAtOnceWhileNothingIsEdited) {
    makeTheirCopy(false);
    select(current);
    messages.shown.clear();
    syncToolReplaces();

    // The reload selects the card again once the lock state changes it posted have run.
    const auto noticed = waitUntil([&] {
        return views().treeModel().indexOfId(arrived).isValid() && views().treeSelection().id() == current;
    });
    ASSERT_TRUE(noticed);
    EXPECT_LT(*noticed, kSoon);
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_EQ(frame().statusPanel()->partText(0), "Opened again: home.stw was changed by another program.");
    EXPECT_TRUE(messages.shown.empty());

    // The window now holds the new file: a change goes into it.
    editNumber("12-12");
    select(plain);
    EXPECT_EQ(storedNumber(current), "12-12");
    EXPECT_FALSE(application->wallet().changedOnDisk());
}

// A dialog may hold what the user is changing: the file is opened again only once it is closed.
TEST_F(WalletReloadTest, NoReloadUnderAnOpenDialog) {
    makeTheirCopy(false);
    QDialog dialog(&frame());
    bool reloadedUnderDialog = true;
    QTimer::singleShot(0, &dialog, [&] {
        syncToolReplaces();
        QTest::qWait(WalletFileWatch::kSettleMs * 4);
        reloadedUnderDialog = views().treeModel().indexOfId(arrived).isValid();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(reloadedUnderDialog);
    const auto noticed = waitUntil([&] { return views().treeModel().indexOfId(arrived).isValid(); });
    ASSERT_TRUE(noticed);
    EXPECT_LT(*noticed, kSoon);
}

// The card being edited when the file is replaced: the user reloads, and the card, which the
// other machine renamed meanwhile, takes the user's version in its place.
TEST_F(WalletReloadTest, ACardBeingEditedAsksAndReloadMakesTheChangeInTheNewFile) {
    makeTheirCopy(true);
    editNumber("55-66");
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};  // Reload; store mine in its place
    syncToolReplaces();

    ASSERT_TRUE(waitUntil([&] { return shown(WalletReload::kCardChangedThere); }));
    settle();
    const ui::MessageBoxRequest& question = messages.shown.front().box;
    EXPECT_EQ(question.textId, WalletReload::kReplacedQuestion);
    EXPECT_TRUE(question.text.startsWith(QString::fromStdString(home) + " was replaced or changed by another program"));
    EXPECT_EQ(question.buttonTexts, (std::vector<QString>{"Reload", "Save a copy…"}));
    EXPECT_TRUE(views().treeModel().indexOfId(arrived).isValid());
    EXPECT_EQ(storedNumber(current), "55-66");
    EXPECT_EQ(views().records().readCardRecord(current)->name(), u"Current");
    EXPECT_EQ(views().records().cardCount(), 3u);
}

// The user moves on from an edited card just after the file was replaced, before the watcher
// has said so: the store is refused, and Save a copy writes the wallet as the window holds it,
// with the change, to a new file, which the window then holds. The replacement is untouched.
TEST_F(WalletReloadTest, ARefusedStoreIsKeptAndSaveACopyWritesItToANewFile) {
    makeTheirCopy(false);
    const std::string replacement = contentsOf(theirs);
    editNumber("77-88");
    messages.answers = {ui::MessageAnswer::No};  // Save a copy
    chosenPath = QString::fromStdString(config.file("rescued.stw"));
    syncToolReplaces();
    select(plain);
    settle();

    EXPECT_TRUE(shown(WalletReload::kReplacedQuestion));
    EXPECT_EQ(application->wallet().path(), config.file("rescued.stw"));
    EXPECT_EQ(storedNumber(current), "77-88");
    EXPECT_FALSE(views().treeModel().indexOfId(arrived).isValid());
    EXPECT_EQ(contentsOf(home), replacement);
    EXPECT_EQ(frame().statusPanel()->partText(0),
              QString::fromStdString("The wallet and the change were written to " + config.file("rescued.stw") +
                                     ", which is now open."));
}

// A command whose change was refused is carried out again in the file on disk once the user
// has reloaded it: here the new category, asked again.
TEST_F(WalletReloadTest, ACommandRefusedForAReplacedFileIsCarriedOutAgainAfterReload) {
    makeTheirCopy(false);
    select(plain);
    tree().setFocus();
    categoryAnswer = CategoryEdit{"Travel", 7, false, kBankForm};
    messages.answers = {ui::MessageAnswer::Yes};  // Reload
    syncToolReplaces();
    application->route(c::kNewCategory);

    ASSERT_TRUE(waitUntil([&] { return categoryDialogs.size() == 2; }));
    settle();
    EXPECT_TRUE(shown(WalletReload::kReplacedQuestion));
    const auto categories = views().records().listCategories();
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(categories[2].id(), arrived);
    EXPECT_EQ(categories[3].name(), u"Travel");
    EXPECT_TRUE(views().treeModel().indexOfId(categories[3].id()).isValid());
}

// A delete refused for a replaced file says nothing of a full disk: the question of the
// replaced file comes alone, and after Reload the delete is asked again and made there.
TEST_F(WalletReloadTest, ARefusedDeleteAsksOnlyAboutTheReplacedFileAndIsMadeAgain) {
    makeTheirCopy(false);
    select(current);
    tree().setFocus();
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    syncToolReplaces();
    application->route(c::kDelete);

    ASSERT_TRUE(waitUntil([&] { return messages.shown.size() == 3; }));
    settle();
    std::vector<std::uint32_t> ids;
    for (const auto& box : messages.shown) ids.push_back(box.box.textId);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{WalletCommands::kDeleteCardQuestion, WalletReload::kReplacedQuestion,
                                               WalletCommands::kDeleteCardQuestion}));
    EXPECT_FALSE(views().records().readCardRecord(current));
    EXPECT_TRUE(views().records().readCategory(arrived));
}

// A write from outside the commands and the card pane (here a rename in the tree) is refused
// as well and brings the same question.
TEST_F(WalletReloadTest, ARefusedRenameInTheTreeAsksToo) {
    makeTheirCopy(false);
    select(savings);
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Yes};
    syncToolReplaces();
    EXPECT_FALSE(views().treeModel().setData(views().treeModel().indexOfId(savings), "Rainy day", Qt::EditRole));

    ASSERT_TRUE(waitUntil([&] { return views().treeModel().indexOfId(arrived).isValid(); }));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.front().box.textId, WalletReload::kReplacedQuestion);
    EXPECT_EQ(views().treeSelection().id(), savings);
}

// What another program may leave at the wallet's path that the window cannot take: nothing,
// or a file that is no wallet.
struct Untakeable {
    const char* name;
    const char* command;  // run by the shell with WALLET and THEIRS set to the two paths
    std::uint32_t said;
    const char* status;   // the status bar's text then; empty: as it was
};

class UntakeableTest : public WalletReloadTest, public ::testing::WithParamInterface<Untakeable> {};

// It is said once, not at every check; the window keeps its wallet as it was, and Save a copy
// writes that to a new file.
TEST_P(UntakeableTest, IsSaidOnceAndTheWalletIsKeptUntilSaved) {
    select(current);
    messages.shown.clear();
    const std::string status = frame().statusPanel()->partText(0).toStdString();
    const std::string command = "WALLET='" + home + "' THEIRS='" + theirs + "' sh -c '" + GetParam().command + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto noticed = waitUntil([&] { return shown(GetParam().said); });
    ASSERT_TRUE(noticed);
    EXPECT_LT(*noticed, kSoon);
    EXPECT_EQ(frame().statusPanel()->partText(0).toStdString(), *GetParam().status ? GetParam().status : status);
    QTest::qWait(WalletFileWatch::kPollMs + 500);  // a periodic check finds it so again
    EXPECT_EQ(messages.shown.size(), 1u) << "said once";
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_EQ(views().records().cardCount(), 3u);

    chosenPath = QString::fromStdString(config.file("kept.stw"));
    application->route(c::kSaveCopy);
    settle();
    EXPECT_EQ(cardsIn(config.file("kept.stw")), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    WalletReload, UntakeableTest,
    ::testing::Values(Untakeable{"Removed", "rm \"$WALLET\"", WalletReload::kGone, "Wallet file gone from the disk"},
                      Untakeable{"NoWalletRenamedOverIt", "echo half a download >\"$THEIRS\" && mv \"$THEIRS\" \"$WALLET\"",
                                 WalletReload::kCannotReload, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What the window held of a replaced file is kept before the new one is read, and the cards
// the new file lacks are offered back. Another process renames a copy over the wallet: one
// that dropped the card "Savings", or one that holds everything and a category more.
struct Dropped {
    const char* name;
    bool dropSavings;
    bool unlocked;         // before the replacement, else the merge asks for the password
    ui::MessageAnswer answer;  // to the question about the dropped cards  // to the question about the dropped cards
};

class HeldContentTest : public WalletReloadTest, public ::testing::WithParamInterface<Dropped> {
protected:
    std::vector<platform::EarlierVersion> versionsKept() {
        platform::PosixFileSystem files;
        platform::SystemClock clock;
        const platform::BackupShelf shelf(config.file(".local/share/stashfolio/backups"), 10, clock);
        std::vector<platform::EarlierVersion> ours;
        for (auto& version : shelf.list(home, files)) {
            if (version.source == platform::EarlierVersion::Source::Program) ours.push_back(std::move(version));
        }
        return ours;
    }

    static std::optional<std::size_t> indexOf(const std::vector<ui::RecordingMessageLayer::Shown>& shown, std::uint32_t textId) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i].box.textId == textId) return i;
        }
        return std::nullopt;
    }
};

TEST_P(HeldContentTest, TheHeldVersionIsKeptAndWhatTheNewFileLacksIsOfferedBack) {
    makeTheirCopy(false, GetParam().dropSavings);
    const std::string held = contentsOf(home);
    const std::string replacement = contentsOf(theirs);
    const std::size_t keptBefore = versionsKept().size();
    passwordGiven = true;
    if (GetParam().unlocked) application->route(c::kUnlock);
    ASSERT_EQ(application->wallet().isLocked(), !GetParam().unlocked);
    const int promptsBefore = passwordPrompts;
    select(current);
    messages.shown.clear();
    // The journal of this computer misses Savings too and asks first; this question comes after.
    messages.answers = {ui::MessageAnswer::No, GetParam().answer};
    syncToolReplaces();

    const auto reloaded = waitUntil([&] { return views().treeModel().indexOfId(arrived).isValid(); });
    ASSERT_TRUE(reloaded);
    EXPECT_LT(*reloaded, kSoon);
    settle();

    const auto versions = versionsKept();
    ASSERT_GT(versions.size(), keptBefore);
    EXPECT_TRUE(std::any_of(versions.begin(), versions.end(), [&](const auto& v) { return contentsOf(v.path) == held; }))
        << "the content the window held is an earlier version";

    const auto asked = indexOf(messages.shown, HeldContentRescue::kCardsMissing);
    if (!GetParam().dropSavings) {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(versions.size(), keptBefore + 1);
        EXPECT_EQ(contentsOf(home), replacement);
        return;
    }
    ASSERT_TRUE(asked);
    EXPECT_TRUE(messages.shown[*asked].box.text.startsWith(
        "Cards of the version this program had open are not in the wallet now on disk (1 in all); a sync tool "
        "probably dropped them."));
    if (GetParam().answer == ui::MessageAnswer::No) {
        EXPECT_EQ(contentsOf(home), replacement);
        EXPECT_FALSE(views().treeModel().indexOfId(savings).isValid());
        return;
    }
    EXPECT_EQ(passwordPrompts - promptsBefore, GetParam().unlocked ? 0 : 1);
    EXPECT_EQ(views().records().cardCount(), 3u);
    ASSERT_TRUE(views().records().readCardRecord(savings));
    EXPECT_EQ(storedNumber(savings), "33-44");
    EXPECT_TRUE(views().treeModel().indexOfId(savings).isValid());
    EXPECT_TRUE(views().treeModel().indexOfId(arrived).isValid());
}

// A replacement under a password changed on the other machine, whose prompt is cancelled here:
// the window shows the new file locked, and what it held unlocked was kept before.
TEST_F(HeldContentTest, AReplacementUnderAnotherPasswordStillKeepsWhatTheWindowHeld) {
    makeTheirCopy(false);
    {
        platform::PosixFileSystem files;
        platform::SystemClock clock;
        testing::RecordingHost host;
        store::WalletFile other(store::WalletServices{files, clock, host});
        ASSERT_EQ(other.open(theirs, kPassword), store::OpenResult::Opened);
        ASSERT_TRUE(other.setPassword("changed elsewhere", kPassword));
    }
    passwordGiven = true;
    application->route(c::kUnlock);
    ASSERT_FALSE(application->wallet().isLocked());
    const std::string held = contentsOf(home);
    passwordGiven = false;  // the prompt for the new password is cancelled
    const int promptsBefore = passwordPrompts;
    syncToolReplaces();
    ASSERT_TRUE(waitUntil([&] { return views().treeModel().indexOfId(arrived).isValid(); }));
    EXPECT_EQ(passwordPrompts, promptsBefore + 1);
    EXPECT_TRUE(application->wallet().isLocked());
    const auto versions = versionsKept();
    EXPECT_TRUE(std::any_of(versions.begin(), versions.end(), [&](const auto& v) { return contentsOf(v.path) == held; }));
}

INSTANTIATE_TEST_SUITE_P(
    WalletReload, HeldContentTest,
    ::testing::Values(Dropped{"LockedDroppedCardMergedBack", true, false, ui::MessageAnswer::Yes},
                      Dropped{"UnlockedDroppedCardMergedBack", true, true, ui::MessageAnswer::Yes},
                      Dropped{"DroppedCardLeftOut", true, false, ui::MessageAnswer::No},
                      Dropped{"LockedNothingDroppedNothingAsked", false, false, ui::MessageAnswer::Yes},
                      Dropped{"UnlockedNothingDroppedNothingAsked", false, true, ui::MessageAnswer::Yes}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stashfolio::app
