#include "cli/terminal.h"

namespace stashfolio::cli {
namespace {

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

SecretLineEditor::State SecretLineEditor::feed(unsigned char byte) {
    if (state_ != State::Reading) return state_;
    if (byte == '\n' || byte == '\r') {
        state_ = State::Done;
    } else if (byte == keys_.interrupt) {
        line_.clear();
        state_ = State::Cancelled;
    } else if (byte == keys_.endOfInput) {
        // As in a shell: Ctrl-D ends the input only on an empty line.
        if (line_.empty()) state_ = State::Cancelled;
    } else if (byte == keys_.erase || byte == '\b') {
        eraseLastCharacter();
    } else if (byte == keys_.kill) {
        line_.clear();
    } else if (byte >= 0x20 && byte != 0x7F) {
        line_.append(static_cast<char>(byte));  // a full block drops the rest of the line
    }
    return state_;
}

void SecretLineEditor::eraseLastCharacter() {
    while (!line_.empty() && isUtf8Continuation(line_.view().back())) line_.popBack();
    line_.popBack();
}

Secret SecretLineEditor::take() {
    if (state_ != State::Done) return Secret{};
    return std::move(line_);
}

}  // namespace stashfolio::cli
