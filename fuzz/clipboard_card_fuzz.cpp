// Reads arbitrary bytes as the clipboard's card block, as a paste does. A block that is taken
// must encode back to the same bytes; its card must render as text under its own form or a
// built-in one, and its name must come back unique beside itself and fit a record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "interchange/card_data.h"
#include "interchange/card_text.h"
#include "interchange/unique_card_name.h"
#include "store/payload_buffer.h"
#include "store/wallet_records.h"

namespace {

using namespace stashfolio;

void require(bool condition) {
    if (!condition) std::abort();
}

std::string someText(std::uint32_t id) { return "#" + std::to_string(id); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> block(data, size);
    const auto card = interchange::decodeClipboardCard(block);
    if (!card) return 0;

    const auto encoded = interchange::encodeClipboardCard(card->record, card->payload);
    require(std::vector<std::uint8_t>(block.begin(), block.end()) == encoded);

    const forms::CardForm* form = forms::findBuiltInForm(card->record.form());
    if (form == nullptr) form = forms::builtInFormAt(0);
    store::PayloadBuffer payload;
    payload.attachForReading(card->payload.data(), card->payload.size());
    require(!interchange::cardText(card->record, *form, payload, someText).empty());

    const std::u16string name = interchange::uniqueCardName(card->record.name(), {card->record});
    require(name.size() <= 63);
    store::CardRecord renamed;
    renamed.setName(name);
    require(store::WalletRecords::compareCardNames(renamed, card->record) != 0);
    return 0;
}
