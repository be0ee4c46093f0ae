#include "app/wallet_views.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>


#include <QScrollBar>

#include "app/wallet_views_fixture.h"
#include "ui/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/status_bar.h"
#include "media/media_set.h"
#include "media/sdl_sound_player.h"
#include "views/card_pane.h"
#include "views/contents_model.h"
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
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_F2);  // the rename asks too, and opens no box without it
    settle();
    EXPECT_EQ(passwordPrompts, 3);
    EXPECT_EQ(QApplication::focusWidget(), &tree());

    passwordGiven = true;
    tree().expand(vaultItem);
    settle();
    EXPECT_TRUE(tree().isExpanded(vaultItem));
    EXPECT_FALSE(application->wallet().isLocked());
    settle();  // the unlock is announced after the call
    EXPECT_EQ(passwordPrompts, 4);
    select(plain);
    select(vault);
    EXPECT_EQ(frame().contents()->model()->rowCount(), 1);
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_F2);
    EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(passwordPrompts, 4);  // unlocked now: nothing more is asked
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
    // Stored under the key before the lock wiped it: the password reads it again.
    EXPECT_FALSE(views().records().readCard(secret));
    ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));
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
    // Shift+Tab goes to the card's rows, where a value is copied without the mouse; from there
    // Shift+Tab goes back to the tree and Tab on to the notes.
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), pane().fieldList());
    EXPECT_TRUE(pane().fieldList()->currentIndex().isValid());
    QTest::keyClick(pane().fieldList(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &tree());
    QTest::keyClick(&tree(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(pane().fieldList(), Qt::Key_Tab);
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

// F2 opens the rename box on the tree's selection; the Return that ends it goes no further:
// no category properties for an expanded category, no edit mode for a card.
TEST_F(WalletViewsTest, TheReturnThatEndsARenameEndsThere) {
    const struct {
        const char* what;
        std::uint32_t id;
        const char16_t* stored;
    } cases[] = {{"category", plain, u"Everyday"}, {"card", current, u"Daily"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.id);
        if (c.id == plain) tree().expand(views().treeModel().indexOfId(plain));
        tree().setFocus();
        QTest::keyClick(&tree(), Qt::Key_F2);
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, QString::fromStdU16String(c.stored));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        EXPECT_TRUE(categoryDialogs.empty());
        EXPECT_FALSE(pane().isEditMode());
        EXPECT_TRUE(tree().isExpanded(views().treeModel().indexOfId(plain)));
        const QModelIndex item = views().treeModel().indexOfId(c.id);
        EXPECT_EQ(item.data().toString(), QString::fromStdU16String(c.stored));
        EXPECT_EQ(QApplication::focusWidget(), &tree());
    }
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Everyday");
    EXPECT_EQ(views().records().readCardRecord(current)->name(), u"Daily");
}

// A double click opens what it hits, in the tree and in the contents view alike; it never
// starts a rename, also not once the double-click time has passed.
TEST_F(WalletViewsTest, ADoubleClickOpensAndNeverRenames) {
    const auto doubleClick = [](QAbstractItemView& view, const QModelIndex& index) {
        const QPoint at = view.visualRect(index).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        settle();
    };
    const auto renameBoxOpen = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };

    select(plain);
    QListView& list = *frame().contents();
    doubleClick(list, views().contentsModel().indexOfId(savings));
    EXPECT_EQ(pane().cardId(), savings);
    EXPECT_FALSE(renameBoxOpen());

    select(plain);
    list.setCurrentIndex(views().contentsModel().indexOfId(current));  // selected before the double click
    doubleClick(list, views().contentsModel().indexOfId(current));
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_FALSE(renameBoxOpen());

    doubleClick(tree(), views().treeModel().indexOfId(current));  // the card shown already
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_FALSE(renameBoxOpen());
    EXPECT_TRUE(pane().isViewMode());
}

// A second, slow click on the selected item starts the rename; on a protected category of a
// locked wallet it asks for the password first.
TEST_F(WalletViewsTest, ASlowSecondClickRenamesAfterThePasswordWhereItIsNeeded) {
    const auto slowClick = [this](std::uint32_t id) {
        const QPoint at = tree().visualRect(views().treeModel().indexOfId(id)).center();
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        settle();
    };
    const auto renameBox = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };

    select(plain);
    slowClick(plain);
    ASSERT_NE(renameBox(), nullptr);
    QTest::keyClick(renameBox(), Qt::Key_Escape);
    settle();

    select(vault);  // refused, as the password is not given
    const int asked = passwordPrompts;
    slowClick(vault);
    EXPECT_EQ(passwordPrompts, asked + 1);
    EXPECT_EQ(renameBox(), nullptr);

    passwordGiven = true;
    slowClick(vault);
    EXPECT_EQ(passwordPrompts, asked + 2);
    ASSERT_NE(renameBox(), nullptr);
    QTest::keyClicks(renameBox(), "Safe");
    QTest::keyClick(renameBox(), Qt::Key_Return);
    settle();
    EXPECT_EQ(views().records().readCategory(vault)->name(), u"Safe");
}

// Selecting text by keys in each text box brings the toolbar's Cut and Copy along once the
// program goes idle, as it does between two keys of a user.
TEST_F(WalletViewsTest, SelectingTextInATextBoxEnablesCutAndCopy) {
    const auto cutAndCopy = [this] {
        return std::pair(frame().toolButton(c::kCut)->isEnabled(), frame().toolButton(c::kCopy)->isEnabled());
    };
    const struct {
        const char* box;
        std::function<QWidget*()> open;
    } cases[] = {
        {"notes",
         [this]() -> QWidget* {
             select(current);
             frame().notes()->setFocus();
             QTest::keyClicks(frame().notes(), "Ring first");
             return frame().notes();
         }},
        {"field editor",
         [this]() -> QWidget* {
             select(current);
             pane().enterEditMode();
             return pane().fieldEditor();
         }},
        {"rename box",
         [this]() -> QWidget* {
             select(plain);
             tree().setFocus();
             QTest::keyClick(&tree(), Qt::Key_F2);
             return QApplication::focusWidget();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        QWidget* box = c.open();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_End);
        untilIdle();
        EXPECT_EQ(cutAndCopy(), std::pair(false, false));
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        untilIdle();
        EXPECT_EQ(cutAndCopy(), std::pair(true, true));
        QTest::keyClick(box, Qt::Key_Right);
        untilIdle();
        EXPECT_EQ(cutAndCopy(), std::pair(false, false));
        QTest::keyClick(box, Qt::Key_Escape);
        select(plain);
    }
}

// The contents view's menu offers Paste whatever the clipboard holds, also while it is up and
// the program idles; the toolbar's Paste and the tree's menu (the same menu resource) still
// say whether there is a card to paste.
TEST_F(WalletViewsTest, TheContentsMenuOffersPasteAndLeavesTheSharedOneAlone) {
    QApplication::clipboard()->setText("not a card");
    const auto pasteEntry = [this](QAbstractItemView& view, const QModelIndex& index) {
        return menuEntry(view, index, c::kPaste);
    };
    const auto closeMenu = [this] {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        frame().activateWindow();  // the offscreen platform leaves the closed menu active
        untilIdle();
    };
    select(0);
    tree().setFocus();
    QAction* offered = pasteEntry(*frame().contents(), views().contentsModel().indexOfId(plain));
    ASSERT_NE(offered, nullptr);
    untilIdle();  // with the menu up
    EXPECT_TRUE(offered->isEnabled());
    EXPECT_FALSE(frame().toolButton(c::kPaste)->isEnabled());
    closeMenu();
    EXPECT_FALSE(frame().toolButton(c::kPaste)->isEnabled());

    QAction* treeOffered = pasteEntry(tree(), views().treeModel().indexOfId(plain));
    ASSERT_NE(treeOffered, nullptr);
    EXPECT_FALSE(treeOffered->isEnabled());
    closeMenu();

    // With a card on the clipboard the entry pastes it.
    select(plain);
    QListView& list = *frame().contents();
    list.setFocus();
    list.setCurrentIndex(views().contentsModel().indexOfId(savings));
    application->route(c::kCopy);
    choose(pasteEntry(list, views().contentsModel().indexOfId(savings)));
    EXPECT_EQ(views().records().countCardsInCategory(plain), 3u);
    EXPECT_EQ(list.model()->rowCount(), 3);
}

// A card whose sound plays as it opens is silenced when the user moves on, to a card without a
// sound or to its category. The sound device is SDL's.
TEST_F(WalletViewsTest, MovingOnFromACardEndsItsSound) {
    const std::uint32_t singing = addSingingCard();
    auto& player = dynamic_cast<media::SdlSoundPlayer&>(application->media().soundPlayer());
    for (const std::uint32_t next : {savings, plain}) {
        SCOPED_TRACE(next);
        select(singing);
        ASSERT_TRUE(pane().hasSound());
        ASSERT_TRUE(player.playing());
        select(next);
        EXPECT_FALSE(player.playing());
    }
}

// What the toolbar offers follows what the user clicked: New card with an icon of either kind
// selected in the contents view, and the card pane's facts (a sound, view or edit mode).
TEST_F(WalletViewsTest, TheToolbarFollowsWhatTheUserClicked) {
    const std::uint32_t singing = addSingingCard();
    const auto click = [](QAbstractItemView& view, const QModelIndex& index) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
        settle();
        untilIdle();
    };
    const auto enabled = [this](int command) { return frame().toolButton(command)->isEnabled(); };
    const auto& treeModel = views().treeModel();

    click(tree(), treeModel.rootIndex());
    EXPECT_FALSE(enabled(c::kNewCard));
    click(*frame().contents(), views().contentsModel().indexOfId(plain));
    EXPECT_TRUE(enabled(c::kNewCard));  // a category icon
    // A card pasted onto a category icon shows among the categories: a card icon alone.
    views().selectById(current, true);
    settle();
    application->route(c::kCopy);
    click(tree(), treeModel.rootIndex());
    choose(menuEntry(*frame().contents(), views().contentsModel().indexOfId(plain), c::kPaste));
    const QModelIndex pasted = frame().contents()->currentIndex();
    ASSERT_TRUE(views::ContentsModel::refOf(pasted).isCard());
    click(tree(), treeModel.rootIndex());
    click(*frame().contents(), pasted);
    EXPECT_TRUE(enabled(c::kNewCard));

    click(tree(), treeModel.indexOfId(plain));
    frame().contents()->setFocus();
    untilIdle();
    EXPECT_TRUE(enabled(c::kNewCard));  // the tree's category, no icon selected
    click(*frame().contents(), views().contentsModel().indexOfId(current));
    EXPECT_TRUE(enabled(c::kNewCard));  // a card icon
    EXPECT_TRUE(enabled(c::kCopy));
    QTest::keyClick(frame().contents(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(chooserOffered, kBankForm);  // New card asked for the form of the listed category

    click(tree(), treeModel.indexOfId(plain));
    tree().expand(treeModel.indexOfId(plain));
    click(tree(), treeModel.indexOfId(singing));
    EXPECT_TRUE(enabled(c::kPlaySound));
    EXPECT_TRUE(enabled(c::kShowHiddenButton));
    EXPECT_FALSE(frame().toolButton(c::kEditModeButton)->isChecked());
    QTreeView& fields = *pane().fieldList();
    QTest::mouseClick(fields.viewport(), Qt::LeftButton, {}, fields.visualRect(fields.model()->index(0, 0)).center());
    untilIdle();
    EXPECT_TRUE(frame().toolButton(c::kEditModeButton)->isChecked());
    EXPECT_FALSE(enabled(c::kShowHiddenButton));  // only in view mode
    EXPECT_TRUE(enabled(c::kPlaySound));

    click(tree(), treeModel.indexOfId(savings));
    EXPECT_FALSE(enabled(c::kPlaySound));
    EXPECT_TRUE(enabled(c::kShowHiddenButton));
    EXPECT_FALSE(frame().toolButton(c::kEditModeButton)->isChecked());
}

// Every icon of the contents view takes its whole cell, room for two lines of its name, also
// when the view sizes all of them by a short name (it measures the last item).
TEST_F(WalletViewsTest, EveryIconHasRoomForTwoLinesOfItsName) {
    const std::uint32_t longName = addCard(views().records(), plain, u"Joint account at the corner bank", "1");
    views().fill();
    select(plain);
    QListView& list = *frame().contents();
    ASSERT_EQ(views().contentsModel().rowOfId(savings), 2);  // the last, and short
    for (const std::uint32_t id : {current, longName, savings}) {
        const QRect item = list.visualRect(views().contentsModel().indexOfId(id));
        EXPECT_EQ(item.size(), list.gridSize()) << id;
    }
    EXPECT_GE(list.gridSize().height(), list.iconSize().height() + 2 * list.fontMetrics().lineSpacing());
}

TEST_F(WalletViewsTest, TheFieldEditorTakesTheInsertCommands) {
    select(current);
    pane().enterEditMode();
    QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    pane().fieldEditor()->clear();
    application->route(c::kInsertWebPrefix);
    EXPECT_EQ(pane().fieldEditor()->text(), "www.");
}


// ---- A long category in the window, shown a part at a time ----

// "Banking" holds 600 more cards, named "Card 000" to "Card 599" backwards in file order, so
// that the rows shown first are the last in the file; "Vault" follows it in the tree.
class LongCategoryTest : public WalletViewsTest {
protected:
    static constexpr int kMore = 600;
    std::vector<std::uint32_t> byNumber = std::vector<std::uint32_t>(kMore);

    void SetUp() override {
        WalletViewsTest::SetUp();
        for (int i = kMore - 1; i >= 0; --i) {
            const std::u16string name = QStringLiteral("Card %1").arg(i, 3, 10, QChar(u'0')).toStdU16String();
            byNumber[static_cast<std::size_t>(i)] = addCard(views().records(), plain, name, "1");
        }
        views().fill();
        settle();
    }

    views::WalletTreeModel& model() { return views().treeModel(); }
    QModelIndex banking() { return model().indexOfId(plain); }
    int rowsShown() { return model().rowCount(banking()); }
};

TEST_F(LongCategoryTest, ExpandingShowsTheFirstRowsAndScrollingFetchesMore) {
    tree().expand(banking());
    settle();
    EXPECT_GE(rowsShown(), views::WalletTreeModel::kFirstRows);
    EXPECT_LT(rowsShown(), kMore + 2);  // the rest waits
    EXPECT_EQ(model().index(0, 0, banking()).data().toString(), "Card 000");
    select(byNumber[10]);
    const int before = rowsShown();

    // The last row shown comes into sight, as the user scrolls down to it.
    tree().scrollTo(model().index(before - 1, 0, banking()));
    settle();
    EXPECT_GT(rowsShown(), before);
    EXPECT_EQ(views().treeSelection().id(), byNumber[10]);  // the selection stays
    while (rowsShown() < kMore + 2) {
        const int shown = rowsShown();
        tree().scrollTo(model().index(shown - 1, 0, banking()));
        settle();
        ASSERT_GT(rowsShown(), shown);
    }
    for (int i = 0; i < kMore; ++i) {
        ASSERT_EQ(views::WalletTreeModel::refOf(model().index(i, 0, banking())).id(), byNumber[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(model().index(kMore, 0, banking()).data().toString(), "Current");
}

TEST_F(LongCategoryTest, TheContentsViewListsTheFirstIconsAndCountsEveryCard) {
    select(plain);
    EXPECT_EQ(views().contentsModel().rowCount(), views::ContentsModel::kFirstRows);
    EXPECT_EQ(views().contentsModel().itemCount(), kMore + 2);
    EXPECT_TRUE(frame().statusPanel()->partText(WalletViews::kCountsPart).contains("602"))
        << frame().statusPanel()->partText(WalletViews::kCountsPart).toStdString();
    QListView& list = *frame().contents();
    list.scrollToBottom();
    settle();
    EXPECT_GT(views().contentsModel().rowCount(), views::ContentsModel::kFirstRows);
}

// A card selected from elsewhere (a new one, one found) is fetched into sight with the rows
// before it, and is selected.
TEST_F(LongCategoryTest, ACardBehindTheRowsShownIsRevealedWhenSelected) {
    tree().expand(banking());
    select(byNumber[10]);  // the card pane on the right, as New card leaves it
    const std::uint32_t added = addCard(views().records(), plain, u"Card 550x", "2");
    views().showStoredCard(added, true, true);
    settle();
    EXPECT_EQ(views().treeSelection().id(), added);
    const QModelIndex shown = tree().currentIndex();
    EXPECT_EQ(shown.row(), 551);
    EXPECT_TRUE(tree().viewport()->rect().intersects(tree().visualRect(shown)));
    EXPECT_EQ(pane().cardId(), added);
}

TEST_F(LongCategoryTest, ReloadingTheWalletShowsTheFirstRowsAgain) {
    select(byNumber[500]);
    EXPECT_GT(rowsShown(), 500);
    views().fill();
    settle();
    EXPECT_TRUE(views().treeSelection().isRoot());
    EXPECT_LT(rowsShown(), 500);
    EXPECT_TRUE(model().itemOfId(byNumber[500]).has_value());
}

}  // namespace
}  // namespace stashfolio::app
