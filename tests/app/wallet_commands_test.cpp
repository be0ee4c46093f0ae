#include "app/wallet_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "app/mru_list.h"
#include "app/wallet_views_fixture.h"
#include "store/wallet_records.h"
#include "views/contents_model.h"

namespace stashfolio::app {
namespace {

using WalletCommandsTest = WalletViewsTest;

std::vector<std::uint32_t> shownIds(const RecordingMessageLayer& boxes) {
    std::vector<std::uint32_t> ids;
    for (const auto& shown : boxes.shown) ids.push_back(shown.box.textId);
    return ids;
}

TEST_F(WalletCommandsTest, DeletingACardAsksFirstAndCuttingDoesNot) {
    select(current);
    tree().setFocus();
    messages.shown.clear();
    messages.answers = {MessageAnswer::No};
    application->route(c::kDelete);
    EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kDeleteCardQuestion});
    EXPECT_TRUE(views().records().readCardRecord(current));

    messages.answers = {MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_FALSE(views().records().readCardRecord(current));
    EXPECT_FALSE(views().treeModel().indexOfId(current).isValid());
    EXPECT_NE(pane().cardId(), current);  // the pane let go of it without writing it back
    EXPECT_FALSE(views().records().readCardRecord(current));
}

TEST_F(WalletCommandsTest, DeletingAProtectedCategoryOfALockedWalletNeedsThePasswordBeforeTheQuestion) {
    select(plain);
    tree().setFocus();
    views().selectById(vault, true);
    settle();
    passwordPrompts = 0;
    messages.shown.clear();
    application->route(c::kDelete);  // the password is refused: no question, nothing deleted
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(views().records().readCategory(vault));

    passwordGiven = true;
    messages.answers = {MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kDeleteCategoryQuestion});
    EXPECT_FALSE(views().records().readCategory(vault));
    EXPECT_FALSE(views().records().readCardRecord(secret));
    EXPECT_EQ(tree().currentIndex(), views().treeModel().rootIndex());
}

TEST_F(WalletCommandsTest, ANewCardGoesIntoTheSelectedCategoryAndOpensForEditing) {
    chosenForm = kBankForm;
    const struct {
        const char* selection;
        std::function<void()> select;
        std::uint32_t category;
    } cases[] = {
        {"a card in the tree", [this] { select(savings); }, plain},
        {"a category in the tree", [this] { select(plain); }, plain},
        {"a category icon with the root selected",
         [this] {
             select(0);
             frame().contents()->setCurrentIndex(views().contentsModel().indexOfId(plain));
             frame().contents()->setFocus();
         },
         plain},
        {"the root and no icon", [this] { select(0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        const auto before = views().records().countCardsInCategory(plain);
        application->route(c::kNewCard);
        settle();
        if (c.category == 0) {
            EXPECT_EQ(views().records().countCardsInCategory(plain), before);
            continue;
        }
        EXPECT_EQ(chooserOffered, kBankForm);  // the category's default form
        EXPECT_EQ(views().records().countCardsInCategory(plain), before + 1);
        ASSERT_TRUE(pane().holdsCard());
        EXPECT_TRUE(pane().isEditMode());
        EXPECT_EQ(pane().editRow(), 0);
        EXPECT_EQ(pane().fieldEditor()->selectedText(), "New card");
        EXPECT_EQ(views().treeSelection().id(), pane().cardId());
    }
}

TEST_F(WalletCommandsTest, NewCategoryAndCategoryPropertiesGoThroughTheCategoryDialog) {
    select(0);
    categoryAnswer = CategoryEdit{"Travel", 12, false, kBankForm};
    application->route(c::kNewCategory);
    ASSERT_EQ(categoryDialogs.size(), 1u);
    EXPECT_TRUE(categoryDialogs[0].second);
    EXPECT_EQ(frame().contents()->model()->rowCount(), 3);  // the root lists the new category

    select(plain);
    tree().setFocus();
    categoryAnswer = CategoryEdit{"Everyday", 5, false, kBankForm};
    application->route(c::kProperties);
    ASSERT_EQ(categoryDialogs.size(), 2u);
    EXPECT_FALSE(categoryDialogs[1].second);
    EXPECT_EQ(categoryDialogs[1].first.name, "Banking");
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Everyday");
    EXPECT_EQ(views().treeModel().indexOfId(plain).data().toString(), "Everyday");
}

TEST_F(WalletCommandsTest, AChangedPasswordOpensTheWalletAndItsProtectedCards) {
    passwordGiven = true;
    newPassword = "new secret";
    application->route(c::kChangePassword);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().box.textId, WalletCommands::kPasswordChanged);
    application.reset();

    application = std::make_unique<Application>(seams());
    ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
    settle();
    EXPECT_FALSE(application->wallet().checkPassword(kPassword, false));
    ASSERT_TRUE(application->wallet().checkPassword("new secret", true));
    EXPECT_EQ(storedNumber(secret), "99-99");  // re-enciphered under the new key
}

TEST_F(WalletCommandsTest, ACopyOrANewWalletNeverReplacesTheOpenWallet) {
    const auto size = std::filesystem::file_size(config.file("home.stw"));
    for (const int command : {c::kSaveCopy, c::kNewWallet}) {
        SCOPED_TRACE(command);
        messages.shown.clear();
        chosenPath = QString::fromStdString(config.file("home.stw"));
        newPassword = "other";
        application->route(command);
        EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kIsTheOpenWallet});
        EXPECT_TRUE(application->wallet().isOpen());
        EXPECT_EQ(std::filesystem::file_size(config.file("home.stw")), size);
    }
    chosenPath = QString::fromStdString(config.file("copy.stw"));
    application->route(c::kSaveCopy);
    EXPECT_EQ(std::filesystem::file_size(config.file("copy.stw")), size);
}

TEST_F(WalletCommandsTest, ANewWalletReplacesAnotherFileOfThatName) {
    const std::string other = config.file("old.stw");
    { std::ofstream(other) << "an old file"; }
    chosenPath = QString::fromStdString(other);
    newPassword = "fresh";
    messages.answers = {MessageAnswer::No};  // no default categories
    application->route(c::kNewWallet);
    settle();
    EXPECT_EQ(application->wallet().path(), other);
    EXPECT_FALSE(application->wallet().isLocked());
    EXPECT_EQ(application->recentWallets().entry(0)->path, other);
    EXPECT_EQ(application->recentWallets().entry(1)->path, config.file("home.stw"));
}

TEST_F(WalletCommandsTest, TheFirstRecentWalletIsTheOpenOne) {
    ASSERT_EQ(application->recentWallets().entry(0)->path, config.file("home.stw"));
    application->recentWallets().putInFront(config.file("elsewhere.stw"), "");
    application->route(c::kRecentWallet0);  // entry 0 now names another file: still nothing
    EXPECT_EQ(application->wallet().path(), config.file("home.stw"));
}

TEST_F(WalletCommandsTest, WalletInformationCountsCategoriesAndCards) {
    select(0);
    tree().setFocus();
    application->route(c::kProperties);
    ASSERT_EQ(messages.shown.size(), 1u + 1u);  // the new-wallet question of the set-up, then this
    const auto& box = messages.shown.back().box;
    EXPECT_EQ(box.captionId, WalletCommands::kInformationTitle);
    EXPECT_TRUE(box.text.contains("2 categories and 3 cards"));
}

}  // namespace
}  // namespace stashfolio::app
