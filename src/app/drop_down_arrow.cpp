/*
 * Turns a left press on the arrow part of a tool button into a trigger of the button's default
 * action, with eventFilter taking each press and onArrow asking the style where the arrow lies.
 */
#include "app/drop_down_arrow.h"

#include <QAction>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace stashfolio::app {

void DropDownArrow::attach(QToolButton& button) {
    button.setPopupMode(QToolButton::MenuButtonPopup);
    // The button is the filter's QObject parent and deletes it.
    button.installEventFilter(new DropDownArrow(button));
}

DropDownArrow::DropDownArrow(QToolButton& button) : QObject(&button), button_(button) {}

bool DropDownArrow::onArrow(const QPoint& point) const {
    QStyleOptionToolButton option;
    option.initFrom(&button_);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    // initFrom fills in only general widget state; the style sets the arrow's rectangle apart only
    // for this feature.
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    const QRect arrow =
        button_.style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &button_);
    return arrow.contains(point);
}

bool DropDownArrow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &button_ || event->type() != QEvent::MouseButtonPress) return false;
    const auto& press = *static_cast<QMouseEvent*>(event);
    // Passing the press on leaves the button's main part working as usual.
    if (press.button() != Qt::LeftButton || !onArrow(press.position().toPoint())) return false;
    // A greyed button's arrow does nothing, as the button does not.
    if (QAction* action = button_.defaultAction(); action && action->isEnabled()) action->trigger();
    return true;
}

}  // namespace stashfolio::app
