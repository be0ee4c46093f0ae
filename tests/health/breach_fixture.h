#pragma once
// Offline breach lists made for a test: hashes of given passwords and of fillers, in hash
// order, written as "SHA1HEX:COUNT" lines.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "health/breach_list.h"
#include "support/hex.h"
#include "support/temp_folder.h"

namespace stashfolio::health {

struct BreachEntry {
    Sha1 hash;
    std::uint64_t count;
};

inline std::string upperHex(const Sha1& hash) {
    std::string hex = testing::toHex(hash);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    return hex;
}

// The list of the given passwords and of fillers "filler<N>", sorted by hash.
inline std::vector<BreachEntry> entries(std::size_t fillers, const std::vector<std::string>& passwords = {}) {
    std::vector<BreachEntry> list;
    for (std::size_t i = 0; i < passwords.size(); ++i) list.push_back({sha1Of(passwords[i]), 1000 + i});
    for (std::size_t i = 0; i < fillers; ++i) list.push_back({sha1Of("filler" + std::to_string(i)), i % 97 + 1});
    std::sort(list.begin(), list.end(), [](const BreachEntry& a, const BreachEntry& b) { return a.hash < b.hash; });
    return list;
}

inline std::vector<std::string> lines(const std::vector<BreachEntry>& list) {
    std::vector<std::string> text;
    for (const BreachEntry& entry : list) text.push_back(upperHex(entry.hash) + ":" + std::to_string(entry.count));
    return text;
}

inline std::string joined(const std::vector<std::string>& text, const std::string& end = "\r\n", bool finalEnd = true) {
    std::string all;
    for (std::size_t i = 0; i < text.size(); ++i) all += text[i] + (i + 1 < text.size() || finalEnd ? end : "");
    return all;
}

inline std::string writeFile(const testing::TempFolder& folder, const std::string& content, const std::string& name = "list.txt") {
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace stashfolio::health
