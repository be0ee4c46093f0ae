#pragma once
// A button that shows a face the program paints (a colour, a placement, play or stop), with a
// focus rectangle three pixels inside its edge while it has the keyboard focus. It works as any
// button: a click, Space or its mnemonic press it.

#include <QAbstractButton>
#include <QPixmap>

namespace stashfolio::ui {

class PaintedButton final : public QAbstractButton {
public:
    explicit PaintedButton(QWidget* parent = nullptr) : QAbstractButton(parent) { setFocusPolicy(Qt::StrongFocus); }

    void setFace(const QPixmap& face) {
        face_ = face;
        update();
    }
    const QPixmap& face() const { return face_; }

    QSize sizeHint() const override { return minimumSize().isEmpty() ? QSize(24, 24) : minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap face_;
};

// The faces, all inside a black one-pixel frame (dark grey when disabled).
QPixmap colourFace(QSize size, QColor colour, bool enabled);
// Light grey inside, the image at 3,3; inverted for the current placement.
QPixmap imageFace(QSize size, const QPixmap& image, bool current, bool enabled);
// The text and then the image, the pair centred.
QPixmap textImageFace(QSize size, const QString& text, const QFont& font, const QPixmap& image, bool current,
                      bool enabled);

}  // namespace stashfolio::ui
