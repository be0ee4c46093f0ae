#pragma once
// The whole content of a file as bytes, for tests that compare what landed on disk; empty
// when the file is missing or cannot be read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace stashfolio::testing {

inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace stashfolio::testing
