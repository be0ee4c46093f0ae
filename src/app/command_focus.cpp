#include "app/command_focus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/shell_state.h"
#include "ui/commands/command_tables.h"

namespace stashfolio::app {

namespace c = ui::commands;

CommandFocus::CommandFocus(const MainFrame& frame) : frame_(frame) {
    auto* application = static_cast<QApplication*>(QCoreApplication::instance());
    QObject::connect(application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (isMenuBar(now) && !isMenuBar(old)) beforeMenuBar_ = old;
    });
    application->installEventFilter(this);
}

CommandFocus::~CommandFocus() = default;

// A line edit drops its selection when the menu bar takes the focus, but not for a popup: it
// is told of the loss as a popup's.
bool CommandFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason) {
        return false;
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || box->window() != &frame_) return false;
    QFocusEvent asPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(box, &asPopup);
    return true;
}

bool CommandFocus::isMenuBar(const QWidget* widget) const {
    return qobject_cast<const QMenuBar*>(widget) && widget->window() == &frame_;
}

QWidget* CommandFocus::widget() const {
    QWidget* focus = QApplication::focusWidget();
    return isMenuBar(focus) && beforeMenuBar_ ? beforeMenuBar_.data() : focus;
}

AcceleratorsFirst::AcceleratorsFirst(const MainFrame& frame, const CommandActions& actions)
    : frame_(frame), actions_(actions) {
    QCoreApplication::instance()->installEventFilter(this);
}

AcceleratorsFirst::~AcceleratorsFirst() = default;

bool AcceleratorsFirst::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || watched != QApplication::focusWidget()) return false;
    const int command = commandOfKey(*static_cast<QKeyEvent*>(event));
    if (command == 0 || boxKeeps(*static_cast<QWidget*>(watched), command)) return false;
    // Left unclaimed, the key goes on to the window's shortcut.
    event->ignore();
    return true;
}

int AcceleratorsFirst::commandOfKey(const QKeyEvent& key) const {
    // Enter on the keypad is the same shortcut as Enter.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const int command : actions_.commands()) {
        if (actions_.find(command)->shortcuts().contains(pressed)) return command;
    }
    return 0;
}

bool AcceleratorsFirst::boxKeeps(const QWidget& box, int command) const {
    if (isLabelEditor(frame_, &box)) return c::labelEditorTakes(command);
    if (isFieldEditor(frame_, &box)) return c::fieldEditorTakes(command);
    if (&box == frame_.notes()) return c::notesEditorTakes(command);
    return true;  // any other window keeps what it claims
}

}  // namespace stashfolio::app
