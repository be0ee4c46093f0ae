#pragma once
// An offline list of breached passwords: one line per password, "SHA1HEX:COUNT", the 40 hex
// digits of the SHA-1 of its UTF-8 bytes and how often it was seen, sorted by hash, as the
// public list is published for download. Lookups are binary searches with pread, so a list of
// tens of gigabytes answers in a few dozen reads and is never loaded.
//
// A list is trusted only as far as it was checked. Opening it reads its first and last lines
// and a spread of lines between (a small list is read whole); every probe of a lookup checks
// the line it reads for its form and for lying between the lines around it. A list that fails
// any check is refused as a whole: its answers so far must not be used either.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stashfolio::health {

using Sha1 = std::array<std::uint8_t, 20>;

Sha1 sha1Of(std::string_view text);

enum class BreachListFault {
    CannotOpen,      // missing, no access; errorNumber says why
    NotRegularFile,  // a folder, a FIFO, a device
    Empty,
    NotInForm,       // a line that is not 40 hex digits, ':', a count, and a line end
    NotSorted,       // a line not after the one before it
    ReadFailed,      // an I/O error; errorNumber says which
};

struct BreachListProblem {
    BreachListFault fault = BreachListFault::CannotOpen;
    std::uint64_t offset = 0;  // the byte where the faulty line begins (or was looked for)
    int errorNumber = 0;       // CannotOpen, ReadFailed
};

// A lookup's answer: how often the hash was seen (0: not in the list), or what is wrong.
struct BreachAnswer {
    std::uint64_t count = 0;
    std::optional<BreachListProblem> problem;
};

class BreachList {
public:
    struct Opened;
    // Opens and checks the list; none and a problem when it cannot be used.
    static Opened open(const std::string& path);

    BreachList(BreachList&& other) noexcept;
    BreachList& operator=(BreachList&& other) noexcept;
    BreachList(const BreachList&) = delete;
    BreachList& operator=(const BreachList&) = delete;
    ~BreachList();

    BreachAnswer lookup(const Sha1& hash) const;
    std::uint64_t size() const { return size_; }

private:
    BreachList(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct BreachList::Opened {
    std::optional<BreachList> list;
    BreachListProblem problem;  // when there is no list
};

}  // namespace stashfolio::health
