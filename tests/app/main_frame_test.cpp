#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <array>
#include <map>
#include <memory>

#include "app/status_bar.h"
#include "app/toolbar_table.h"
#include "platform/registry_store.h"
#include "support/fake_clock.h"

namespace stashfolio::app {
namespace {

class MainFrameTest : public ::testing::Test {
protected:
    platform::MemoryRegistry registry;
    testing::FakeClock clock;
    SettingsStore settings{registry, clock, [](std::uint32_t) { return std::string(); }};
    // Owns the actions handed to the frame, by command number. Declared before the frame, so that
    // it outlives it.
    std::map<int, std::unique_ptr<QAction>> actions;
    std::unique_ptr<MainFrame> frame;

    void SetUp() override {
        settings.loadPlacement();
        frame = std::make_unique<MainFrame>(MainFrameServices{
            settings, [](int id) { return QStringLiteral("text %1").arg(id); },
            [this](int command) {
                // Made at the first request and returned again after that, so the frame and the
                // tests look at the same object.
                auto& slot = actions[command];
                if (!slot) {
                    slot = std::make_unique<QAction>();
                    slot->setData(command);
                }
                return slot.get();
            },
            [](int) { return QIcon(); }, QIcon()});
        frame->resize(800, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // Places the panes now, so that a test does not depend on a resize event still waiting.
        frame->layOut();
    }
    void TearDown() override { frame.reset(); }
};

TEST_F(MainFrameTest, EveryPaneCarriesItsControlId) {
    for (int id : {2001, 2002, 2003, 2005, 2006, 525}) {
        EXPECT_NE(frame->findChild<QWidget*>(QStringLiteral("c%1").arg(id)), nullptr) << id;
    }
    // The fixture's texts carry their id, so a comparison shows which string was asked for.
    EXPECT_EQ(frame->windowTitle(), "text 100");
    EXPECT_EQ(frame->statusPanel()->partText(0), "text 23006");
}

TEST_F(MainFrameTest, ToolbarHoldsTheTwentyThreeEntriesInOrder) {
    const auto toolbarActions = frame->toolBar()->actions();
    ASSERT_EQ(toolbarActions.size(), 23);
    for (int i = 0; i < 23; ++i) {
        const ToolbarEntry& entry = kToolbarEntries[i];
        if (entry.style == ToolbarEntry::Style::Separator) {
            EXPECT_TRUE(toolbarActions[i]->isSeparator()) << i;
        } else {
            EXPECT_EQ(toolbarActions[i]->data().toInt(), entry.command) << i;
        }
    }
    // at throws when the frame did not ask for this command, so a missing action fails the test
    // here.
    EXPECT_TRUE(actions.at(40021)->isCheckable());
    EXPECT_TRUE(actions.at(40005)->isCheckable());
    EXPECT_EQ(frame->toolButton(40007)->popupMode(), QToolButton::MenuButtonPopup);
}

// A picture-only toolbar button is named by its tooltip, and the hidden-values button says
// whether the values are shown; the panes and the status bar's parts have names of their own.
TEST_F(MainFrameTest, ScreenReadersHearTheButtonsPanesAndStatusParts) {
    QAction* eye = actions.at(40005).get();
    eye->setToolTip(QStringLiteral("Show hidden values"));
    QToolButton* button = frame->toolButton(40005);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), "Show hidden values");
    eye->setChecked(true);
    EXPECT_EQ(button->accessibleName(), "text 25530");
    eye->setChecked(false);
    EXPECT_EQ(button->accessibleName(), "Show hidden values");

    EXPECT_EQ(frame->tree()->accessibleName(), "text 25520");
    EXPECT_EQ(frame->tree()->windowTitle(), "StashfolioPro.FileView");
    EXPECT_EQ(frame->contents()->accessibleName(), "text 25521");
    EXPECT_EQ(frame->notes()->accessibleName(), "text 25524");
    EXPECT_EQ(frame->toolBar()->accessibleName(), "text 25534");
    const auto parts = frame->statusPanel()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(parts[i]->accessibleName(), QStringLiteral("text %1").arg(25525 + i));
}

// A screen reader's toggle of a check button runs its command as a click does; the toolkit's
// own toggle would only flip the button.
TEST_F(MainFrameTest, AScreenReadersToggleOfACheckButtonRunsItsCommand) {
    for (int command : {40005, 40021}) {
        QAction* action = actions.at(command).get();
        action->setEnabled(true);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, action, [&triggered] { ++triggered; });
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(frame->toolButton(command));
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        EXPECT_EQ(face->role(), QAccessible::CheckBox);
        EXPECT_EQ(face->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(triggered, 1) << command;
        EXPECT_TRUE(action->isChecked()) << command;
        EXPECT_TRUE(face->state().checked) << command;
    }
}

TEST_F(MainFrameTest, PanesFollowTheLayoutRules) {
    const QWidget* client = frame->client();
    const int x = frame->splitterX();
    EXPECT_EQ(frame->tree()->geometry().left(), 0);
    EXPECT_EQ(frame->tree()->width(), x);
    // The 3-pixel splitter starts at x and shares its last column with the contents.
    EXPECT_EQ(frame->contents()->geometry().left(), x + 2);
    EXPECT_EQ(frame->contents()->width(), client->width() - x - 1);
    EXPECT_GE(x, 200);
    EXPECT_LE(client->width() - x - 1, 640);
    // QRect::bottom is y + height - 1, so this means flush with the client's lower edge.
    EXPECT_EQ(frame->statusPanel()->geometry().bottom(), client->height() - 1);
}

TEST_F(MainFrameTest, RightSideSwitchShowsOneArrangement) {
    frame->setRightSide(RightSide::Card);
    EXPECT_FALSE(frame->contents()->isVisible());
    EXPECT_TRUE(frame->cardPane()->isVisible());
    EXPECT_TRUE(frame->notes()->isVisible());
    EXPECT_TRUE(actions.at(40007)->isEnabled());
    EXPECT_FALSE(actions.at(40004)->isEnabled());

    // Left behind to show that going back to the contents empties the notes.
    frame->notes()->setPlainText("left over");
    frame->setRightSide(RightSide::Contents);
    EXPECT_TRUE(frame->contents()->isVisible());
    EXPECT_FALSE(frame->cardPane()->isVisible());
    EXPECT_TRUE(frame->notes()->toPlainText().isEmpty());
    EXPECT_FALSE(actions.at(40007)->isEnabled());
}

QWidget* verticalSplitterOf(MainFrame& frame) {
    const int x = frame.splitterX();
    for (QWidget* child : frame.client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Position and width together pick out the splitter: the contents start two pixels further
        // right. Null when no child fits.
        if (child->geometry().x() == x && child->width() == 3) return child;
    }
    return nullptr;
}

TEST_F(MainFrameTest, DraggingTheSplitterStaysWithinItsLimits) {
    QWidget* handle = verticalSplitterOf(*frame);
    ASSERT_NE(handle, nullptr);
    const int start = frame->splitterX();

    // A click without a move leaves it where it is.
    QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_EQ(frame->splitterX(), start);

    // Dragged far to the left, the tree keeps its minimum width.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 10));
    // The coordinates are local to the handle, so -start + 20 lies at 20 in the client, far left
    // of the tree's minimum. The event is built by hand to carry the pressed left button during
    // the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(-start + 20, 10), handle->mapToGlobal(QPointF(-start + 20, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-start + 20, 10));
    const int client = frame->client()->width();
    // Two limits compete, the tree's 200 and a right side of at most 640. A client of 800 gives
    // 200, one of 900 gives 260.
    EXPECT_EQ(frame->splitterX(), std::max(200, client - 640));
}

}  // namespace
}  // namespace stashfolio::app

namespace stashfolio::app {
namespace {

TEST_F(MainFrameTest, ResizingStoresThePlacementOnceItSettles) {
    // Start-up may already have saved, so the test compares with a count taken here.
    const int savesBefore = static_cast<int>(settings.version().saveCount);
    frame->resize(700, 560);
    frame->resize(720, 580);
    QApplication::processEvents();
    frame->flushPlacement();
    EXPECT_EQ(settings.layout().width, frame->width());
    EXPECT_EQ(settings.layout().height, frame->height());
    EXPECT_EQ(settings.layout().verticalSplitterX, frame->splitterX());
    // The two resizes were stored as one save.
    EXPECT_EQ(static_cast<int>(settings.version().saveCount), savesBefore + 1);
}

// The window the user left comes back as it was, start after start: the saved placement and
// the restored one are the same rectangle, so the window does not grow by its frame.
TEST_F(MainFrameTest, EachStartRestoresTheWindowAsItWasLeft) {
    // An array lets GoogleTest print the four numbers when a comparison fails.
    const auto edges = [](QRect r) { return std::array{r.x(), r.y(), r.width(), r.height()}; };
    frame->move(120, 90);
    frame->resize(700, 560);
    QApplication::processEvents();
    frame->flushPlacement();
    const QRect outer = frame->frameGeometry();
    const QRect inner = frame->geometry();
    ASSERT_NE(outer, inner) << "the platform draws no frame, so the test sees nothing";
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        // Saving, destroying, loading and building again stand for closing and starting the
        // program; the registry member keeps the values in between.
        settings.savePlacement();
        frame.reset();
        settings.loadPlacement();
        frame = std::make_unique<MainFrame>(MainFrameServices{
            settings, [](int) { return QString(); },
            [this](int command) {
                auto& slot = actions[command];
                if (!slot) slot = std::make_unique<QAction>();
                return slot.get();
            },
            [](int) { return QIcon(); }, QIcon()});
        frame->restorePlacement();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QApplication::processEvents();
        frame->flushPlacement();
        // Compared with the first measurement and not with the previous start, so that a drift
        // adds up and shows.
        EXPECT_EQ(edges(frame->frameGeometry()), edges(outer));
        EXPECT_EQ(edges(frame->geometry()), edges(inner));
    }
}

}  // namespace
}  // namespace stashfolio::app
