#pragma once
// What both programs do first thing: a crash must not leave the process's memory, with the
// passwords and the values of open cards in it, lying around in a core file, nor may another
// process of the same user read that memory through ptrace or /proc/PID/mem.

namespace stashfolio::platform {

// Sets the core file limit to 0 (soft and hard, so the process cannot raise it again) and
// marks the process not dumpable. False when either could not be done; the program goes on
// regardless, as the system it runs on decides what it allows.
bool turnCoreDumpsOff();

}  // namespace stashfolio::platform
