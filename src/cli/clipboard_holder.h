#pragma once
// ClipboardHolder: puts one value on the desktop's clipboard for a while, without Qt. The
// desktop's own clipboard program does it (wl-copy on Wayland, xclip on X11), started as our
// child in the foreground with the value on its standard input, never on its command line. It
// holds the clipboard for as long as it runs and ends by itself when another program copies
// something; ending it takes our value off the clipboard. It also ends when the tool ends, by
// whatever signal.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/status.h"

namespace stashfolio::cli {

// The program that holds the clipboard and the one that reads it back.
struct ClipboardProgram {
    std::string name;                // for messages: "xclip", "wl-copy"
    std::vector<std::string> hold;   // reads the value from standard input, stays in the foreground
    std::vector<std::string> read;   // writes the clipboard's text to standard output
};

// What the process's environment offers: wl-copy where a Wayland display is named and wl-copy
// is on the PATH, else xclip where an X display is named. None without a display; a failure
// names the missing program when there is a display but not the program for it.
struct ClipboardChoice {
    bool display = false;
    std::optional<ClipboardProgram> program;
};
ClipboardChoice clipboardProgramFor(const char* waylandDisplay, const char* x11Display, const char* path);

enum class HoldEnd {
    TimedOut,  // still ours when the time was up; then taken off
    Replaced,  // another program copied something; the clipboard was left alone
};

class ClipboardHolder {
public:
    explicit ClipboardHolder(ClipboardProgram program) : program_(std::move(program)) {}
    ~ClipboardHolder() { release(); }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    // Starts the holding program with the value and waits until the clipboard reads back as
    // the value, up to settle. A failure says why (the program is missing, cannot reach the
    // display, or never took the clipboard).
    Status hold(std::string_view value, std::chrono::milliseconds settle = std::chrono::seconds(10));
    // Waits until the time is up or another program took the clipboard; at the time, our
    // value is taken off.
    HoldEnd wait(std::chrono::steady_clock::duration time);
    // Takes our value off now if it is still there.
    void release();

private:
    bool readsBack(std::string_view value) const;
    bool holderRunning();

    ClipboardProgram program_;
    pid_t holder_ = -1;
    int holderStatus_ = 0;
};

}  // namespace stashfolio::cli
