#include "app/wallet_views.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "app/application_fixture.h"
#include "app/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/status_bar.h"
#include "views/card_pane.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

namespace c = commands;
constexpr std::uint32_t kBankForm = 502;
// The payload item of the bank account form's first field.
const std::uint32_t kAccountNumber = forms::findBuiltInForm(kBankForm)->fields[0].id;

// A wallet with a plain category of two cards and a protected one of one card, opened by the
// program from its command line.
class WalletViewsTest : public ApplicationTest {
protected:
    std::unique_ptr<Application> application;
    std::uint32_t plain = 0, vault = 0, current = 0, savings = 0, secret = 0;

    void SetUp() override {
        {
            Application maker(seams());
            ASSERT_TRUE(maker.start({}));
            messages.answers = {MessageAnswer::No};  // no default categories
            ASSERT_EQ(maker.wallet().open(config.file("home.stw"), kPassword), store::OpenResult::Created);
            forms::FormCatalog forms;
            store::WalletRecords records(maker.wallet(), forms);
            plain = records.addCategory("Banking", kBankForm, 0, 3);
            vault = records.addCategory("Vault", kBankForm, 1, 4);
            current = addCard(records, plain, u"Current", "11-22");
            savings = addCard(records, plain, u"Savings", "33-44");
            secret = addCard(records, vault, u"Offshore", "99-99");
            maker.shutDown();
        }
        application = std::make_unique<Application>(seams());
        ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
        ASSERT_TRUE(application->wallet().isLocked());
        settle();
    }

    static std::uint32_t addCard(store::WalletRecords& records, std::uint32_t category, std::u16string_view name,
                                 const std::string& number) {
        store::PayloadBuffer payload;
        payload.addText(kAccountNumber, number);
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(kBankForm);
        card.setName(name);
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        return records.writeCard(card, {payload.data().begin(), payload.data().end()});
    }

    WalletViews& views() { return *application->views(); }
    MainFrame& frame() { return *application->frame(); }
    QTreeView& tree() { return *frame().tree(); }
    views::CardPane& pane() { return views().cardPane(); }

    void select(std::uint32_t id) {
        views().selectById(id, true);
        settle();
    }

    // Runs what was posted, and what that posted in turn (opening a card takes two steps).
    static void settle() {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    }

    std::string storedNumber(std::uint32_t id) {
        const auto content = views().records().readCard(id);
        store::PayloadBuffer payload;
        payload.attachForReading(content->payload.data(), content->payload.size());
        return payload.getTextCopy(kAccountNumber).value_or("");
    }
};

TEST_F(WalletViewsTest, SelectingACardOpensItInThePaneAndMovingOnStoresIt) {
    select(current);
    EXPECT_EQ(frame().rightSide(), RightSide::Card);
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_TRUE(pane().isViewMode());
    EXPECT_TRUE(frame().statusPanel()->partText(1).contains("Bank"));

    pane().enterEditMode();
    pane().fieldEditor()->setText("Current account");  // row 0: the name
    QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    pane().fieldEditor()->setText("55-66");
    select(plain);  // the selection moves: the card is stored first

    EXPECT_EQ(frame().rightSide(), RightSide::Contents);
    EXPECT_FALSE(pane().holdsCard());
    EXPECT_EQ(storedNumber(current), "55-66");
    const QModelIndex item = views().treeModel().indexOfId(current);
    EXPECT_EQ(item.data().toString(), "Current account");
    EXPECT_EQ(frame().contents()->model()->rowCount(), 2);
}

TEST_F(WalletViewsTest, RenamingTheOpenCardRenamesItsNameRow) {
    select(savings);
    const QModelIndex item = views().treeModel().indexOfId(savings);
    ASSERT_TRUE(views().treeModel().setData(item, "Rainy day", Qt::EditRole));
    EXPECT_EQ(pane().rows().rows()[0].text, "Rainy day");
    EXPECT_EQ(views().records().readCardRecord(savings)->name(), u"Rainy day");
}

TEST_F(WalletViewsTest, AProtectedCategoryOfALockedWalletOpensOnlyWithThePassword) {
    const QModelIndex vaultItem = views().treeModel().indexOfId(vault);
    select(vault);  // refused: nothing is listed
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_EQ(frame().contents()->model()->rowCount(), 0);
    tree().expand(vaultItem);
    settle();
    EXPECT_FALSE(tree().isExpanded(vaultItem));
    EXPECT_FALSE(views().treeModel().flags(vaultItem).testFlag(Qt::ItemIsEditable));

    passwordGiven = true;
    tree().expand(vaultItem);
    settle();
    EXPECT_TRUE(tree().isExpanded(vaultItem));
    EXPECT_FALSE(application->wallet().isLocked());
    settle();  // the unlock is announced after the call
    EXPECT_TRUE(views().treeModel().flags(vaultItem).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(passwordPrompts, 3);
    select(plain);
    select(vault);
    EXPECT_EQ(frame().contents()->model()->rowCount(), 1);
    EXPECT_EQ(passwordPrompts, 3);  // unlocked now: nothing more is asked
}

TEST_F(WalletViewsTest, LockingStoresTheEditedCardAndReturnsToTheRoot) {
    passwordGiven = true;
    ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));
    settle();
    select(secret);
    pane().enterEditMode();
    QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    pane().fieldEditor()->setText("00-00");
    frame().tree()->setFocus();
    application->route(c::kLock);
    settle();

    EXPECT_TRUE(application->wallet().isLocked());
    EXPECT_FALSE(pane().holdsCard());
    EXPECT_EQ(tree().currentIndex(), views().treeModel().rootIndex());
    EXPECT_EQ(frame().rightSide(), RightSide::Contents);
    EXPECT_EQ(storedNumber(secret), "00-00");
}

TEST_F(WalletViewsTest, ActivatingACardIconOpensTheCard) {
    select(plain);
    QListView* list = frame().contents();
    const QModelIndex first = list->model()->index(0, 0);
    list->setCurrentIndex(first);
    emit list->activated(first);
    settle();
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_TRUE(tree().hasFocus() || QApplication::focusWidget() == nullptr);
}

TEST_F(WalletViewsTest, TreeKeysReachThePaneTheContentsAndTheNotes) {
    select(plain);
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame().contents());
    EXPECT_TRUE(frame().contents()->currentIndex().isValid());

    select(current);
    QTest::keyClick(&tree(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame().notes());
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Return);
    EXPECT_TRUE(pane().isEditMode());
}

TEST_F(WalletViewsTest, TheRenameBoxHoldsSixtyFourCharactersAndKeepsTab) {
    select(plain);
    tree().setFocus();
    application->route(c::kRename);
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxLength(), 64);
    box->setText("Everyday banking");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);  // still renaming the same item
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Everyday banking");
}

TEST_F(WalletViewsTest, TheFieldEditorTakesTheInsertCommands) {
    select(current);
    pane().enterEditMode();
    QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    pane().fieldEditor()->clear();
    application->route(c::kInsertWebPrefix);
    EXPECT_EQ(pane().fieldEditor()->text(), "www.");
}

}  // namespace
}  // namespace stashfolio::app
