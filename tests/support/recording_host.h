#pragma once
// A WalletHost for tests: answers yes/no questions from a queue (no when it runs empty),
// records every question and message, and serves the real texts of the resource library's
// string table. A question or message whose text the table lacks fails the test, as the user
// would see an empty box.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "store/wallet_host.h"
#include "support/resource_texts.h"

namespace stashfolio::testing {

class RecordingHost : public store::WalletHost {
public:
    std::deque<bool> answers;
    std::vector<store::Message> questions;
    std::vector<store::Message> shown;
    // Texts a test puts in place of the table's.
    std::map<std::uint32_t, std::string> texts;

    bool askYesNo(const store::Message& question) override {
        expectTexts(question);
        questions.push_back(question);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void show(const store::Message& message) override {
        expectTexts(message);
        shown.push_back(message);
    }
    std::string text(std::uint32_t id) override {
        const auto it = texts.find(id);
        return it == texts.end() ? resourceText(id) : it->second;
    }

    // The text the user reads: the message's text filled with its arguments.
    std::string textOf(const store::Message& message) { return store::fillFormat(text(message.textId), message.args); }

private:
    void expectTexts(const store::Message& message) {
        EXPECT_FALSE(text(message.textId).empty()) << "message " << message.textId << " has no text";
        if (message.titleId != 0) {
            EXPECT_FALSE(text(message.titleId).empty()) << "title " << message.titleId << " has no text";
        }
    }
};

}  // namespace stashfolio::testing
