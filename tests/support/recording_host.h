#pragma once
// A WalletHost for tests: answers yes/no questions from a queue (no when it runs empty),
// records every question and message, and serves texts from a small table.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "store/wallet_host.h"

namespace stashfolio::testing {

class RecordingHost : public store::WalletHost {
public:
    std::deque<bool> answers;
    std::vector<store::Message> questions;
    std::vector<store::Message> shown;
    std::map<std::uint32_t, std::string> texts{
        {558, "Banking"}, {559, "Internet"}, {560, "Personal"}, {561, "Credit cards"}};

    bool askYesNo(const store::Message& question) override {
        questions.push_back(question);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void show(const store::Message& message) override { shown.push_back(message); }
    std::string text(std::uint32_t id) override {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
};

}  // namespace stashfolio::testing
