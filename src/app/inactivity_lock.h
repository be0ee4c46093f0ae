#pragma once
// The inactivity lock: when the open wallet's security settings ask for it, the wallet locks
// after a number of whole minutes without activity, closes the dialogs open over it first and
// may end the program. Its 5-second timer fires inside modal dialog loops too, which is how
// it reaches a dialog the user left open.
//
// A dialog takes part by registering itself when it opens. The lock closes it as cancelled
// by sending it the lock broadcast event (kLockBroadcast); an event filter that the lock puts
// on every registered dialog turns the event into reject(), so any QDialog can register,
// Qt's own (non-native) file and colour dialogs included. A registration ends when its dialog
// finishes or is destroyed.

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

#include "store/datetime.h"
#include "store/settings_blocks.h"

namespace stashfolio::app {

// The lock broadcast: a registered dialog that receives it ends as cancelled.
inline constexpr QEvent::Type kLockBroadcast = static_cast<QEvent::Type>(QEvent::User + 3049);

struct InactivityLockServices {
    const store::Clock& clock;
    // The shell's copy of the open (or last opened) wallet's security settings, read afresh
    // at every tick: options 0 (on), 1 (idle minutes) and 2 (end the program).
    const store::SecuritySettings& settings;
    // What the lock does when it fires, in this order, after the dialogs are closed. Any of
    // them may be empty.
    std::function<void()> storePendingCard;  // the card pane stores the card it holds
    std::function<void()> lockWallet;        // the wallet locks
    std::function<void()> closeProgram;      // option 2: the main window is asked to close
};

class InactivityLock final : public QObject {
public:
    static constexpr int kTickMilliseconds = 5000;

    explicit InactivityLock(InactivityLockServices services);
    ~InactivityLock() override;
    InactivityLock(const InactivityLock&) = delete;
    InactivityLock& operator=(const InactivityLock&) = delete;

    // The timer lives from the creation of the main window to shutdown.
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

    // The count of idle minutes starts again now.
    void recordActivity();
    // The dialog, which is opening, is closed as cancelled when the lock fires. Records
    // activity and clears the timed-out flag. A dialog opened over another registered one
    // becomes the newest registration; the older one stays registered beneath it, so that
    // the lock closes both.
    void registerDialog(QDialog* dialog);
    // The newest registered dialog that is still there, or null.
    QDialog* registeredDialog() const;
    // Whether the lock closed a registered dialog since the last registration: a caller whose
    // dialog came back cancelled learns from this that the wallet has been locked meanwhile.
    bool wasClosedByLock() const { return timedOut_; }

    // While suspended the lock fires nothing; the options sheet holds it off while it is open.
    void suspend() { suspended_ = true; }
    void resume() { suspended_ = false; }
    bool isSuspended() const { return suspended_; }

    // One step of the timer, also for tests that move the clock instead of waiting.
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool idleLongEnough();
    void fire();
    void closeRegisteredDialogs();
    // Ends the registration of dialog and of every destroyed dialog.
    void unregister(QDialog* dialog);
    void unregisterAll();

    struct Registration {
        QPointer<QDialog> dialog;  // empty once the dialog is destroyed
        QMetaObject::Connection finished;
    };

    InactivityLockServices s_;
    QTimer timer_;
    store::DateTime lastActivity_;
    std::vector<Registration> registrations_;  // oldest first
    bool timedOut_ = false;
    bool suspended_ = false;
};

}  // namespace stashfolio::app
