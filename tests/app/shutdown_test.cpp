// The end of the program as a user brings it about: the quit key, the File menu's Quit and the
// window's close, with a card being edited, a window just moved or a rename box open; and the
// inactivity lock's own timer, which runs from start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/inactivity_lock.h"
#include "app/settings_store.h"
#include "app/wallet_views_fixture.h"
#include "store/settings_blocks.h"

namespace stashfolio::app {
namespace {

constexpr std::uint32_t kNotesItem = 400;

enum class Quit { CtrlQ, FileMenu, WindowClose };

class ShutdownTest : public WalletViewsTest {
protected:
    // F2 on a plain category in the shown window; the rename box it opens.
    QLineEdit* openRenameBox() {
        showActive();
        select(plain);
        QTest::keyClick(&tree(), Qt::Key_F2);
        QApplication::processEvents();
        return tree().findChild<QLineEdit*>();
    }

    void showActive() {
        frame().activateWindow();
        QApplication::setActiveWindow(&frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }

    QAction* fileMenuAction(int command) {
        const QList<QAction*> menus = frame().menuBar()->actions();
        if (menus.isEmpty() || !menus.first()->menu()) return nullptr;
        for (QAction* item : menus.first()->menu()->actions()) {
            if (item->data().toInt() == command) return item;
        }
        return nullptr;
    }

    void quit(Quit how) {
        switch (how) {
            case Quit::CtrlQ:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
                break;
            case Quit::FileMenu: {
                QAction* item = fileMenuAction(c::kExit);
                ASSERT_NE(item, nullptr);
                item->trigger();
                break;
            }
            case Quit::WindowClose:
                // As the window manager's close button does: through the window system.
                frame().windowHandle()->close();
                break;
        }
        settle();
    }

    // What the next run finds: the card's notes and account number, and the saved placement.
    struct Found {
        std::string notes;
        std::string number;
        WindowLayout layout;
    };

    Found reopen(std::uint32_t card) {
        application.reset();
        Application next(seams());
        EXPECT_TRUE(next.start(QString::fromStdString(config.file("home.stw"))));
        Found found;
        found.layout = next.settings()->layout();
        const auto content = next.views()->records().readCard(card);
        if (!content) return found;
        store::PayloadBuffer payload;
        payload.attachForReading(content->payload.data(), content->payload.size());
        found.notes = payload.getTextCopy(kNotesItem).value_or("");
        found.number = payload.getTextCopy(kAccountNumber).value_or("");
        return found;
    }
};

TEST_F(ShutdownTest, EveryWayOfQuittingKeepsTheEditsAndTheWindowPlacement) {
    for (const Quit how : {Quit::CtrlQ, Quit::FileMenu, Quit::WindowClose}) {
        SCOPED_TRACE(static_cast<int>(how));
        if (!application) {
            application = std::make_unique<Application>(seams());
            ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
            settle();
        }
        showActive();
        select(current);
        ASSERT_EQ(pane().cardId(), current);
        // The number typed into the field editor, which is still open, then the notes.
        pane().enterEditMode();
        QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
        QTest::keyClick(pane().fieldEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pane().fieldEditor(), "77-88");
        QPlainTextEdit* notes = frame().notes();
        notes->setFocus();
        QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
        const std::string typed = "note " + std::to_string(static_cast<int>(how));
        QTest::keyClicks(notes, QString::fromStdString(typed));
        // Moved just now: the placement is still waiting to be stored.
        const QPoint at(40 + 10 * static_cast<int>(how), 30 + 10 * static_cast<int>(how));
        frame().move(at);
        QApplication::processEvents();
        const QPoint placed = frame().frameGeometry().topLeft();

        quit(how);
        EXPECT_FALSE(frame().isVisible());
        const Found found = reopen(current);
        EXPECT_TRUE(found.notes.ends_with(typed)) << found.notes;
        EXPECT_EQ(found.number, "77-88");
        EXPECT_EQ(QPoint(found.layout.x, found.layout.y), placed);
    }
}

TEST_F(ShutdownTest, EndingWithARenameBoxOpenEndsCleanly) {
    QLineEdit* editor = openRenameBox();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "x");
    // Torn down with the window shown, as the end of a run does when nothing closed it: the
    // views go first, and the rename box loses its focus on the way.
    application.reset();
    SUCCEED();
}

// The name typed into a rename box is kept when the window closes before Enter.
TEST_F(ShutdownTest, ARenameTypedBeforeTheWindowClosesIsKept) {
    QLineEdit* editor = openRenameBox();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Everyday");
    messages.shown.clear();
    frame().windowHandle()->close();
    settle();
    EXPECT_TRUE(messages.shown.empty());
    application.reset();
    Application next(seams());
    ASSERT_TRUE(next.start(QString::fromStdString(config.file("home.stw"))));
    const auto category = next.views()->records().readCategory(plain);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->name(), u"Everyday");
}

// The desktop's end of the session quits the program while a dialog of it is open (here the
// About box, the program's own): the dialog goes, the event loop ends, and the card typed into
// the pane and the wallet are kept as at any other end.
TEST_F(ShutdownTest, QuittingWithADialogOpenKeepsTheEditsAndEndsTheRun) {
    showActive();
    select(current);
    pane().enterEditMode();
    QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    QTest::keyClick(pane().fieldEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pane().fieldEditor(), "31-41");
    QPointer<QWidget> dialog;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dialog || !QApplication::activeModalWidget()) return;
        dialog = QApplication::activeModalWidget();
        QCoreApplication::quit();
    });
    watch.start(10);
    QTimer::singleShot(0, [this] { application->route(c::kAbout); });
    // A far deadline, so that a run the quit did not end fails the test rather than hangs it.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(application->run(), 0);
    EXPECT_TRUE(dialog.isNull());  // gone with the window
    EXPECT_EQ(application->frame(), nullptr);
    EXPECT_FALSE(application->wallet().isOpen());
    EXPECT_EQ(reopen(current).number, "31-41");
}

// Quitting while the wallet is locked stores nothing it cannot and ends as cleanly: the file
// is let go of, and the next run opens it (still asking for its password).
TEST_F(ShutdownTest, QuittingWhileLockedLetsGoOfTheWallet) {
    showActive();
    application->route(c::kLockToggle);
    settle();
    ASSERT_TRUE(application->wallet().isLocked());
    quit(Quit::WindowClose);
    EXPECT_FALSE(frame().isVisible());
    EXPECT_FALSE(application->wallet().isOpen());
    application->shutDown();
    EXPECT_EQ(application->frame(), nullptr);
    application->shutDown();  // twice is as once
    application.reset();
    Application next(seams());
    ASSERT_TRUE(next.start(QString::fromStdString(config.file("home.stw"))));
    EXPECT_TRUE(next.wallet().isOpen());
    EXPECT_TRUE(next.wallet().isLocked());
    EXPECT_EQ(next.views()->records().listCategories().size(), 2u);
}

// The lock's 5-second timer fires by itself once the clock says the wallet was left alone.
TEST_F(ShutdownTest, TheInactivityLockRunsFromStartUp) {
    lockAfterAnIdleMinute();
    application.reset();
    passwordGiven = true;
    application = std::make_unique<Application>(seams());
    ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
    settle();
    ASSERT_TRUE(application->wallet().isOpen());
    ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));
    settle();
    ASSERT_FALSE(application->wallet().isLocked());
    clock.advanceSeconds(61);
    EXPECT_TRUE(QTest::qWaitFor([this] { return application->wallet().isLocked(); },
                                InactivityLock::kTickMilliseconds + 2000));
}

}  // namespace
}  // namespace stashfolio::app
