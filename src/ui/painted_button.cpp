#include "ui/painted_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace stashfolio::ui {
namespace {

constexpr QRgb kInside = 0xC0C0C0;
constexpr QRgb kDisabledFrame = 0x808080;

QPixmap framed(QSize size, QColor inside, bool enabled) {
    QPixmap face(size.expandedTo({3, 3}));
    QPainter painter(&face);
    painter.fillRect(face.rect(), enabled ? Qt::black : QColor(kDisabledFrame));
    painter.fillRect(face.rect().adjusted(1, 1, -1, -1), inside);
    return face;
}

QPixmap inverted(const QPixmap& face, bool current) {
    if (!current) return face;
    QImage image = face.toImage();
    image.invertPixels();
    return QPixmap::fromImage(image);
}

}  // namespace

void PaintedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!face_.isNull()) painter.drawPixmap(rect(), face_);
    if (!hasFocus()) return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

QPixmap colourFace(QSize size, QColor colour, bool enabled) { return framed(size, colour, enabled); }

QPixmap imageFace(QSize size, const QPixmap& image, bool current, bool enabled) {
    QPixmap face = framed(size, QColor(kInside), enabled);
    QPainter painter(&face);
    painter.drawPixmap(3, 3, image);
    painter.end();
    return inverted(face, current);
}

QPixmap textImageFace(QSize size, const QString& text, const QFont& font, const QPixmap& image, bool current,
                      bool enabled) {
    QPixmap face = framed(size, QColor(kInside), enabled);
    QPainter painter(&face);
    painter.setFont(font);
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    const int gap = 4;
    const int left = (face.width() - textWidth - gap - image.width()) / 2;
    painter.setPen(enabled ? Qt::black : QColor(kDisabledFrame));
    painter.drawText(QRect(left, 0, textWidth, face.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.drawPixmap(left + textWidth + gap, (face.height() - image.height()) / 2, image);
    painter.end();
    return inverted(face, current);
}

}  // namespace stashfolio::ui
