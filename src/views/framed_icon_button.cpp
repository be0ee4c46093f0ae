#include "views/framed_icon_button.h"

#include <QPainter>
#include <QPen>

namespace stashfolio::views {
namespace {

// The focus rectangle lies between the frame and the icon.
constexpr int kFocusWidth = 2;
constexpr int kFocusInset = 2;

}  // namespace

FramedIconButton::FramedIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::StrongFocus);
}

void FramedIconButton::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void FramedIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (!image_.isNull()) {
        QRect place(QPoint(0, 0), image_.deviceIndependentSize().toSize());
        place.moveCenter(area.center());
        // A pressed button shows its icon one pixel down and to the right, as pressed
        // buttons do.
        if (isDown()) place.translate(1, 1);
        painter.drawPixmap(place, image_);
    }
    if (hasFocus()) paintFocus(painter);
}

// Drawn whenever the button has the focus, however it got it (the style would draw it only
// after keyboard navigation), in the desktop's highlight colour.
void FramedIconButton::paintFocus(QPainter& painter) {
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(kFocusWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int inset = kFocusInset;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace stashfolio::views
