#include "interchange/unique_card_name.h"

#include <algorithm>

#include "store/format.h"
#include "store/text.h"
#include "store/wallet_records.h"

namespace stashfolio::interchange {
namespace {

constexpr std::size_t kMaxNameUnits = store::format::kMaxNameUnits;

bool isDecimalDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The name without a trailing " <digits>"; a name without one, or made only of digits, is
// its own base.
std::u16string_view baseOf(std::u16string_view name) {
    std::size_t digitsFrom = name.size();
    while (digitsFrom > 0 && isDecimalDigit(name[digitsFrom - 1])) --digitsFrom;
    const bool endsInNumber = digitsFrom < name.size() && digitsFrom > 0 && name[digitsFrom - 1] == u' ';
    return endsInNumber ? name.substr(0, digitsFrom - 1) : name;
}

// "<base> <number>", the base shortened as far as needed for the number to fit a record.
std::u16string numbered(std::u16string_view base, unsigned number) {
    const std::u16string suffix = u" " + store::utf8ToUtf16(std::to_string(number));
    std::u16string name(store::cutUtf16(base, kMaxNameUnits - suffix.size()));
    return name + suffix;
}

bool isTaken(const std::u16string& candidate, const std::vector<store::CardRecord>& cards) {
    store::CardRecord probe;
    probe.setName(candidate);
    return std::any_of(cards.begin(), cards.end(), [&](const store::CardRecord& card) {
        return store::WalletRecords::compareCardNames(probe, card) == 0;
    });
}

}  // namespace

std::u16string uniqueCardName(std::u16string_view name, const std::vector<store::CardRecord>& cardsOfCategory) {
    std::u16string candidate(store::cutUtf16(name, kMaxNameUnits));
    const std::u16string base(baseOf(candidate));
    // Every numbered candidate differs from the others, so at most one per card is taken.
    for (unsigned number = 2; isTaken(candidate, cardsOfCategory); ++number) candidate = numbered(base, number);
    return candidate;
}

}  // namespace stashfolio::interchange
