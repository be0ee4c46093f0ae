#include "durability_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

namespace stashfolio::testing {
namespace {

DurabilityWatch* watching = nullptr;  // the one recording now, if any

std::string pathOf(int fd) {
    std::array<char, 4096> path{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size() - 1);
    if (length <= 0) return "?";
    std::string named(path.data(), static_cast<std::size_t>(length));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) named += "/";
    return named;
}

// The path of a name within the folder open as dirfd.
std::string pathAt(int dirfd, const char* name) {
    if (name[0] == '/') return name;
    std::string folder = dirfd == AT_FDCWD ? "" : pathOf(dirfd);
    return folder + name;
}

void note(const std::string& event) {
    if (watching) watching->note(event);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

DurabilityWatch::DurabilityWatch() { watching = this; }
DurabilityWatch::~DurabilityWatch() { watching = nullptr; }

}  // namespace stashfolio::testing

namespace watch = stashfolio::testing;

extern "C" int fsync(int fd) {
    static const auto real = watch::next<int (*)(int)>("fsync");
    const int result = real(fd);
    if (result == 0) watch::note("sync " + watch::pathOf(fd));
    return result;
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = watch::next<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0) watch::note(std::string("name ") + to);
    return result;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    static const auto real = watch::next<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromFolder, from, toFolder, to);
    if (result == 0) watch::note("name " + watch::pathAt(toFolder, to));
    return result;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static const auto real = watch::next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0) watch::note("name " + watch::pathAt(toFolder, to));
    return result;
}
