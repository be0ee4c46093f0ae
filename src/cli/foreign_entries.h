#pragma once
// The plain entries another password manager's export is read into, and the bounds of the
// readers that make them.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/status.h"

namespace stashfolio::cli {

inline constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMaxDepth = 128;

struct ForeignEntry {
    // The path of the entry's group below the top group ("Banking/Cards"); for an entry of
    // the top group itself, that group's name.
    std::string group;
    std::string title;
    std::string userName;
    std::string password;
    std::string url;
    std::string notes;
    std::vector<std::pair<std::string, std::string>> others;  // custom attributes, in file order
    std::vector<std::string> attachments;                     // names of attached files

    ForeignEntry() = default;
    ForeignEntry(const ForeignEntry&) = default;
    ForeignEntry(ForeignEntry&&) = default;
    ForeignEntry& operator=(ForeignEntry&&) = default;
    // Passwords and notes are secrets: wiped when the entry goes.
    ~ForeignEntry();
};

// Takes what a reader finds as it reads, in file order: every group path, with entries or
// without, and each entry once it is whole. A failure from onEntry stops the reading with it.
struct ForeignExportHandler {
    std::function<void(const std::string& group)> onGroup;
    std::function<Status(const ForeignEntry& entry)> onEntry;
};

// What is known only once the whole export is read.
struct ForeignExportEnd {
    bool recycleBinLeftOut = false;
};

}  // namespace stashfolio::cli
