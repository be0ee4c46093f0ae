#pragma once
// A terminal the test scripts: the passwords and lines it will "type", in order, and a record
// of every prompt it was shown and every line it was told. When a script runs dry the user
// "ends the input" (none), as Ctrl-D would.

#include <deque>
#include <ios>
#include <optional>
#include <streambuf>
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

// Standard input whose read fails once the text given is used up, as a device error part-way
// through does, or a folder given as standard input at once. It fails as the tool's own
// standard input does: the stream reading it turns bad, where the end of the input would
// leave it at its end.
class FailingInput final : public std::streambuf {
public:
    explicit FailingInput(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override {
        if (given_) throw std::ios_base::failure("the read failed");
        given_ = true;
        if (text_.empty()) return underflow();
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

private:
    std::string text_;
    bool given_ = false;
};

}  // namespace stashfolio::testing
