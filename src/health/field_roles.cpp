#include "health/field_roles.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace stashfolio::health {
namespace {

struct KnownField {
    std::uint32_t formId;
    std::uint32_t fieldId;
    FieldRole role;
};

// The built-in fields that hold a date something runs out or falls due, and the hidden ones
// that are PINs or not secrets to rate at all. Every other hidden field of a built-in form is a
// password. Field ids repeat across forms, so a field is named by both ids.
constexpr std::array kKnownFields = {
    KnownField{500, 503, FieldRole::Pin},       // Credit card: PIN
    KnownField{500, 506, FieldRole::Expiry},    // Credit card: Expires
    KnownField{501, 507, FieldRole::Pin},       // Debit card: PIN
    KnownField{501, 508, FieldRole::Expiry},    // Debit card: Expires
    KnownField{502, 507, FieldRole::Pin},       // Bank account: PIN
    KnownField{505, 526, FieldRole::Expiry},    // Vehicle: Next inspection
    KnownField{505, 530, FieldRole::Expiry},    // Vehicle: Road tax due
    KnownField{507, 523, FieldRole::Expiry},    // Software licence: Updates until
    KnownField{508, 513, FieldRole::Expiry},    // Passport: Expires
    KnownField{510, 512, FieldRole::Pin},       // Combination lock: Combination
    KnownField{515, 520, FieldRole::Other},     // Personal details: Social security no.
    KnownField{516, 523, FieldRole::Expiry},    // Insurance policy: Renewal date
    KnownField{518, 530, FieldRole::Expiry},    // Driving licence: Expires
    KnownField{521, 535, FieldRole::Expiry},    // Frequent flyer: Tier expires
    KnownField{523, 550, FieldRole::Expiry},    // Computer: Warranty ends
    KnownField{525, 532, FieldRole::Expiry},    // Internet connection: Contract ends
    KnownField{526, 538, FieldRole::Expiry},    // Internet accounts: Renews, four services
    KnownField{526, 546, FieldRole::Expiry},
    KnownField{526, 554, FieldRole::Expiry},
    KnownField{526, 562, FieldRole::Expiry},
    KnownField{530, 535, FieldRole::Expiry},    // Club membership: Renewal date
    KnownField{532, 541, FieldRole::Expiry},    // Valuable item: Warranty until
    KnownField{534, 537, FieldRole::Pin},       // Employment: Door code
    KnownField{536, 543, FieldRole::Expiry},    // Mobile phone: Contract ends
    KnownField{539, 552, FieldRole::Expiry},    // Pet: Vaccinations due
};

// The label's words in lower case; letters outside ASCII stay inside words as they are.
std::vector<std::string> lowerWords(std::string_view label) {
    std::vector<std::string> words(1);
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        const bool inWord = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (inWord) {
            words.back() += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

bool anyWord(const std::vector<std::string>& words, std::initializer_list<std::string_view> exact,
             std::initializer_list<std::string_view> prefixes = {}) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        return std::find(exact.begin(), exact.end(), word) != exact.end() ||
               std::any_of(prefixes.begin(), prefixes.end(),
                           [&](std::string_view prefix) { return word.starts_with(prefix); });
    });
}

bool namesExpiry(const std::vector<std::string>& words) {
    if (anyWord(words, {"due", "until", "till", "thru", "through", "ends", "deadline"}, {"expir", "renew"})) return true;
    // "End date", "Ending date", but not "Start date".
    return anyWord(words, {"end", "ending"}) && anyWord(words, {"date", "on"});
}

}  // namespace

FieldRole roleByLabel(std::string_view label, forms::FieldKind kind, bool hidden) {
    const std::vector<std::string> words = lowerWords(label);
    if (hidden) {
        if (anyWord(words, {"pin", "pins", "combination", "code"})) return FieldRole::Pin;
        // A hidden number that is no secret to guess: an account, card or social security number.
        if (anyWord(words, {"number", "no", "ssn", "iban", "account", "social"})) return FieldRole::Other;
        return FieldRole::Password;
    }
    const bool textual = kind == forms::FieldKind::Text || kind == forms::FieldKind::Date ||
                         kind == forms::FieldKind::UpperAll || kind == forms::FieldKind::UpperFirst;
    return textual && namesExpiry(words) ? FieldRole::Expiry : FieldRole::Other;
}

FieldRole fieldRole(std::uint32_t formId, const forms::FormField& field) {
    if (formId >= forms::kFirstCustomFormId) return roleByLabel(field.label, field.kind, field.hidden);
    const auto known = std::find_if(kKnownFields.begin(), kKnownFields.end(), [&](const KnownField& entry) {
        return entry.formId == formId && entry.fieldId == field.id;
    });
    if (known != kKnownFields.end()) return known->role;
    return field.hidden ? FieldRole::Password : FieldRole::Other;
}

}  // namespace stashfolio::health
