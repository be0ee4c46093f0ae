// A card cut with Ctrl+X, as the user cuts it: it stays in its category, greyed, until Ctrl+V
// pastes it elsewhere; whatever takes it off the clipboard first (the clipboard's countdown,
// another program's copy, the program's end) leaves it where it was.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <chrono>

#include "app/status_bar.h"
#include "app/wallet_views_fixture.h"
#include "interchange/card_clipboard.h"
#include "views/contents_model.h"
#include "views/readable_colour.h"

namespace stashfolio::app {
namespace {

using namespace std::chrono_literals;

class CutCardTest : public WalletViewsTest {
protected:
    QClipboard& clipboard = *QGuiApplication::clipboard();
    std::uint32_t travel = 0;  // a second plain category to paste into

    void SetUp() override {
        clipboard.clear();
        clipboardTick = 5ms;  // the 30 counts of the countdown take 150 ms
        WalletViewsTest::SetUp();
        travel = views().records().addCategory("Travel", kBankForm, 0, 5);
        views().insertCategory(*views().records().readCategory(travel));
        frame().activateWindow();
        QApplication::setActiveWindow(&frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }

    void TearDown() override {
        clipboard.clear();
        WalletViewsTest::TearDown();
    }

    // The keys on the tree with the item selected, as the user presses them.
    void press(std::uint32_t selected, Qt::Key key) {
        select(selected);
        QTest::keyClick(&tree(), key, Qt::ControlModifier);
        settle();
    }

    bool greyed(std::uint32_t card) const {
        return application->views()->treeModel().indexOfId(card).data(Qt::ForegroundRole) ==
               QVariant(views::cutItemColour());
    }

    std::vector<std::u16string> namesIn(std::uint32_t category) {
        std::vector<std::u16string> names;
        for (const auto& card : views().records().listCardRecords(category)) names.push_back(card.name());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool cardOnClipboard() const {
        const QMimeData* data = clipboard.mimeData();
        return data && data->hasFormat(interchange::kCardMimeType);
    }
};

TEST_F(CutCardTest, ACutCardWaitsGreyedAndLeavesItsPlaceOnlyWhenPastedElsewhere) {
    press(current, Qt::Key_X);
    EXPECT_TRUE(cardOnClipboard());
    EXPECT_TRUE(views().records().readCardRecord(current));
    EXPECT_TRUE(greyed(current));
    EXPECT_FALSE(greyed(savings));

    press(travel, Qt::Key_V);
    EXPECT_EQ(namesIn(plain), std::vector<std::u16string>{u"Savings"});
    ASSERT_EQ(namesIn(travel), std::vector<std::u16string>{u"Current"});
    const std::uint32_t moved = views().records().listCardRecords(travel).front().id();
    EXPECT_EQ(storedNumber(moved), "11-22");
    EXPECT_FALSE(views().treeModel().indexOfId(current).isValid());
    EXPECT_FALSE(greyed(moved));

    press(plain, Qt::Key_V);  // the move is done: a second paste is a copy
    EXPECT_EQ(namesIn(travel), std::vector<std::u16string>{u"Current"});
    EXPECT_EQ(namesIn(plain), (std::vector<std::u16string>{u"Current", u"Savings"}));
}

TEST_F(CutCardTest, APasteThatWouldLoseSomethingKeepsTheCutCard) {
    const struct {
        const char* what;
        std::function<void()> betweenCutAndPaste;
        std::uint32_t pasteInto;
        std::vector<std::u16string> banking;
        std::vector<std::u16string> inTravel;
    } cases[] = {
        {"pasted back into its own category: nothing moves", [] {}, 0,
         {u"Current", u"Savings"}, {}},
        {"edited after the cut: the edit stays, the paste is a copy",
         [this] {
             select(current);
             pane().enterEditMode();
             settle();
             QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
             QTest::keyClick(pane().fieldEditor(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(pane().fieldEditor(), "55-66");
             QTest::keyClick(pane().fieldEditor(), Qt::Key_Return, Qt::ControlModifier);
             settle();
         },
         1, {u"Current", u"Savings"}, {u"Current"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        press(current, Qt::Key_X);
        c.betweenCutAndPaste();
        press(c.pasteInto == 0 ? plain : travel, Qt::Key_V);
        EXPECT_EQ(namesIn(plain), c.banking);
        EXPECT_EQ(namesIn(travel), c.inTravel);
        EXPECT_FALSE(greyed(current));
        EXPECT_EQ(application->views()->records().countCardsInCategory(plain), 2u);
    }
    EXPECT_EQ(storedNumber(current), "55-66");
    EXPECT_EQ(storedNumber(views().records().listCardRecords(travel).front().id()), "11-22");
}

TEST_F(CutCardTest, TheClipboardsCountdownOrAnotherProgramsCopyEndsTheCutAndTheCardStays) {
    const struct {
        const char* what;
        std::function<void()> takeOff;
    } cases[] = {
        {"the countdown runs out",
         [this] {
             QElapsedTimer waited;
             waited.start();
             while (cardOnClipboard() && waited.elapsed() < 20000) QTest::qWait(10);
             EXPECT_LT(waited.elapsed(), 5000);  // 30 counts of 5 ms, with room for a slow machine
             EXPECT_EQ(frame().statusPanel()->partText(0), "Clipboard cleared");
         }},
        {"another program copies a text", [this] { clipboard.setText("from another program"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        press(current, Qt::Key_X);
        ASSERT_TRUE(greyed(current));
        c.takeOff();
        settle();
        EXPECT_FALSE(cardOnClipboard());
        EXPECT_FALSE(greyed(current));
        EXPECT_EQ(namesIn(plain), (std::vector<std::u16string>{u"Current", u"Savings"}));
        press(travel, Qt::Key_V);  // nothing to paste
        EXPECT_TRUE(namesIn(travel).empty());
    }
}

TEST_F(CutCardTest, TheProgramsEndTakesTheCutOffTheClipboardAndTheCardIsStillThereNextTime) {
    press(current, Qt::Key_X);
    ASSERT_TRUE(cardOnClipboard());
    QTest::keyClick(&tree(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(cardOnClipboard());
    application.reset();

    Application next(seams());
    ASSERT_TRUE(next.start(QString::fromStdString(config.file("home.stw"))));
    const auto card = next.views()->records().readCard(current);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->record.category(), plain);
    store::PayloadBuffer payload;
    payload.attachForReading(card->payload.data(), card->payload.size());
    EXPECT_EQ(payload.getTextCopy(kAccountNumber).value_or(""), "11-22");
}

}  // namespace
}  // namespace stashfolio::app
