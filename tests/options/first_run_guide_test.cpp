#include "options/first_run_guide.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>
#include <set>

#include "ui/resource_library.h"

// QString belongs to the global namespace, so this must too: GoogleTest finds it by argument type
// when it prints a failed comparison.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::options {
namespace {

using Guide = FirstRunGuide;

class FirstRunGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        guide = Guide::create(*library, nullptr);
        ASSERT_NE(guide, nullptr);
        guide->dialog().open();
    }

    QPushButton* button(int id) const {
        return ui::control<QPushButton>(&guide->dialog(), id);
    }
    QString pageText() const {
        return ui::control<QLabel>(&guide->dialog(), Guide::kPageTextControl)->text();
    }
    QString pageTitle() const {
        return guide->dialog().findChild<QLabel*>("pageTitle")->text();
    }
    QString pageIndicator() const {
        return guide->dialog().findChild<QLabel*>("pageIndicator")->text();
    }
    void click(int id) const { QTest::mouseClick(button(id), Qt::LeftButton); }
    void goToPage(int page) const {
        while (guide->page() < page) click(Guide::kNextButton);
    }

    std::unique_ptr<ui::ResourceLibrary> library;
    std::unique_ptr<Guide> guide;
};

TEST_F(FirstRunGuideTest, EveryPageShowsItsTextAndTheButtonsForWhereItIs) {
    // The caption's text id is read on the first page, because OK shows the finish caption on the
    // last one.
    const auto okCaptionId = button(Guide::kOkButton)->property("textId").toUInt();
    const QString okCaption = library->captionText(okCaptionId);
    const QString finishCaption = library->captionText(57805);
    ASSERT_FALSE(okCaption.isEmpty());
    ASSERT_FALSE(finishCaption.isEmpty());
    // If both captions were the same, the check of the OK button below would prove nothing.
    ASSERT_NE(okCaption, finishCaption);

    for (int page = 0; page < Guide::kPageCount; ++page) {
        SCOPED_TRACE(page);
        goToPage(page);
        ASSERT_EQ(guide->page(), page);
        const bool last = page == Guide::kPageCount - 1;
        EXPECT_EQ(pageText(), library->windowText(550 + page));
        EXPECT_EQ(pageTitle(), library->windowText(57810 + page));
        // The two ends are handled differently: Back is hidden on the first page, while Next is
        // disabled on the last.
        EXPECT_EQ(button(Guide::kBackButton)->isVisible(), page >= 1);
        EXPECT_EQ(button(Guide::kNextButton)->isEnabled(), !last);
        EXPECT_EQ(button(Guide::kOkButton)->text(), last ? finishCaption : okCaption);
        EXPECT_TRUE(button(Guide::kCancelButton)->isVisible());
        // Pages count from 0 but are shown from 1, so page 0 reads "Step 1 of 4" and page 3 "Step
        // 4 of 4".
        EXPECT_EQ(pageIndicator(), QString("Step %1 of 4").arg(page + 1));
    }
}

TEST_F(FirstRunGuideTest, PagesHaveTextsOfTheirOwn) {
    std::set<QString> texts;
    for (int page = 0; page < Guide::kPageCount; ++page) {
        goToPage(page);
        EXPECT_FALSE(pageText().isEmpty()) << page;
        EXPECT_FALSE(pageTitle().isEmpty()) << page;
        texts.insert(pageText());
    }
    // A set keeps equal texts once, so its size reaches the page count only if no two pages share
    // a text.
    EXPECT_EQ(texts.size(), std::size_t(Guide::kPageCount));
}

TEST_F(FirstRunGuideTest, BackReturnsAndRestoresTheOkCaption) {
    const QString okCaption = button(Guide::kOkButton)->text();
    goToPage(3);
    click(Guide::kBackButton);
    EXPECT_EQ(guide->page(), 2);
    EXPECT_TRUE(button(Guide::kNextButton)->isEnabled());
    // Going back from the last page must bring the first caption back and not leave the finish
    // caption.
    EXPECT_EQ(button(Guide::kOkButton)->text(), okCaption);
    click(Guide::kBackButton);
    click(Guide::kBackButton);
    EXPECT_EQ(guide->page(), 0);
    EXPECT_FALSE(button(Guide::kBackButton)->isVisible());
}

TEST_F(FirstRunGuideTest, NavigationStopsAtBothEnds) {
    goToPage(3);
    click(Guide::kNextButton);  // disabled: the click is lost
    // click() goes past the mouse handling, but Qt also ignores it on a disabled button, so the
    // page stays.
    button(Guide::kNextButton)->click();
    EXPECT_EQ(guide->page(), 3);

    while (guide->page() > 0) click(Guide::kBackButton);
    button(Guide::kBackButton)->click();  // hidden, but pressed by code all the same
    EXPECT_EQ(guide->page(), 0);
    EXPECT_EQ(pageText(), library->windowText(550));
}

TEST_F(FirstRunGuideTest, EnterGoesOnAndFinishesOnTheLastPage) {
    QSignalSpy finished(&guide->dialog(), &QDialog::finished);
    // Enter moves on three times, through pages 1, 2 and 3, without finishing. Only the fourth
    // Enter, on the last page, ends the guide.
    for (int page = 1; page < Guide::kPageCount; ++page) {
        QTest::keyClick(&guide->dialog(), Qt::Key_Return);
        EXPECT_EQ(guide->page(), page);
    }
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClick(&guide->dialog(), Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    // The first signal's first argument is the dialog's result code.
    EXPECT_EQ(finished.front().front().toInt(), 0);
}

// The last page offers the automatic lock, unticked; the offer counts when the guide ends by
// its OK button (Finish, or Skip after going back), not when it is cancelled.
TEST(FirstRunGuideOfferTest, TheTickedOfferIsTakenByOkAndDroppedByCancel) {
    const auto library = ui::ResourceLibrary::load();
    ASSERT_NE(library, nullptr);
    const struct {
        const char* name;
        bool tick;
        bool backFirst;
        int button;  // 0: the Escape key
        bool chosen;
    } cases[] = {
        {"Finish, unticked", false, false, Guide::kOkButton, false},
        {"Finish, ticked", true, false, Guide::kOkButton, true},
        {"Skip on the page before, ticked", true, true, Guide::kOkButton, true},
        {"Cancel, ticked", true, false, Guide::kCancelButton, false},
        {"Escape, ticked", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto guide = Guide::create(*library, nullptr);
        ASSERT_NE(guide, nullptr);
        QDialog& dialog = guide->dialog();
        dialog.open();
        auto* offer = ui::control<QCheckBox>(&dialog, Guide::kAutomaticLockBox);
        ASSERT_NE(offer, nullptr);
        for (int page = 0; page < Guide::kPageCount - 1; ++page) {
            EXPECT_FALSE(offer->isVisible()) << page;
            QTest::mouseClick(ui::control<QPushButton>(&dialog, Guide::kNextButton), Qt::LeftButton);
        }
        ASSERT_TRUE(offer->isVisible());
        EXPECT_FALSE(offer->isChecked());
        EXPECT_EQ(offer->text(), "&Lock the wallet I open or create next by itself after a while without use");
        if (c.tick) QTest::mouseClick(offer, Qt::LeftButton);
        EXPECT_EQ(offer->isChecked(), c.tick);
        if (c.backFirst) QTest::mouseClick(ui::control<QPushButton>(&dialog, Guide::kBackButton), Qt::LeftButton);
        if (c.button == 0) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(ui::control<QPushButton>(&dialog, c.button), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(guide->automaticLockChosen(), c.chosen);
    }
}

struct EndCase {
    const char* name;
    int page;
    int button;  // 0: the Escape key
};

TEST(FirstRunGuideEndTest, OkCancelAndEscapeEndTheGuideWithZero) {
    const auto library = ui::ResourceLibrary::load();
    ASSERT_NE(library, nullptr);
    const EndCase cases[] = {
        {"OK on the first page", 0, Guide::kOkButton},
        {"OK on the last page", 3, Guide::kOkButton},
        {"Cancel on the first page", 0, Guide::kCancelButton},
        {"Cancel on the last page", 3, Guide::kCancelButton},
        {"Escape", 1, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto guide = Guide::create(*library, nullptr);
        ASSERT_NE(guide, nullptr);
        QDialog& dialog = guide->dialog();
        dialog.setResult(-1);
        dialog.open();
        for (int p = 0; p < c.page; ++p) {
            QTest::mouseClick(ui::control<QPushButton>(&dialog, Guide::kNextButton),
                              Qt::LeftButton);
        }
        QSignalSpy finished(&dialog, &QDialog::finished);
        if (c.button == 0) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(ui::control<QPushButton>(&dialog, c.button), Qt::LeftButton);
        }
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.front().front().toInt(), 0);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(FirstRunGuideEndTest, StartUpRunsTheGuideModallyWithNoOwner) {
    const auto library = ui::ResourceLibrary::load();
    ASSERT_NE(library, nullptr);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen = true;
        EXPECT_EQ(modal->parentWidget(), nullptr);
        EXPECT_EQ(modal->windowTitle(), library->captionText(57800));
        auto* next = ui::control<QPushButton>(modal, Guide::kNextButton);
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(ui::control<QPushButton>(modal, Guide::kOkButton), Qt::LeftButton);
    });
    EXPECT_EQ(runFirstRunGuide(*library, nullptr), 0);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace stashfolio::options
