#pragma once
// A square button that shows one icon centred on white inside a black frame, with a focus
// rectangle while it has the keyboard focus: the icon button of the category dialog. It
// draws itself; a click, Space or a mnemonic press it as any button.

#include <QAbstractButton>
#include <QPixmap>
#include <QSize>

class QPaintEvent;

namespace stashfolio::views {

class FramedIconButton final : public QAbstractButton {
public:
    static constexpr int kSide = 40;

    explicit FramedIconButton(QWidget* parent = nullptr);

    // The icon shown; a null pixmap leaves the frame empty.
    void setImage(const QPixmap& image);
    const QPixmap& image() const { return image_; }

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFocus(QPainter& painter);

    QPixmap image_;
};

}  // namespace stashfolio::views
