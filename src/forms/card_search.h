#pragma once
// The search for cards by a piece of text: without regard to letter case, in every card's name
// and in everything its payload stores (field values, notes, file names), across all
// categories, protected ones included. Nothing is indexed: one walk over the wallet reads and
// deciphers each card, and one payload is held at a time.
//
// The hits of the last search stay until the next search or until they are cleared (when a
// wallet is opened); changes to the wallet do not touch them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/wallet_file.h"

namespace stashfolio::forms {

struct SearchResult {
    std::uint32_t cardId = 0;
    std::uint32_t categoryId = 0;
    std::uint32_t formId = 0;
    std::uint32_t icon = 0;
    std::string name;  // as stored, UTF-8
};

class CardSearch {
public:
    // Replaces the hits with those for text in the wallet; their number. One trailing space of
    // the text is dropped. The hits come category by category in file order, and in file order
    // within a category. Without the wallet key (no password given yet) the payloads of
    // enciphered cards cannot be read, and only their names are searched. A read that fails
    // ends the search with no hits; the wallet notes its cause (lastError).
    std::size_t search(std::string_view text, store::WalletFile& wallet);

    std::size_t resultCount() const { return results_.size(); }
    // None outside 0 to count - 1.
    const SearchResult* resultAt(std::size_t index) const;
    // The hit after the last one given, cycling; right after a search, the second hit. None
    // when there are no hits.
    const SearchResult* nextResult();
    void clearResults();
    // The wallet the hits belong to.
    const std::string& walletPath() const { return walletPath_; }

private:
    std::vector<SearchResult> results_;
    std::string walletPath_;
    std::size_t position_ = 0;
};

}  // namespace stashfolio::forms
