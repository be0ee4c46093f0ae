#pragma once
// The plain entries another password manager's export is read into, and the bounds of the
// readers that make them.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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

struct ForeignExport {
    std::vector<std::string> groups;  // every group path in file order, with entries or without
    std::vector<ForeignEntry> entries;
    bool recycleBinLeftOut = false;
};

}  // namespace stashfolio::cli
