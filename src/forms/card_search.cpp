#include "forms/card_search.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "forms/card_codec.h"
#include "store/record_walk.h"
#include "store/text.h"
#include "store/wallet_key.h"
#include "store/wipe.h"

namespace stashfolio::forms {
namespace {

// Lower case of one UTF-16 unit for the scripts whose case pairs sit at fixed distances:
// ASCII, Latin-1, Latin Extended-A, basic Greek and basic Cyrillic.
char16_t lowerUnit(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x178) return 0xFF;
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool evenUpper = !oddUpper && c != 0x138 && c != 0x149 && c != 0x17F;
        if ((oddUpper && c % 2 == 1) || (evenUpper && c % 2 == 0)) return static_cast<char16_t>(c + 1);
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

std::u16string lowered(std::u16string text) {
    std::transform(text.begin(), text.end(), text.begin(), lowerUnit);
    return text;
}

// The units of little-endian UTF-16 text in place.
char16_t unitAt(const std::uint8_t* bytes, std::size_t index) {
    return static_cast<char16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// Every unit below this bound may change when lower-cased; none above it does.
constexpr char16_t kCasedUnitsEnd = 0x430;

// The lower-cased pattern, matched against text as it is stored (Horspool's search, letter
// case folded as units are compared). The shift table is indexed by the low byte of a text
// unit and holds the least shift of every unit with that byte that folds to a pattern unit,
// so no match is ever skipped. The text is read as UTF-16 units from byte 0; a zero unit ends
// a run of text, and the pattern, which holds none, can match only within one run.
class FoldedPattern {
public:
    explicit FoldedPattern(std::u16string pattern) : pattern_(std::move(pattern)) {
        const std::size_t m = pattern_.size();
        shift_.fill(std::max<std::size_t>(m, 1));
        for (std::size_t i = 0; i + 1 < m; ++i) {
            const std::size_t distance = m - 1 - i;
            lowerShift(pattern_[i], distance);
            for (char16_t unit = 0; unit < kCasedUnitsEnd; ++unit) {
                if (unit != pattern_[i] && lowerUnit(unit) == pattern_[i]) lowerShift(unit, distance);
            }
        }
    }

    // units: how many UTF-16 units the bytes hold.
    bool foundIn(const std::uint8_t* bytes, std::size_t units) const {
        const std::size_t m = pattern_.size();
        if (m == 0) return true;
        const char16_t last = pattern_[m - 1];
        for (std::size_t at = 0; at + m <= units;) {
            const char16_t unit = unitAt(bytes, at + m - 1);
            if (lowerUnit(unit) == last && matchesAt(bytes, at)) return true;
            at += shift_[unit & 0xFF];
        }
        return false;
    }

private:
    void lowerShift(char16_t unit, std::size_t distance) {
        auto& shift = shift_[unit & 0xFF];
        shift = std::min(shift, distance);
    }

    bool matchesAt(const std::uint8_t* bytes, std::size_t at) const {
        for (std::size_t j = 0; j + 1 < pattern_.size(); ++j) {
            if (lowerUnit(unitAt(bytes, at + j)) != pattern_[j]) return false;
        }
        return true;
    }

    std::u16string pattern_;
    std::array<std::size_t, 256> shift_{};
};

std::u16string patternOf(std::string_view text) {
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return lowered(store::utf8ToUtf16(text));
}

// The card's name: the units of its field up to the terminator.
bool nameHolds(const FoldedPattern& pattern, const std::uint8_t* record) {
    const std::uint8_t* name = record + store::format::card::kName;
    std::size_t length = 0;
    while (length < store::format::kNameUnits && unitAt(name, length) != 0) ++length;
    return pattern.foundIn(name, length);
}

// Every item's data is searched as text, and whatever lies behind the last whole item of a
// damaged payload too, so that nothing stored is missed. The items' ids and lengths are not
// text: left out, they cannot join the text after them into a match (the length of an item
// of 64 KiB or more has a high word that is not 0).
bool payloadHolds(const FoldedPattern& pattern, std::span<const std::uint8_t> payload) {
    bool found = false;
    const std::size_t end = walkPayloadItems(payload, [&](const PayloadItem& item) {
        found = found || pattern.foundIn(item.data.data(), item.data.size() / 2);
    });
    const std::span<const std::uint8_t> rest = payload.subspan(end);
    return found || pattern.foundIn(rest.data(), rest.size() / 2);
}

struct Hit {
    SearchResult result;
    std::size_t order;  // in the walk, to keep file order within a category
};

}  // namespace

std::size_t CardSearch::search(std::string_view text, store::WalletFile& wallet) {
    clearResults();
    walletPath_ = wallet.path();
    wallet.clearFailure();
    if (!wallet.file()) return 0;
    const FoldedPattern pattern(patternOf(text));
    std::unordered_map<std::uint32_t, std::size_t> categoryOrder;
    std::vector<Hit> hits;
    std::vector<std::uint8_t> whole;  // the one card held: its record and payload
    const std::optional<store::WalletCipher> cipher =
        wallet.holdsKey() ? std::optional<store::WalletCipher>(wallet.key()) : std::nullopt;
    store::RecordWalker walker(*wallet.file());
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Category) {
            categoryOrder.try_emplace(record->id(), categoryOrder.size());
            continue;
        }
        const store::CardRecord card = record->card();
        bool hit = nameHolds(pattern, record->bytes);
        const bool enciphered = card.enciphered() == 1;
        if (!hit && (!enciphered || wallet.holdsKey()) && card.payloadLength() > 0) {
            whole.clear();
            if (!walker.copyWhole(*record, whole)) break;
            std::uint8_t* payload = whole.data() + store::format::kRecordSize;
            const std::size_t size = whole.size() - store::format::kRecordSize;
            if (enciphered) cipher->apply(payload, size);
            hit = payloadHolds(pattern, {payload, size});
            // What was deciphered is wiped; plain payloads lie in the clear in the file anyway.
            if (enciphered) store::secureWipe(whole.data(), whole.size());
        }
        if (!hit) continue;
        hits.push_back({{card.id(), card.category(), card.form(), card.icon(), store::utf16ToUtf8(card.name())},
                        hits.size()});
    }
    // Hits from a walk that a read cut short would pass for all there are.
    if (!wallet.walkSucceeded(walker)) return 0;
    // Category by category in file order; a card whose category is missing is in none.
    std::erase_if(hits, [&](const Hit& h) { return !categoryOrder.contains(h.result.categoryId); });
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        return categoryOrder.at(a.result.categoryId) < categoryOrder.at(b.result.categoryId);
    });
    results_.reserve(hits.size());
    for (auto& h : hits) results_.push_back(std::move(h.result));
    return results_.size();
}

const SearchResult* CardSearch::resultAt(std::size_t index) const {
    return index < results_.size() ? &results_[index] : nullptr;
}

const SearchResult* CardSearch::nextResult() {
    if (results_.empty()) return nullptr;
    position_ = position_ + 1 >= results_.size() ? 0 : position_ + 1;
    return &results_[position_];
}

void CardSearch::clearResults() {
    results_.clear();
    position_ = 0;
}

}  // namespace stashfolio::forms
