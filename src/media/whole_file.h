#pragma once
// Reading a whole file the user picked (a card's picture or sound) into memory.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::media {

class OpenFile {
public:
    explicit OpenFile(const std::string& path);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The size of a regular file, or -1 for anything else (nothing opened, a folder, a device).
    std::int64_t regularFileSize() const;
    // Fills the block whole; false on an error or when the file ends first.
    bool readAll(std::span<std::uint8_t> into) const;

private:
    int fd_;
};

std::string_view nameAfterLastSlash(std::string_view path);

// Zero-filled storage of size bytes, or false (and an empty block) when the memory cannot be had.
bool allocated(std::vector<std::uint8_t>& block, std::size_t size);
// A copy of data in block; false, with the block empty, for no data or no memory.
bool copied(std::vector<std::uint8_t>& block, std::span<const std::uint8_t> data);

}  // namespace stashfolio::media
