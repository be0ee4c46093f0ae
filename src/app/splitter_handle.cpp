/*
 * Lets the user drag a splitter bar while a band previews where it will land. A left press starts
 * the drag and grabs the mouse, moves pass the cursor through limit_ and place the band at the
 * result, and the release hides the band and gives its position to dropped_. The handle does not
 * move itself here; that is left to whoever supplied dropped_.
 */
#include "app/splitter_handle.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/layout_rules.h"

namespace stashfolio::app {

// The band drawn while a splitter is dragged: a checkerboard over whatever lies below, as
// the program has always shown it.
class DragBand : public QWidget {
public:
    explicit DragBand(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(QColor(64, 64, 64, 160), Qt::Dense4Pattern));
    }
};

SplitterHandle::SplitterHandle(Orientation orientation, QWidget* client,
                               std::function<int(int)> limit, std::function<void(int)> dropped)
    : QWidget(client),
      orientation_(orientation),
      client_(client),
      limit_(std::move(limit)),
      dropped_(std::move(dropped)),
      band_(new DragBand(client)) {
    setCursor(orientation == Orientation::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setMouseTracking(true);
}

SplitterHandle::~SplitterHandle() = default;

void SplitterHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
}

int SplitterHandle::cursorPosition(QMouseEvent* event) const {
    // The event position is relative to the handle, so it is mapped into client_: a handle at x =
    // 200 with the cursor at its own x = 5 gives 205. mapTo() needs client_ to be an ancestor,
    // which the constructor ensures by making it the parent.
    const QPoint inClient = mapTo(client_, event->position().toPoint());
    return orientation_ == Orientation::Vertical ? inClient.x() : inClient.y();
}

void SplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    bandShown_ = false;
    grabMouse();
}

void SplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const int position = limit_(cursorPosition(event));
    const Rect bar = orientation_ == Orientation::Vertical
                         ? verticalDragBar(position, client_->height())
                         : horizontalDragBar(position, client_->width());
    band_->setGeometry(bar.x, bar.y, bar.width, bar.height);
    band_->raise();
    band_->show();
    bandShown_ = true;
}

void SplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    releaseMouse();
    dragging_ = false;
    // A click without a move leaves the splitter where it is.
    if (!bandShown_) return;
    band_->hide();
    bandShown_ = false;
    // The position comes from the band's last geometry, which hide() leaves intact, and not from
    // the release event. The drag flags are already cleared, so isDragging() is false inside
    // dropped_.
    const int position =
        orientation_ == Orientation::Vertical ? band_->geometry().x() : band_->geometry().y();
    dropped_(position);
}

}  // namespace stashfolio::app
