// The wallet file commands when the file or the disk does not play along: a wallet that cannot
// be rewritten, a copy whose reading fails, a file that is no wallet, a wallet another program
// holds, and a new wallet over an existing file whose password is never given.

#include <gtest/gtest.h>

#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "app/wallet_views_fixture.h"
#include "platform/posix_file_system.h"
#include "support/forwarding_file_system.h"

namespace stashfolio::app {
namespace {

// The system's files, with switches that make the placing of new files (every rewrite ends
// with one) and the reads of opened files fail.
class FaultyFiles final : public testing::ForwardingFileSystem {
public:
    // The base class is built before system_, so it may only keep the reference here and not call
    // through it yet.
    FaultyFiles() : ForwardingFileSystem(system_) {}

    bool failRenames = false;
    // Shared with each opened file, so that the switch also works on files opened before it is
    // thrown, such as the wallet opened in set-up.
    std::shared_ptr<bool> failReads = std::make_shared<bool>(false);

    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        auto file = inner_.openExclusive(path);
        if (!file) return nullptr;
        return std::make_unique<ReadFaults>(std::move(file), failReads);
    }
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override {
        auto file = inner_.createReplacement(target, link);
        if (!file) return nullptr;
        return std::make_unique<PlaceFaults>(std::move(file), *this);
    }

private:
    class PlaceFaults final : public testing::ForwardingFile {
    public:
        PlaceFaults(std::unique_ptr<store::File> inner, const FaultyFiles& owner)
            : ForwardingFile(std::move(inner)), owner_(owner) {}
        bool place() override { return !owner_.failRenames && ForwardingFile::place(); }

    private:
        const FaultyFiles& owner_;
    };

    class ReadFaults final : public testing::ForwardingFile {
    public:
        ReadFaults(std::unique_ptr<store::File> inner, std::shared_ptr<bool> fail)
            : ForwardingFile(std::move(inner)), fail_(std::move(fail)) {}
        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            // No value means a failed read, as opposed to a count of bytes.
            if (*fail_) return std::nullopt;
            return inner_->readAt(offset, out);
        }

    private:
        std::shared_ptr<bool> fail_;
    };

    platform::PosixFileSystem system_;
};

class WalletFileFaultsTest : public WalletViewsTest {
protected:
    FaultyFiles faulty;

    void SetUp() override {
        // Set before the base set-up, which creates and opens the wallet: the files opened there
        // have to be the ones with the switches.
        files = &faulty;
        WalletViewsTest::SetUp();
        messages.shown.clear();
    }

    std::vector<std::uint32_t> shownIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& shown : messages.shown) ids.push_back(shown.box.textId);
        return ids;
    }

    // Binary, so that the bytes compare exactly. A file that cannot be opened gives an empty
    // string, so a caller expecting one has to check that the file exists.
    static std::string contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(WalletFileFaultsTest, ADeleteThatCannotBeWrittenSaysSoAndLeavesTheViewsAsTheFileIs) {
    const struct {
        const char* what;
        std::uint32_t selected;
        std::uint32_t deleted;
    } cases[] = {{"a card", current, current}, {"a category", plain, plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selected);
        tree().setFocus();
        messages.shown.clear();
        messages.answers = {ui::MessageAnswer::Yes};
        faulty.failRenames = true;
        application->route(c::kDelete);
        settle();
        faulty.failRenames = false;
        const std::vector<std::uint32_t> expected = {
            c.deleted == plain ? WalletCommands::kDeleteCategoryQuestion : WalletCommands::kDeleteCardQuestion,
            WalletCommands::kChangeNotWritten};
        EXPECT_EQ(shownIds(), expected);
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_TRUE(messages.shown[1].box.text.contains("could not be written"));
        EXPECT_EQ(messages.shown[1].box.style.icon, ui::MessageIcon::Error);
        EXPECT_TRUE(views().treeModel().indexOfId(c.deleted).isValid());
        EXPECT_TRUE(views().treeModel().indexOfId(current).isValid());
        EXPECT_TRUE(views().records().readCardRecord(current));
        EXPECT_EQ(views().records().countCardsInCategory(plain), 2u);
    }
}

TEST_F(WalletFileFaultsTest, ACopyWhoseReadingFailsLeavesNoCopyAndSaysSo) {
    const std::string target = config.file("copy.stw");
    chosenPath = QString::fromStdString(target);
    *faulty.failReads = true;
    // The wallet has been open since set-up, so it is the reading of its content for the copy that
    // fails, not the opening.
    application->route(c::kSaveCopy);
    *faulty.failReads = false;
    EXPECT_EQ(shownIds(), std::vector<std::uint32_t>{store::WalletFile::kCopyFailedText});
    EXPECT_FALSE(messages.shown.at(0).box.text.isEmpty());
    // A half-written target must not stay behind, as it could be taken for a good copy.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A file that is no wallet is refused before the open wallet is let go; an empty one stays.
TEST_F(WalletFileFaultsTest, OpeningAFileThatIsNoWalletKeepsTheOpenWalletAndTheFile) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"empty.stw", ""}, {"notes.stw", std::string(2000, 'x')}, {"short.stw", "tiny"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = config.file(c.name);
        { std::ofstream(path, std::ios::binary) << c.content; }
        chosenPath = QString::fromStdString(path);
        messages.shown.clear();
        application->route(c::kOpenWallet);
        settle();
        EXPECT_EQ(shownIds(), std::vector<std::uint32_t>{WalletAccess::kNotAWallet});
        EXPECT_TRUE(application->wallet().isOpen());
        EXPECT_EQ(application->wallet().path(), config.file("home.stw"));
        EXPECT_TRUE(views().treeModel().indexOfId(current).isValid());
        // For empty.stw the comparison below would also pass if the file had been removed, so its
        // existence is checked first.
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(contentOf(path), c.content);
    }
}

TEST_F(WalletFileFaultsTest, AWalletAnotherProgramHoldsIsSaidToBeInUse) {
    const std::string other = config.file("other.stw");
    // A copy of a real wallet, so that only the hold on it can be the reason for the refusal.
    std::filesystem::copy_file(config.file("home.stw"), other);
    platform::PosixFileSystem elsewhere;
    // This handle has to live until the command is done, because letting it go would free the file
    // for the program.
    auto held = elsewhere.openExclusive(other);  // as another program's open does
    ASSERT_NE(held, nullptr);
    chosenPath = QString::fromStdString(other);
    startChoices = 0;
    application->route(c::kOpenWallet);
    settle();
    ASSERT_EQ(shownIds(), std::vector<std::uint32_t>{WalletAccess::kInUse});
    EXPECT_TRUE(messages.shown[0].box.text.contains(QString::fromStdString(other)));
    EXPECT_TRUE(messages.shown[0].box.text.contains("another program"));
    EXPECT_EQ(startChoices, 1);  // then the user chooses again
}

TEST_F(WalletFileFaultsTest, ANewWalletOverAFileAsksThePasswordBeforeReplacingIt) {
    const std::string old = config.file("old.stw");
    { std::ofstream(old) << "an old file"; }
    chosenPath = QString::fromStdString(old);
    newPassword = std::nullopt;  // the new-password dialog is cancelled
    application->route(c::kNewWallet);
    settle();
    EXPECT_EQ(contentOf(old), "an old file");
    EXPECT_EQ(application->wallet().path(), config.file("home.stw"));

    newPassword = "fresh";
    messages.answers = {ui::MessageAnswer::No};  // no default categories
    application->route(c::kNewWallet);
    settle();
    EXPECT_EQ(application->wallet().path(), old);
    EXPECT_NE(contentOf(old), "an old file");
}

}  // namespace
}  // namespace stashfolio::app
