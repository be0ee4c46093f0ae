/*
 * Locks the wallet after a set time without activity. Each timer tick compares the clock with
 * lastActivity_ and, once the limit is reached, calls fire, which closes the registered dialogs,
 * stores the pending card, locks the wallet and may end the program. Dialogs are closed by an
 * event sent to them, which eventFilter turns into reject(). registrations_ runs from oldest to
 * newest, and its entries go when a dialog finishes, is registered again or is closed by the lock.
 */
#include "app/inactivity_lock.h"

#include <QCoreApplication>

#include <utility>

namespace stashfolio::app {

namespace sec = store::security;

InactivityLock::InactivityLock(InactivityLockServices services) : s_(std::move(services)) {
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &InactivityLock::tick);
    recordActivity();
}

InactivityLock::~InactivityLock() {
    unregisterAll();
}

void InactivityLock::start() { timer_.start(); }

void InactivityLock::stop() { timer_.stop(); }

void InactivityLock::recordActivity() { lastActivity_ = s_.clock.localNow(); }

void InactivityLock::registerDialog(QDialog* dialog) {
    recordActivity();
    timedOut_ = false;
    // A null dialog still counts as activity and clears the flag.
    if (dialog == nullptr) return;
    unregister(dialog);  // registered again: it becomes the newest
    dialog->installEventFilter(this);
    registrations_.push_back(
        {dialog, connect(dialog, &QDialog::finished, this, [this, dialog] { unregister(dialog); })});
}

QDialog* InactivityLock::registeredDialog() const {
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        if (it->dialog) return it->dialog;
    }
    return nullptr;
}

void InactivityLock::unregister(QDialog* dialog) {
    // A destroyed dialog's registration ends with it.
    const auto ends = [dialog](const Registration& r) { return r.dialog == dialog || !r.dialog; };
    for (Registration& r : registrations_) {
        if (!ends(r)) continue;
        if (r.dialog) r.dialog->removeEventFilter(this);
        // Without this, a dialog registered twice would keep its first connection as well.
        disconnect(r.finished);
    }
    std::erase_if(registrations_, ends);
}

void InactivityLock::unregisterAll() {
    for (Registration& r : registrations_) {
        if (r.dialog) r.dialog->removeEventFilter(this);
        disconnect(r.finished);
    }
    registrations_.clear();
}

void InactivityLock::tick() {
    if (s_.settings[sec::kAutoLockOn] == 0) return;
    if (!idleLongEnough()) return;
    // Recorded even while suspended, so that after resume a full idle period has to pass again
    // rather than the next tick firing.
    recordActivity();
    if (suspended_) return;
    fire();
}

bool InactivityLock::idleLongEnough() {
    const auto idle = store::minutesBetween(lastActivity_, s_.clock.localNow());
    if (!idle || *idle < 0) {
        // The clock was set back (or the stamp is unusable): count from now rather than wait
        // for the old time to come round again.
        recordActivity();
        return false;
    }
    // With a limit of 5, an idle time of 4 minutes gives false and 5 gives true.
    return *idle >= static_cast<std::int64_t>(s_.settings[sec::kAutoLockMinutes]);
}

void InactivityLock::fire() {
    // Read before the callbacks run, so nothing they do to the settings can change the decision.
    const bool closeProgram = s_.settings[sec::kCloseOnAutoLock] != 0;
    closeRegisteredDialogs();
    // The card has to be stored while the wallet is still unlocked.
    if (s_.storePendingCard) s_.storePendingCard();
    if (s_.lockWallet) s_.lockWallet();
    if (closeProgram && s_.closeProgram) s_.closeProgram();
}

void InactivityLock::closeRegisteredDialogs() {
    // Newest first: a dialog opened over another one ends before the one beneath it.
    std::vector<QPointer<QDialog>> registered;
    // The loop below works on a copy because reject() emits finished, which calls unregister and
    // erases from registrations_. The pointers in the copy turn null if closing one dialog
    // destroys another.
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        registered.push_back(it->dialog);
    }
    bool closedAny = false;
    for (const QPointer<QDialog>& dialog : registered) {
        if (!dialog) continue;
        closedAny = true;
        QEvent broadcast(kLockBroadcast);
        // sendEvent delivers at once, so the filter has run before the next dialog's turn.
        QCoreApplication::sendEvent(dialog, &broadcast);
    }
    // Forget what is left: a dialog that handled the broadcast itself without finishing.
    unregisterAll();
    if (closedAny) {
        timedOut_ = true;
        recordActivity();
    }
}

bool InactivityLock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == kLockBroadcast) {
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            dialog->reject();
            // True ends the event here, and the dialog's own handler does not see it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace stashfolio::app
