#pragma once
// A terminal the test scripts: the passwords and lines it will "type", in order, and a record
// of every prompt it was shown and every line it was told. When a script runs dry the user
// "ends the input" (none), as Ctrl-D would.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal.h"

namespace stashfolio::testing {

class FakeTerminal final : public cli::Terminal {
public:
    bool present = true;
    std::deque<std::string> secrets;
    std::deque<std::string> lines;
    std::vector<std::string> prompts;
    std::vector<std::string> told;

    bool available() override { return present; }

    std::optional<cli::Secret> readSecret(std::string_view prompt) override {
        prompts.emplace_back(prompt);
        if (!present || secrets.empty()) return std::nullopt;
        cli::Secret secret;
        for (const char c : secrets.front()) secret.append(c);
        secrets.pop_front();
        return secret;
    }

    std::optional<std::string> readLine(std::string_view prompt) override {
        prompts.emplace_back(prompt);
        if (!present || lines.empty()) return std::nullopt;
        std::string line = lines.front();
        lines.pop_front();
        return line;
    }

    void tell(std::string_view line) override { told.emplace_back(line); }
};

}  // namespace stashfolio::testing
