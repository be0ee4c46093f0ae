// Reads arbitrary bytes as a wallet's journal. The whole entries it takes must encode back to
// exactly the bytes they were read from, and reading that prefix again gives the same entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/wallet_journal.h"

namespace {

using namespace stashfolio::platform;

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const DecodedJournal journal = decodeJournal(bytes);
    require(journal.goodEnd <= size);
    if (journal.entries.empty()) return 0;
    std::vector<std::uint8_t> encoded(bytes.begin(), bytes.begin() + kJournalFileHeaderSize);
    for (const auto& entry : journal.entries) {
        const auto one = encodeJournalEntry(entry);
        encoded.insert(encoded.end(), one.begin(), one.end());
    }
    require(encoded.size() == journal.goodEnd);
    require(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
    require(decodeJournal(encoded).entries == journal.entries);
    return 0;
}
