#pragma once
// Lines of standard input, as passwords, field values and notes are read from it. A failed
// read is a failure of the command, never taken for the end of the input.

#include <istream>

#include "cli/status.h"

namespace stashfolio::cli {

enum class LineRead { Line, Ended, Failed };

// One line without its newline, each byte handed to take. Ended when the input had ended
// before it; Failed when a read failed (what was taken is then no whole line).
template <typename Take>
LineRead readInputLine(std::istream& in, Take&& take) {
    bool gotAnything = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        gotAnything = true;
        if (c == '\n') return LineRead::Line;
        take(static_cast<char>(c));
    }
    if (in.bad()) return LineRead::Failed;
    return gotAnything ? LineRead::Line : LineRead::Ended;
}

inline Failure standardInputFailure() { return fail(ExitCode::Io, "cannot read standard input"); }

}  // namespace stashfolio::cli
