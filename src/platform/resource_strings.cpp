/*
 * Opens the resource library at run time, binds its three C functions and hands out texts by
 * number. load() turns the running program's folder into candidates, and loadFrom() tries them in
 * order until one opens and exports all three functions. The object then keeps the function
 * pointers, so text() and ids() call straight into the mapped library.
 */
#include "platform/resource_strings.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

namespace stashfolio::platform {
namespace {

constexpr char kLookupSymbol[] = "stashfolio_res_string";
constexpr char kCountSymbol[] = "stashfolio_res_string_count";
constexpr char kIdAtSymbol[] = "stashfolio_res_string_id_at";

template <typename F>
F symbol(void* handle, const char* name) {
    // Nothing checks F against the function's real signature; a missing name gives null, which
    // loadFrom() tests.
    return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

// For "/opt/app/bin" the folders are "/opt/app/bin" and "/opt/app/bin/../lib/stashfolio". The bare
// name comes last because dlopen searches the system's folders only for a name without a slash.
std::vector<std::string> resourceLibraryCandidates(const std::string& programFolder) {
    std::vector<std::string> candidates;
    if (!programFolder.empty()) {
        candidates.push_back(programFolder + '/' + kResourceLibraryFileName);
        candidates.push_back(programFolder + "/../lib/stashfolio/" + kResourceLibraryFileName);
    }
    candidates.emplace_back(kResourceLibraryFileName);  // the system's library path
    return candidates;
}

std::string runningProgramFolder() {
    std::array<char, 4096> path{};
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    const std::string file(path.data(), static_cast<std::size_t>(length));
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string missingResourceLibraryText() {
    return std::string("Unable to load required Stashfolio Pro resource library <") +
           kResourceLibraryFileName + ">.\n\nPlease re-install Stashfolio Pro.";
}

std::string missingResourceLibraryCaption() { return "Error"; }

std::unique_ptr<ResourceStrings> ResourceStrings::load() {
    return loadFrom(resourceLibraryCandidates(runningProgramFolder()));
}

std::unique_ptr<ResourceStrings> ResourceStrings::loadFrom(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        // RTLD_NOW makes unresolved functions fail here, while another candidate can still be
        // tried.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) continue;
        const auto lookup = symbol<Lookup>(handle, kLookupSymbol);
        const auto count = symbol<Count>(handle, kCountSymbol);
        const auto idAt = symbol<IdAt>(handle, kIdAtSymbol);
        if (lookup == nullptr || count == nullptr || idAt == nullptr) {  // a file of that name, not ours
            dlclose(handle);
            continue;
        }
        return std::unique_ptr<ResourceStrings>(new ResourceStrings(candidate, lookup, count, idAt));
    }
    return nullptr;
}

std::string ResourceStrings::text(std::uint32_t id) const {
    const char* text = lookup_(id);
    return text ? std::string(text) : std::string();
}

std::vector<std::uint32_t> ResourceStrings::ids() const {
    std::vector<std::uint32_t> ids;
    const unsigned int count = count_();
    ids.reserve(count);
    // idAt_ takes a position from 0 to count - 1, whereas lookup_ takes the id itself.
    for (unsigned int i = 0; i < count; ++i) ids.push_back(idAt_(i));
    return ids;
}

}  // namespace stashfolio::platform
