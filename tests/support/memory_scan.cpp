#include "support/memory_scan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace stashfolio::testing {
namespace {

// The probe's mapping: the secret, its UTF-16LE form, then the read buffer.
constexpr std::size_t kTextOffset = 0;
constexpr std::size_t kWideOffset = 128;
constexpr std::size_t kBufferOffset = 4096;
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kAreaSize = kBufferOffset + kChunk;

struct Mapping {
    std::size_t start;
    std::size_t end;
};

bool parseWritable(const std::string& line, Mapping& mapping) {
    std::istringstream in(line);
    std::string range;
    std::string perms;
    if (!(in >> range >> perms) || perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') return false;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) return false;
    mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
    mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
    return true;
}

int occurrences(const unsigned char* data, std::size_t size, std::size_t countable,
                const unsigned char* pattern, std::size_t length) {
    int found = 0;
    const unsigned char* end = data + size;
    for (const unsigned char* at = data; (at = std::search(at, end, pattern, pattern + length)) != end; ++at) {
        if (static_cast<std::size_t>(at - data) < countable) ++found;
    }
    return found;
}

}  // namespace

SecretProbe::SecretProbe(std::size_t length, unsigned seed) : length_(std::clamp(length, std::size_t{3}, kMaxLength)) {
    void* area = mmap(nullptr, kAreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::runtime_error("no memory for the probe");
    area_ = static_cast<unsigned char*>(area);
    unsigned state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < length_; ++i) {
        state = state * 1103515245u + 12345u;
        const auto letter = static_cast<unsigned char>('a' + (state >> 16) % 26);
        area_[kTextOffset + i] = letter;
        area_[kWideOffset + 2 * i] = letter;
        area_[kWideOffset + 2 * i + 1] = 0;
    }
}

SecretProbe::~SecretProbe() { munmap(area_, kAreaSize); }

std::string_view SecretProbe::text() const {
    return {reinterpret_cast<const char*>(area_ + kTextOffset), length_};
}

SecretCopies SecretProbe::count() const {
    std::vector<Mapping> writable;
    {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        Mapping mapping{};
        while (std::getline(maps, line)) {
            if (parseWritable(line, mapping)) writable.push_back(mapping);
        }
    }
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0) throw std::runtime_error("cannot read /proc/self/mem");
    const auto own = reinterpret_cast<std::size_t>(area_);
    SecretCopies copies;
    for (const Mapping& mapping : writable) {
        if (mapping.start < own + kAreaSize && own < mapping.end) continue;  // the probe itself
        const SecretCopies found = countIn(mapping.start, mapping.end, mem);
        copies.utf8 += found.utf8;
        copies.utf16 += found.utf16;
    }
    close(mem);
    return copies;
}

// Chunks overlap by the longer pattern's length, and a hit is counted in the chunk where it
// starts.
SecretCopies SecretProbe::countIn(std::size_t start, std::size_t end, int mem) const {
    unsigned char* buffer = area_ + kBufferOffset;
    const std::size_t overlap = 2 * length_;
    SecretCopies found;
    for (std::size_t at = start; at < end;) {
        const std::size_t want = std::min(kChunk, end - at);
        const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
        if (got <= 0) break;  // a mapping that cannot be read holds nothing to find
        const auto size = static_cast<std::size_t>(got);
        const bool last = at + size >= end;
        const std::size_t step = last || size <= overlap ? size : size - overlap;
        // The secret's inner characters: all but the first and the last.
        found.utf8 += occurrences(buffer, size, step, area_ + kTextOffset + 1, length_ - 2);
        found.utf16 += occurrences(buffer, size, step, area_ + kWideOffset + 2, 2 * (length_ - 2));
        at += step;
    }
    std::memset(buffer, 0, kChunk);
    return found;
}

}  // namespace stashfolio::testing
