#pragma once
// The message layer of the tests: records every box and answers from a queue; when the queue
// runs empty it answers as a dismissed box does. A box the user would read without a text or a
// caption, with a printf field left unfilled, or titled as an error when it is none, fails the
// test.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

#include "ui/message_layer.h"

namespace stashfolio::ui {

class RecordingMessageLayer final : public MessageLayer {
public:
    struct Shown {
        QWidget* owner = nullptr;
        MessageBoxRequest box;
    };

    std::deque<MessageAnswer> answers;
    // Runs as each box is shown, before it is answered.
    std::function<void(const MessageBoxRequest&)> onShow;
    std::vector<Shown> shown;
    // Set by the tests of the message layer itself, which show missing ids on purpose.
    bool acceptEmptyTexts = false;

    MessageAnswer present(QWidget* owner, const MessageBoxRequest& box) override {
        if (!acceptEmptyTexts) expectReadable(box);
        shown.push_back({owner, box});
        if (onShow) onShow(box);
        if (answers.empty()) return dismissAnswer(box.style.buttons);
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

private:
    static void expectReadable(const MessageBoxRequest& box) {
        EXPECT_FALSE(box.text.trimmed().isEmpty()) << "box " << box.textId << " has no text";
        EXPECT_FALSE(box.caption.trimmed().isEmpty()) << "box " << box.textId << " has no caption (" << box.captionId << ")";
        if (box.style.icon != MessageIcon::Error) {
            EXPECT_FALSE(box.caption.contains(QStringLiteral("Error"), Qt::CaseInsensitive))
                << "box " << box.textId << " is no error but its caption says so";
        }
        static const QRegularExpression unfilledField(QStringLiteral("%[sudx]"));
        EXPECT_FALSE(box.text.contains(unfilledField))
            << "box " << box.textId << " shows a field without its value: " << box.text.toStdString();
    }
};

}  // namespace stashfolio::ui
