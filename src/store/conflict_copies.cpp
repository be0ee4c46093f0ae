#include "store/conflict_copies.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace stashfolio::store {
namespace {

namespace fs = std::filesystem;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperOrDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }

// Takes `prefix` off the front of text; false (text unchanged) when it is not there.
bool take(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool takeSuffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix)) return false;
    text.remove_suffix(suffix.size());
    return true;
}

// Takes exactly `count` digits off the front.
bool takeDigits(std::string_view& text, std::size_t count) {
    if (text.size() < count || !std::all_of(text.begin(), text.begin() + count, isDigit)) return false;
    text.remove_prefix(count);
    return true;
}

// "20260102-093015": a date and a time, as the tools that write them without separators do.
bool takeCompactStamp(std::string_view& text) {
    return takeDigits(text, 8) && take(text, "-") && takeDigits(text, 6);
}

// ".sync-conflict-STAMP-DEVICE"
bool isSyncConflictMark(std::string_view mark) {
    if (!take(mark, ".sync-conflict-") || !takeCompactStamp(mark) || !take(mark, "-")) return false;
    return !mark.empty() && std::all_of(mark.begin(), mark.end(), isUpperOrDigit);
}

// "_conflict-STAMP"
bool isUnderscoreConflictMark(std::string_view mark) {
    return take(mark, "_conflict-") && takeCompactStamp(mark) && mark.empty();
}

// " (conflicted copy ...)" or " (HOST's conflicted copy ...)", with something after the words.
bool isConflictedCopyMark(std::string_view mark) {
    if (!take(mark, " (") || !mark.ends_with(')')) return false;
    mark.remove_suffix(1);
    constexpr std::string_view kWords = "conflicted copy ";
    const std::size_t at = mark.find(kWords);
    if (at == std::string_view::npos || at + kWords.size() == mark.size()) return false;
    if (at == 0) return true;
    std::string_view owner = mark.substr(0, at);
    const bool possessive = takeSuffix(owner, "'s ") || takeSuffix(owner, "\xE2\x80\x99s ");  // ' or ’
    return possessive && !owner.empty();
}

// The name without its extension, and the extension with its dot ("" when it has none; a
// leading dot starts no extension).
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

bool isConflictCopyName(std::string_view walletName, std::string_view candidate) {
    const auto [stem, extension] = splitExtension(walletName);
    if (stem.empty() || candidate.size() <= walletName.size()) return false;
    if (!candidate.starts_with(stem) || !candidate.ends_with(extension)) return false;
    const std::string_view mark =
        candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size());
    return isSyncConflictMark(mark) || isUnderscoreConflictMark(mark) || isConflictedCopyMark(mark);
}

std::vector<std::string> findConflictCopies(const std::string& walletPath) {
    std::error_code error;
    fs::path wallet = fs::canonical(walletPath, error);
    if (error) wallet = walletPath;
    const std::string walletName = wallet.filename().string();
    const fs::path folder = wallet.has_parent_path() ? wallet.parent_path() : fs::path(".");
    std::vector<std::string> copies;
    fs::directory_iterator entries(folder, error);
    if (error) return copies;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (isConflictCopyName(walletName, name) && entry.is_regular_file(error)) {
            copies.push_back(entry.path().string());
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

}  // namespace stashfolio::store
