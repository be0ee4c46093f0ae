#pragma once
// The two splitters of the main window: thin bars that the user drags to share the space
// between the wallet tree and the right side, and between the card pane and the notes. While
// dragged they show a band where they will land; on release they report that position.

#include <QWidget>
#include <functional>

namespace stashfolio::app {

class DragBand;

class SplitterHandle : public QWidget {
public:
    enum class Orientation { Vertical, Horizontal };

    // limit turns a cursor position (main-window client coordinates, along the splitter's
    // axis) into the position the splitter may take; dropped receives the final position.
    SplitterHandle(Orientation orientation, QWidget* client, std::function<int(int)> limit,
                   std::function<void(int)> dropped);
    ~SplitterHandle() override;

    bool isDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int cursorPosition(QMouseEvent* event) const;

    Orientation orientation_;
    QWidget* client_;
    std::function<int(int)> limit_;
    std::function<void(int)> dropped_;
    DragBand* band_;
    bool dragging_ = false;
    bool bandShown_ = false;
};

}  // namespace stashfolio::app
