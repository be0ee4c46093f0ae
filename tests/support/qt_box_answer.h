#pragma once
// Answers the next message box of Qt's own (a file dialog's question before it replaces a
// file) with a button, once the box is up and after running beforeAnswer.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <utility>

namespace stashfolio::testing {

inline void answerQtBox(QMessageBox::StandardButton button, std::function<void()> beforeAnswer = {}) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, button, beforeAnswer = std::move(beforeAnswer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll->stop();
        poll->deleteLater();
        if (beforeAnswer) beforeAnswer();
        box->button(button)->click();
    });
    poll->start();
}

}  // namespace stashfolio::testing
