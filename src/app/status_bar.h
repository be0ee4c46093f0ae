#pragma once
// The main window's status bar: three sunken parts laid out by the status bar rule — the
// command help, the counts of the contents view and the lock state with its icon.

#include <QFrame>
#include <QLabel>
#include <array>
#include <functional>

namespace stashfolio::app {

class StatusBar : public QFrame {
public:
    static constexpr int kParts = 3;

    explicit StatusBar(QWidget* parent);

    void setPartText(int part, const QString& text);
    void setPartIcon(int part, const QPixmap& icon);
    // What a screen reader calls the part; its icon says the same.
    void setPartName(int part, const QString& name);
    QString partText(int part) const;
    // A note at the right end of the first part that the user can click, such as the cards
    // that expire soon; an empty note hides it.
    void setNote(const QString& note, std::function<void()> clicked);
    QLabel* note() const { return note_; }
    // The parts' left edges and widths as the layout decided them.
    void placeParts(const std::array<int, kParts>& widths);

    QSize sizeHint() const override;

private:
    struct Part {
        QLabel* icon;
        QLabel* text;
        QFrame* frame;
    };
    std::array<Part, kParts> parts_{};
    QLabel* note_ = nullptr;
    std::function<void()> noteClicked_;
};

}  // namespace stashfolio::app
