#pragma once
// Gives the keyboard focus back, when it goes out of scope, to the widget that had it when it
// was made; nothing when that widget is gone. Commands and prompts that open dialogs use it.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace stashfolio::app {

class FocusKeeper {
public:
    FocusKeeper() : widget_(QApplication::focusWidget()) {}
    ~FocusKeeper() {
        if (widget_) widget_->setFocus();
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> widget_;
};

}  // namespace stashfolio::app
