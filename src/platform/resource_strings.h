#pragma once
// The string table of the resource library, libstashfolioprores.so, loaded at run time. No
// program links the library at build time, so a program whose library is missing still starts
// and can say what is wrong. The library's C lookup needs nothing but the standard library,
// which lets the command-line tool read its texts without Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stashfolio::platform {

// The library's file name on this platform.
inline constexpr char kResourceLibraryFileName[] = "libstashfolioprores.so";

// The places the library is looked for, in order: the program's own folder, the lib/stashfolio
// folder of an installed layout beside it, then the bare name for the system's library path.
std::vector<std::string> resourceLibraryCandidates(const std::string& programFolder);

// The folder of the running program's file; empty when it cannot be found.
std::string runningProgramFolder();

// The texts a user reads when the library is missing. They cannot come from the library, so
// they are fixed here.
std::string missingResourceLibraryText();
std::string missingResourceLibraryCaption();

class ResourceStrings {
public:
    // The library's string lookup from the running program's candidates; null when none of
    // them gives a usable library.
    static std::unique_ptr<ResourceStrings> load();
    // Tries the given paths or names in order; the first usable library wins.
    static std::unique_ptr<ResourceStrings> loadFrom(const std::vector<std::string>& candidates);

    // The library stays mapped after this object goes: the texts it handed out live in it.
    ~ResourceStrings() = default;
    ResourceStrings(const ResourceStrings&) = delete;
    ResourceStrings& operator=(const ResourceStrings&) = delete;

    // The text of id, or an empty string when the table has none.
    std::string text(std::uint32_t id) const;
    // The ids the table holds, ascending.
    std::vector<std::uint32_t> ids() const;
    // The path or name the library was loaded by.
    const std::string& source() const { return source_; }

private:
    using Lookup = const char* (*)(unsigned int);
    using Count = unsigned int (*)();
    using IdAt = unsigned int (*)(unsigned int);

    ResourceStrings(std::string source, Lookup lookup, Count count, IdAt idAt)
        : source_(std::move(source)), lookup_(lookup), count_(count), idAt_(idAt) {}

    std::string source_;
    Lookup lookup_;
    Count count_;
    IdAt idAt_;
};

}  // namespace stashfolio::platform
