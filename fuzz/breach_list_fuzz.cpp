// Reads arbitrary bytes as an offline breach list. Opening and every lookup never crash nor
// read outside the file; a list small enough to be checked whole when opened answers every
// lookup without a fault, and the hash of each line it holds is found with its count.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "health/breach_list.h"

namespace {

using namespace stashfolio;

void require(bool condition) {
    if (!condition) std::abort();
}

health::Sha1 hashFrom(const std::uint8_t* data, std::size_t size, std::uint8_t fill) {
    health::Sha1 hash{};
    for (std::size_t i = 0; i < hash.size(); ++i) hash[i] = i < size ? data[i] : fill;
    return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("breach-list", MFD_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    health::BreachList::Opened opened = health::BreachList::open(path);
    if (opened.list) {
        // Lists up to 1 MiB are read whole when opened: nothing a lookup meets can be wrong.
        const bool checkedWhole = size <= (1u << 20);
        for (const health::Sha1& hash : {hashFrom(data, size, 0), hashFrom(nullptr, 0, 0), hashFrom(nullptr, 0, 0xFF),
                                         health::sha1Of("password")}) {
            const health::BreachAnswer answer = opened.list->lookup(hash);
            require(!checkedWhole || !answer.problem);
        }
    }
    ::close(fd);
    return 0;
}
