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

#include "app/wallet_views_fixture.h"
#include "app/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/status_bar.h"
#include "views/card_pane.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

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
