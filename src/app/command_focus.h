#pragma once
// How the keyboard focus meets the window's commands. Commands are for the window that has the
// focus, also while the menu bar holds it for a menu opened by its key; and the window's
// shortcuts come before a text box's own keys, as an accelerator table does.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace stashfolio::app {

class CommandActions;
class MainFrame;

// The window the commands are for: the focused one, or the one the menu bar took the focus from
// while a menu opened from the keyboard (Alt and a letter, F10) is up. A one-line box keeps
// its selection meanwhile, as it does under a menu that pops up, so that Cut and Copy still
// have something to act on.
class CommandFocus : public QObject {
public:
    explicit CommandFocus(const MainFrame& frame);
    ~CommandFocus() override;

    QWidget* widget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isMenuBar(const QWidget* widget) const;

    const MainFrame& frame_;
    QPointer<QWidget> beforeMenuBar_;
};

// Hands the window the keys of its shortcuts that the focused text box (the rename box, the
// card's field editor, the notes) does not take as one of its own commands, also where the
// box would use the key itself: Ctrl+E is the end of the line in X11's key bindings, and edit
// mode on or off here. The keys of the box's own commands (Ctrl+C, Del, Ctrl+A) stay with it.
class AcceleratorsFirst : public QObject {
public:
    AcceleratorsFirst(const MainFrame& frame, const CommandActions& actions);
    ~AcceleratorsFirst() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The command whose shortcut the key is; 0 for none.
    int commandOfKey(const QKeyEvent& key) const;
    // Whether the box keeps the key of command for itself.
    bool boxKeeps(const QWidget& box, int command) const;

    const MainFrame& frame_;
    const CommandActions& actions_;
};

}  // namespace stashfolio::app
