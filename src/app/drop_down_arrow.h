#pragma once
// A toolbar button with a drop-down arrow whose arrow carries out the button's own command, as
// the button does: the card button opens the card menu from either part. Qt's arrow would only
// drop a menu fixed to the button, shown at a place of Qt's choosing.

#include <QObject>

class QToolButton;

namespace stashfolio::app {

class DropDownArrow final : public QObject {
public:
    // Gives button its arrow; the arrow's handler lives as long as the button.
    static void attach(QToolButton& button);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DropDownArrow(QToolButton& button);
    bool onArrow(const QPoint& point) const;

    QToolButton& button_;
};

}  // namespace stashfolio::app
