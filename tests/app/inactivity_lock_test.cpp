/*
 * Steps an InactivityLock through time by hand and checks when it fires, in which order it calls
 * its three callbacks and how it treats the dialogs registered with it. A test advances the fake
 * clock and then calls tick, so no real time has to pass. The callbacks and the watched dialogs
 * append to the same event list, which lets one comparison cover the order of both. Settings
 * changed in the fixture after construction reach the lock.
 */
#include "app/inactivity_lock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace stashfolio::app {
namespace {

namespace sec = store::security;
using Events = std::vector<std::string>;

class InactivityLockTest : public ::testing::Test {
protected:
    testing::FakeClock clock;
    store::SecuritySettings settings{};
    Events events;
    // Declared last, so it is destroyed before the clock, the settings and the event list that its
    // services use.
    std::unique_ptr<InactivityLock> lock;

    void SetUp() override {
        settings[sec::kAutoLockOn] = 1;
        settings[sec::kAutoLockMinutes] = 5;
        lock = std::make_unique<InactivityLock>(InactivityLockServices{
            clock, settings, [this] { events.push_back("store card"); },
            [this] { events.push_back("lock"); }, [this] { events.push_back("close program"); }});
    }

    void idle(int seconds) { clock.advanceSeconds(seconds); }
    // Lets the seconds pass, runs one tick and gives what it did.
    Events tickAfter(int seconds) {
        events.clear();
        idle(seconds);
        lock->tick();
        return events;
    }
    // A dialog that says in the events how it ended.
    void watch(QDialog& dialog, const std::string& name) {
        // The name is copied into the lambda, since the reference may be to a temporary that is
        // gone when the dialog finishes. With the dialog as context, the connection ends with it.
        QObject::connect(&dialog, &QDialog::finished, &dialog, [this, name](int result) {
            events.push_back(name + (result == QDialog::Rejected ? " cancelled" : " accepted"));
        });
    }
};

const Events kLocked{"store card", "lock"};

TEST_F(InactivityLockTest, FiresAtTheFirstTickAfterTheIdleMinutes) {
    // 299 seconds are one short of the limit; the next second makes exactly 300, which is enough.
    EXPECT_EQ(tickAfter(5 * 60 - 1), Events{});
    EXPECT_EQ(tickAfter(1), kLocked);
    // The count starts again.
    EXPECT_EQ(tickAfter(0), Events{});
    EXPECT_EQ(tickAfter(4 * 60 + 59), Events{});
}

TEST_F(InactivityLockTest, ActivityRestartsTheCount) {
    idle(4 * 60);
    lock->recordActivity();
    // Eight minutes have passed since the start but four since the activity; 60 seconds more make
    // the five.
    EXPECT_EQ(tickAfter(4 * 60), Events{});
    EXPECT_EQ(tickAfter(60), kLocked);
}

TEST_F(InactivityLockTest, DoesNothingWhileAutomaticLockingIsOff) {
    settings[sec::kAutoLockOn] = 0;
    EXPECT_EQ(tickAfter(24 * 60 * 60), Events{});
    // The shell's copy is read at every tick.
    settings[sec::kAutoLockOn] = 1;
    // The day spent switched off still counts as idle time, so this fires although no second
    // passes.
    EXPECT_EQ(tickAfter(0), kLocked);
}

TEST_F(InactivityLockTest, ZeroIdleMinutesFiresAtEveryTick) {
    settings[sec::kAutoLockMinutes] = 0;
    // An idle time of 0 seconds already reaches a limit of 0, so the restart after firing holds
    // nothing back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tickAfter(0), kLocked) << i;
}

TEST_F(InactivityLockTest, OptionTwoEndsTheProgramAfterLocking) {
    settings[sec::kCloseOnAutoLock] = 1;
    EXPECT_EQ(tickAfter(5 * 60), (Events{"store card", "lock", "close program"}));
}

TEST_F(InactivityLockTest, ASetBackClockStartsTheCountAgain) {
    EXPECT_EQ(tickAfter(-2 * 60 * 60), Events{});
    // Counting runs from the set-back time. From the old start it would take two hours more to
    // fire.
    EXPECT_EQ(tickAfter(5 * 60 - 1), Events{});
    EXPECT_EQ(tickAfter(1), kLocked);
}

TEST_F(InactivityLockTest, SuspendedItFiresNothingAndCountsAgainFromTheTick) {
    lock->suspend();
    EXPECT_EQ(tickAfter(60 * 60), Events{});
    lock->resume();
    // The hour spent suspended does not fire at this tick; the five minutes are counted from here.
    EXPECT_EQ(tickAfter(0), Events{});
    EXPECT_EQ(tickAfter(5 * 60), kLocked);
}

struct DialogKind {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

std::vector<DialogKind> dialogKinds() {
    return {
        {"plain dialog", [] { return std::make_unique<QDialog>(); }},
        {"file dialog",
         [] {
             auto dialog = std::make_unique<QFileDialog>();
             // Keeps to Qt's own widgets, so that the dialog does not depend on what the platform
             // shows.
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"colour dialog",
         [] {
             auto dialog = std::make_unique<QColorDialog>();
             dialog->setOption(QColorDialog::DontUseNativeDialog);
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
    };
}

TEST_F(InactivityLockTest, AModalDialogLeftOpenIsCancelledBeforeTheWalletLocks) {
    for (const DialogKind& kind : dialogKinds()) {
        SCOPED_TRACE(kind.name);
        events.clear();
        auto dialog = kind.make();
        watch(*dialog, "dialog");
        lock->registerDialog(dialog.get());
        EXPECT_EQ(lock->registeredDialog(), dialog.get());
        // From the second pass on, the flag was left set by the pass before, so this shows that
        // registering clears it.
        EXPECT_FALSE(lock->wasClosedByLock());
        // The timer runs inside the dialog's own modal loop.
        QTimer::singleShot(0, [this] {
            idle(5 * 60);
            lock->tick();
        });
        // exec blocks until the dialog closes, so it returns here because the tick cancelled it.
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
        EXPECT_EQ(events, (Events{"dialog cancelled", "store card", "lock"}));
        EXPECT_TRUE(lock->wasClosedByLock());
        EXPECT_EQ(lock->registeredDialog(), nullptr);
    }
}

TEST_F(InactivityLockTest, ADialogOverAnotherIsCancelledFirstAndBothClose) {
    QDialog beneath;
    QDialog over;
    watch(beneath, "beneath");
    watch(over, "over");
    beneath.show();
    lock->registerDialog(&beneath);
    over.show();
    lock->registerDialog(&over);
    EXPECT_EQ(lock->registeredDialog(), &over);
    idle(5 * 60);
    lock->tick();
    EXPECT_EQ(events, (Events{"over cancelled", "beneath cancelled", "store card", "lock"}));
}

TEST_F(InactivityLockTest, ARegistrationEndsWhenItsDialogClosesOrGoes) {
    QDialog closed;
    watch(closed, "closed");
    closed.show();
    lock->registerDialog(&closed);
    closed.accept();
    EXPECT_EQ(lock->registeredDialog(), nullptr);

    auto destroyed = std::make_unique<QDialog>();
    lock->registerDialog(destroyed.get());
    // Destruction without a close has to end the registration too, or the lock would keep a
    // dangling pointer.
    destroyed.reset();
    EXPECT_EQ(lock->registeredDialog(), nullptr);

    idle(5 * 60);
    lock->tick();
    EXPECT_EQ(events, (Events{"closed accepted", "store card", "lock"}));
    EXPECT_FALSE(lock->wasClosedByLock());
}

TEST_F(InactivityLockTest, RegisteringCountsAsActivityAndClearsTheTimedOutFlag) {
    QDialog first;
    first.show();
    lock->registerDialog(&first);
    idle(5 * 60);
    lock->tick();
    ASSERT_TRUE(lock->wasClosedByLock());

    idle(4 * 60);
    QDialog second;
    second.show();
    lock->registerDialog(&second);
    EXPECT_FALSE(lock->wasClosedByLock());
    // Eight minutes have passed since the last firing but four since the registration, so the
    // second dialog stays open.
    idle(4 * 60);
    lock->tick();
    EXPECT_TRUE(second.isVisible());
}

TEST_F(InactivityLockTest, TheBroadcastReachesOnlyRegisteredDialogs) {
    QDialog registered;
    QDialog other;
    registered.show();
    other.show();
    lock->registerDialog(&registered);
    idle(5 * 60);
    lock->tick();
    EXPECT_FALSE(registered.isVisible());
    EXPECT_TRUE(other.isVisible());
    // A broadcast after the registration ended does nothing either.
    registered.show();
    // sendEvent delivers at once, so the event may live on the stack and the result can be checked
    // on the next line.
    QEvent broadcast(kLockBroadcast);
    QCoreApplication::sendEvent(&registered, &broadcast);
    EXPECT_TRUE(registered.isVisible());
}

}  // namespace
}  // namespace stashfolio::app
