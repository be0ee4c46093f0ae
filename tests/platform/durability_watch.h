#pragma once
// Sees every fsync, and every rename or link that gives a file a name, that the program's own
// code makes in this test binary, in order: the binary's definitions of these calls come
// before the C library's, which they then call.

#include <string>
#include <vector>

namespace stashfolio::testing {

class DurabilityWatch {
public:
    DurabilityWatch();
    ~DurabilityWatch();
    DurabilityWatch(const DurabilityWatch&) = delete;
    DurabilityWatch& operator=(const DurabilityWatch&) = delete;

    // "name PATH" for a rename or link to PATH that went through, "sync PATH" for an fsync
    // that did; a folder's path ends in "/".
    const std::vector<std::string>& events() const { return events_; }
    void note(std::string event) { events_.push_back(std::move(event)); }

private:
    std::vector<std::string> events_;
};

}  // namespace stashfolio::testing
