#include "app/enter_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <chrono>

namespace stashfolio::app {
namespace {

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isEnterKey(const QEvent& event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
        return false;
    }
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

EnterGuard::EnterGuard(Clock now) : now_(now ? std::move(now) : Clock(steadyMilliseconds)) {}

EnterGuard::~EnterGuard() { disarm(); }

void EnterGuard::arm() {
    if (!isArmed() && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    armedAt_ = now_();
}

void EnterGuard::disarm() {
    if (isArmed() && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    armedAt_.reset();
}

// Only key events are looked at; the first one after the window takes the guard away.
bool EnterGuard::eventFilter(QObject* /*watched*/, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!armedAt_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)) {
        return false;
    }
    if (now_() - *armedAt_ >= kWindowMilliseconds) {
        disarm();
        return false;
    }
    if (!isEnterKey(*event)) return false;
    // Accepted, a shortcut check keeps the key from any shortcut; the press then comes here too.
    event->accept();
    return true;
}

}  // namespace stashfolio::app
