#pragma once
// The user's terminal, apart from standard input and output: passwords and questions go
// there, so that the output of a command stays clean for scripts. The tool uses the
// controlling terminal; tests pass a scripted one.

#include <optional>
#include <string>
#include <string_view>

#include "cli/secret.h"

namespace stashfolio::cli {

class Terminal {
public:
    virtual ~Terminal() = default;

    // Whether there is a terminal to ask at all.
    virtual bool available() = 0;
    // Shows the prompt and reads one line without echo. None when there is no terminal or
    // the user ends the input (Ctrl-C, Ctrl-D on an empty line).
    virtual std::optional<Secret> readSecret(std::string_view prompt) = 0;
    // Shows the prompt and reads one line as typed. None as for readSecret.
    virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
    // A line for the user that is no output of the command ("Wrong password, try again.").
    virtual void tell(std::string_view line) = 0;
};

// Line editing for a password typed without echo, one byte at a time: the terminal is put in
// a raw mode for it, so that Ctrl-C arrives as a byte and the terminal's settings can always
// be restored, and the usual editing keys are applied here.
class SecretLineEditor {
public:
    enum class State { Reading, Done, Cancelled };

    struct Keys {
        unsigned char interrupt = 0x03;  // Ctrl-C
        unsigned char endOfInput = 0x04; // Ctrl-D
        unsigned char erase = 0x7F;      // Backspace
        unsigned char kill = 0x15;       // Ctrl-U
    };

    explicit SecretLineEditor(Keys keys) : keys_(keys) {}

    State feed(unsigned char byte);
    State state() const { return state_; }
    // The line once Done; empty otherwise.
    Secret take();

private:
    void eraseLastCharacter();

    Keys keys_;
    Secret line_;
    State state_ = State::Reading;
};

}  // namespace stashfolio::cli
