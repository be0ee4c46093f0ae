#include "health/wallet_scan.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/card_codec.h"
#include "health/field_roles.h"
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

bool hasExpiryField(const forms::CardForm& form) {
    for (const forms::FormField& field : form.fields) {
        if (fieldRole(form.id, field) == FieldRole::Expiry) return true;
    }
    return false;
}

}  // namespace

std::optional<HealthFindings> checkWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                                          const HealthCheck::Options& options) {
    wallet.clearFailure();
    if (!wallet.file()) return std::nullopt;
    HealthCheck check(options);
    std::unordered_map<std::uint32_t, CategoryFacts> categories;
    std::vector<std::uint8_t> whole;  // the one card held: its record and payload
    std::unordered_map<std::uint32_t, bool> formHasExpiry;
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
        if (!form) {  // a form the wallet's forms file no longer holds: its fields are unknown
            check.addDamagedCard();
            continue;
        }
        // For the dates alone, a card whose form has no expiry field is not worth reading.
        if (!options.secrets && !formHasExpiry.try_emplace(form->id, hasExpiryField(*form)).first->second) {
            check.addCardWithNothingToCheck();
            continue;
        }
        whole.clear();
        if (!walker.copyWhole(*record, whole)) break;  // a failed read, which the walk notes
        std::uint8_t* payload = whole.data() + store::format::kRecordSize;
        const std::size_t size = whole.size() - store::format::kRecordSize;
        if (enciphered) store::applyWalletCipher(wallet.key(), payload, size);
        // Only the fields are looked at: the picture and sound stay undecoded.
        const forms::DecodedCard decoded = forms::decodeCard(*form, std::span(payload, size), {false, false});
        if (enciphered) store::secureWipe(whole.data(), whole.size());
        // What a damaged payload still gives may be cut short: such a card is counted, not judged.
        if (decoded.damage != forms::PayloadDamage::None) {
            check.addDamagedCard();
            continue;
        }
        std::vector<FieldValue> fields;
        fields.reserve(decoded.fields.size());
        for (const forms::DecodedField& field : decoded.fields) fields.push_back({*field.field, field.value});
        const CardPlace place{card.id(), card.category(), store::utf16ToUtf8(card.name()), category->second.name,
                              category->second.isProtected};
        check.addCard(place, form->id, fields);
    }
    // Findings of a walk that a read cut short would pass for all there are.
    if (!wallet.walkSucceeded(walker)) return std::nullopt;
    return check.finish();
}

}  // namespace stashfolio::health
