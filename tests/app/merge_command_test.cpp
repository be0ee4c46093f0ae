// File > Merge from wallet… through the real menu entry, and the offer to merge the conflict
// copies found as a wallet opens; the message boxes are answered by the test's message layer.

#include "app/merge_commands.h"

#include <gtest/gtest.h>

#include <QMenuBar>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/wallet_views_fixture.h"
#include "platform/posix_file_system.h"
#include "support/recording_host.h"
#include "store/text.h"
#include "store/wallet_records.h"

namespace stashfolio::app {
namespace {

constexpr const char* kOtherPassword = "other secret";

class MergeCommandTest : public WalletViewsTest {
protected:
    std::string walletPath = config.file("home.stw");
    std::string copyPath = config.file("home (conflicted copy 2026-01-01 120000).stw");

    void SetUp() override {
        WalletViewsTest::SetUp();
        // The prompt takes the wallet's password and, for the other wallet, its own.
        application.reset();
        ApplicationSeams made = seams();
        made.confirmPassword = [this](store::WalletFile& wallet) {
            ++passwordPrompts;
            return passwordGiven && (wallet.checkPassword(kPassword, true) || wallet.checkPassword(kOtherPassword, true));
        };
        application = std::make_unique<Application>(made);
        ASSERT_TRUE(application->start(QString::fromStdString(walletPath)));
        settle();
    }

    // A conflict copy of the wallet with a card of its own in each category; its password
    // changed when asked.
    void makeCopy(bool ownPassword = false) {
        std::filesystem::copy_file(walletPath, copyPath);
        testing::RecordingHost host;
        store::WalletFile copy(store::WalletServices{systemFiles, clock, host});
        ASSERT_EQ(copy.open(copyPath, kPassword), store::OpenResult::Opened);
        if (ownPassword) {
            ASSERT_TRUE(copy.setPassword(kOtherPassword, kPassword));
        }
        forms::FormCatalog forms;
        store::WalletRecords records(copy, forms);
        addCard(records, plain, u"Pension", "55-66");
        addCard(records, vault, u"Gold", "77-88");
        copy.close();
    }

    void chooseMerge() {
        QAction* entry = menuBarEntry(*frame().menuBar(), c::kMergeWallet);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        settle();
    }

    std::vector<std::uint32_t> shownIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& shown : messages.shown) ids.push_back(shown.box.textId);
        return ids;
    }

    // The account number of the wallet's card of that name, read through the wallet's key.
    std::string numberOf(std::u16string_view name) {
        for (const auto& card : views().records().listAll().cards) {
            if (card.name() != name) continue;
            const auto content = views().records().readCard(card.id());
            store::PayloadBuffer payload;
            payload.attachForReading(content->payload.data(), content->payload.size());
            return payload.getTextCopy(kAccountNumber).value_or("?");
        }
        return {};
    }

    platform::PosixFileSystem systemFiles;
};

TEST_F(MergeCommandTest, TheFileMenuEntryMergesAConflictCopyAndRemovesItWhenTheUserSaysSo) {
    QAction* entry = menuBarEntry(*frame().menuBar(), c::kMergeWallet);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "&Merge from wallet…");
    makeCopy();
    chosenPath = QString::fromStdString(copyPath);
    passwordGiven = true;
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Ok, ui::MessageAnswer::Yes};
    chooseMerge();

    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{MergeCommands::kMerged, MergeCommands::kRemoveCopyQuestion}));
    const QString summary = messages.shown.at(0).box.text;
    EXPECT_TRUE(summary.contains("Added card: Banking / Pension")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Added card: Vault / Gold")) << summary.toStdString();
    EXPECT_EQ(messages.shown.at(1).box.style.buttons, ui::MessageButtons::YesNoDefaultNo);
    EXPECT_FALSE(std::filesystem::exists(copyPath));
    EXPECT_EQ(numberOf(u"Pension"), "55-66");
    EXPECT_EQ(numberOf(u"Gold"), "77-88");
    EXPECT_TRUE(views().treeModel().indexOfId(views().records().listAll().cards.back().id()).isValid());
}

TEST_F(MergeCommandTest, OpeningAWalletWithAConflictCopyOffersToMergeIt) {
    makeCopy();
    chosenPath = QString::fromStdString(walletPath);
    passwordGiven = true;
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Ok, ui::MessageAnswer::No};
    application->route(c::kOpenWallet);
    settle();

    ASSERT_EQ(shownIds(), (std::vector<std::uint32_t>{MergeCommands::kConflictCopyQuestion, MergeCommands::kMerged,
                                                      MergeCommands::kRemoveCopyQuestion}));
    EXPECT_TRUE(messages.shown.at(0).box.text.contains("home (conflicted copy 2026-01-01 120000).stw"));
    EXPECT_EQ(numberOf(u"Pension"), "55-66");
    EXPECT_TRUE(std::filesystem::exists(copyPath));  // the user kept it

    // Merged once, it brings nothing more the next time; a second copy beside it is asked
    // about with it, and brings its card.
    const std::string second = config.file("home.sync-conflict-20260101-120000-ABCDEF7.stw");
    std::filesystem::copy_file(walletPath, second);
    {
        testing::RecordingHost host;
        store::WalletFile copy(store::WalletServices{systemFiles, clock, host});
        ASSERT_EQ(copy.open(second, kPassword), store::OpenResult::Opened);
        forms::FormCatalog forms;
        store::WalletRecords records(copy, forms);
        addCard(records, plain, u"Loan", "12-12");
    }
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Ok, ui::MessageAnswer::No, ui::MessageAnswer::Ok, ui::MessageAnswer::No};
    application->route(c::kOpenWallet);
    settle();
    ASSERT_EQ(shownIds(), (std::vector<std::uint32_t>{MergeCommands::kConflictCopiesQuestion,
                                                      MergeCommands::kNothingToMerge, MergeCommands::kRemoveCopyQuestion,
                                                      MergeCommands::kMerged, MergeCommands::kRemoveCopyQuestion}));
    EXPECT_TRUE(messages.shown.at(0).box.text.startsWith("A sync tool left 2 conflict copies"));
    EXPECT_EQ(numberOf(u"Loan"), "12-12");
}

TEST_F(MergeCommandTest, TheOthersOwnPasswordIsAskedWhenTheWalletsDoesNotOpenIt) {
    makeCopy(true);
    chosenPath = QString::fromStdString(copyPath);
    passwordGiven = true;
    messages.shown.clear();
    passwordPrompts = 0;
    messages.answers = {ui::MessageAnswer::Ok, ui::MessageAnswer::Ok, ui::MessageAnswer::No};
    chooseMerge();
    EXPECT_EQ(passwordPrompts, 2);  // the locked wallet's, then the copy's
    EXPECT_EQ(shownIds(), (std::vector<std::uint32_t>{MergeCommands::kOtherPassword, MergeCommands::kMerged,
                                                      MergeCommands::kRemoveCopyQuestion}));
    EXPECT_EQ(numberOf(u"Gold"), "77-88");
}

TEST_F(MergeCommandTest, ADamagedWalletAndTheWalletItselfAreRefusedAndNothingChanges) {
    makeCopy();
    const std::string link = config.file("link.stw");
    std::filesystem::create_symlink(walletPath, link);
    struct Refusal {
        std::string path;
        std::uint32_t message;
    };
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(copyPath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.insert(bytes.end(), 300, 0x55);
    bytes.insert(bytes.end(), bytes.begin() + store::format::kHeaderSize,
                 bytes.begin() + store::format::kHeaderSize + store::format::kRecordSize);
    const std::string damagedPath = config.file("damaged.stw");
    std::ofstream(damagedPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    const std::string textPath = config.file("notes.stw");
    std::ofstream(textPath) << "some notes";
    const std::vector<Refusal> cases = {
        {damagedPath, MergeCommands::kNotAWallet},
        {textPath, MergeCommands::kNotAWallet},
        {link, MergeCommands::kSameFile},
        {walletPath, MergeCommands::kSameFile},
    };
    passwordGiven = true;
    const auto cardsBefore = views().records().listAll().cards.size();
    for (const auto& c : cases) {
        chosenPath = QString::fromStdString(c.path);
        messages.shown.clear();
        chooseMerge();
        EXPECT_EQ(shownIds(), std::vector<std::uint32_t>{c.message}) << c.path;
        EXPECT_EQ(views().records().listAll().cards.size(), cardsBefore);
    }
    EXPECT_EQ(messages.shown.back().box.text.toStdString(),
              "That file is this wallet itself. Choose another wallet to merge from.");
}

}  // namespace
}  // namespace stashfolio::app
