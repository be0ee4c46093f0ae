// stashfolio-picture-decoder: decodes one picture in a process of its own, so that a fault of
// the decoding library on a hostile file ends this process and never the program. It reads the
// picture's bytes from its standard input and writes the result, the width and the height
// (each a 32-bit number in the machine's order) and then the 24-bit pixels, rows from the top,
// to its standard output. Arguments: the largest byte count, side and pixel count allowed.

#include <sys/resource.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "media/rgb_image.h"

namespace {

using stashfolio::media::DecodeLimits;
using stashfolio::media::DecodeResult;
using stashfolio::media::RgbImage;

bool readInput(std::vector<std::uint8_t>& bytes, std::size_t limit) {
    std::uint8_t block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (bytes.size() + static_cast<std::size_t>(got) > limit) return false;
        bytes.insert(bytes.end(), block, block + got);
    }
}

bool writeAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

// A crash leaves no core file: it would hold the picture.
void limitProcess() {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit cpu{30, 30};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    limitProcess();
    if (argc != 4) return 2;
    DecodeLimits limits;
    limits.maxBytes = std::strtoull(argv[1], nullptr, 10);
    limits.maxSide = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    limits.maxPixels = std::strtoull(argv[3], nullptr, 10);

    std::vector<std::uint8_t> bytes;
    RgbImage image;
    const DecodeResult result =
        readInput(bytes, limits.maxBytes) ? image.loadFromMemory(bytes, limits) : DecodeResult::TooLarge;
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(result), image.width(), image.height()};
    const bool written =
        writeAll({reinterpret_cast<const std::uint8_t*>(head), sizeof head}) && writeAll(image.pixels());
    return written ? 0 : 1;
}
