#include "app/status_bar.h"

#include <QHBoxLayout>

namespace stashfolio::app {

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
    for (auto& part : parts_) {
        part.frame = new QFrame(this);
        part.frame->setFrameShape(QFrame::Panel);
        part.frame->setFrameShadow(QFrame::Sunken);
        auto* row = new QHBoxLayout(part.frame);
        row->setContentsMargins(4, 1, 4, 1);
        row->setSpacing(4);
        part.icon = new QLabel(part.frame);
        part.icon->hide();
        part.text = new QLabel(part.frame);
        part.text->setTextFormat(Qt::PlainText);
        row->addWidget(part.icon);
        row->addWidget(part.text, 1);
    }
    // The note keeps its whole width; the command help beside it gives way.
    parts_[0].text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note_ = new QLabel(parts_[0].frame);
    note_->setTextFormat(Qt::RichText);
    note_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    note_->hide();
    parts_[0].frame->layout()->addWidget(note_);
    connect(note_, &QLabel::linkActivated, this, [this] {
        if (noteClicked_) noteClicked_();
    });
}

void StatusBar::setNote(const QString& note, std::function<void()> clicked) {
    noteClicked_ = std::move(clicked);
    note_->setText(note.isEmpty() ? QString() : QStringLiteral("<a href=\"note\">%1</a>").arg(note.toHtmlEscaped()));
    note_->setVisible(!note.isEmpty());
}

void StatusBar::setPartText(int part, const QString& text) {
    if (part >= 0 && part < kParts) parts_[part].text->setText(text);
}

void StatusBar::setPartName(int part, const QString& name) {
    if (part < 0 || part >= kParts) return;
    parts_[part].frame->setAccessibleName(name);
    parts_[part].icon->setAccessibleName(name);
}

QString StatusBar::partText(int part) const {
    return part >= 0 && part < kParts ? parts_[part].text->text() : QString();
}

void StatusBar::setPartIcon(int part, const QPixmap& icon) {
    if (part < 0 || part >= kParts) return;
    parts_[part].icon->setPixmap(icon);
    // A null pixmap hides the label, so the text moves up to the left margin.
    parts_[part].icon->setVisible(!icon.isNull());
}

void StatusBar::placeParts(const std::array<int, kParts>& widths) {
    int left = 0;
    for (int i = 0; i < kParts; ++i) {
        // The parts stand side by side: widths 300, 100 and 50 give left edges 0, 300 and 400. No
        // layout manages the frames, so this has to run again after a resize.
        parts_[i].frame->setGeometry(left, 0, widths[i], height());
        left += widths[i];
    }
}

QSize StatusBar::sizeHint() const {
    const int textHeight = fontMetrics().height();
    // At least 16 pixels are kept for the content: a text height of 14 gives 22, one of 20 gives
    // 26.
    return {200, std::max(textHeight, 16) + 6};
}

}  // namespace stashfolio::app
