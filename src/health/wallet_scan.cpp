#include "health/wallet_scan.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "store/payload_buffer.h"
#include "store/record_walk.h"
#include "store/text.h"
#include "store/wallet_key.h"
#include "store/wipe.h"

namespace stashfolio::health {
namespace {

struct CategoryFacts {
    std::string name;
    bool isProtected = false;
};

// The values of the form's fields as the payload holds them.
std::vector<std::string> fieldValues(const forms::CardForm& form, const std::uint8_t* payload, std::size_t size) {
    store::PayloadBuffer buffer;
    buffer.attachForReading(payload, size);
    std::vector<std::string> values;
    values.reserve(form.fields.size());
    for (const forms::FormField& field : form.fields) values.push_back(buffer.getText(field.id));
    return values;
}

}  // namespace

std::optional<HealthFindings> checkWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                                          const HealthCheck::Options& options) {
    wallet.clearFailure();
    if (!wallet.file()) return std::nullopt;
    HealthCheck check(options);
    std::unordered_map<std::uint32_t, CategoryFacts> categories;
    std::vector<std::uint8_t> whole;  // the one card held: its record and payload
    store::RecordWalker walker(*wallet.file());
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Category) {
            const store::CategoryRecord category = record->category();
            categories[category.id()] = {store::utf16ToUtf8(category.name()), category.isProtected()};
            continue;
        }
        const store::CardRecord card = record->card();
        const auto category = categories.find(card.category());
        if (category == categories.end()) continue;  // in no category: no listing shows it
        const bool enciphered = card.enciphered() == 1;
        if (enciphered && !wallet.holdsKey()) {
            check.addLockedCard();
            continue;
        }
        const forms::CardForm* form = forms.findForm(card.form());
        whole.clear();
        if (!form || !walker.copyWhole(*record, whole)) {
            if (!form) check.addDamagedCard();
            if (form) break;
            continue;
        }
        std::uint8_t* payload = whole.data() + store::format::kRecordSize;
        const std::size_t size = whole.size() - store::format::kRecordSize;
        if (enciphered) store::applyWalletCipher(wallet.key(), payload, size);
        std::vector<std::string> values = fieldValues(*form, payload, size);
        std::vector<FieldValue> fields;
        fields.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) fields.push_back({form->fields[i], values[i]});
        const CardPlace place{card.id(), card.category(), store::utf16ToUtf8(card.name()), category->second.name,
                              category->second.isProtected};
        check.addCard(place, form->id, fields);
        for (std::string& value : values) store::wipeString(value);
        if (enciphered) store::secureWipe(whole.data(), whole.size());
    }
    // Findings of a walk that a read cut short would pass for all there are.
    if (!wallet.walkSucceeded(walker)) return std::nullopt;
    return check.finish();
}

}  // namespace stashfolio::health
