#pragma once
// The health report of a wallet, gathered card by card: cards expired or expiring soon (and
// dates that cannot be read), weak passwords and PINs, secrets used in more than one card, and
// passwords found in an offline breach list. Only where each finding is and why is kept, never
// a secret's value: the values are looked at while a card is added and forgotten after.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_forms.h"
#include "health/breach_list.h"
#include "health/expiry_date.h"
#include "health/password_rating.h"
#include "health/pin_check.h"
#include "health/reused_secrets.h"

namespace stashfolio::health {

inline constexpr int kDefaultDaysAhead = 60;

struct CardPlace {
    std::uint32_t cardId = 0;
    std::uint32_t categoryId = 0;
    std::string cardName;      // UTF-8, as stored
    std::string categoryName;  // UTF-8, as stored
    bool isProtected = false;  // in a protected category: opening it asks for the password
};

// One field of a card for the report: the form's field (label, kind, hidden) and its value.
struct FieldValue {
    const forms::FormField& field;
    std::string_view value;
};

struct ExpiryFinding {
    std::size_t card = 0;  // index into HealthFindings::cards
    forms::FormField field;
    ExpiryState state = ExpiryState::Expiring;  // Expiring, Expired or Unreadable
    std::chrono::year_month_day lastDay{};
    int daysLeft = 0;
};

struct WeakFinding {
    std::size_t card = 0;
    forms::FormField field;
    std::optional<PasswordRating> password;  // a weak password, or
    std::optional<PinWeakness> pin;          // a weak PIN
};

struct SecretFinding {
    std::size_t card = 0;
    forms::FormField field;
};

struct BreachFinding {
    std::size_t card = 0;
    forms::FormField field;
    std::uint64_t timesSeen = 0;
};

enum class BreachCheck {
    Skipped,  // no list was given
    Done,
    Refused,  // the list failed a check; nothing it answered is used
};

struct HealthFindings {
    std::vector<CardPlace> cards;  // the cards that have a finding, in the order they were added
    std::vector<ExpiryFinding> expiring;  // expired first, then the soonest; unreadable dates last
    std::vector<WeakFinding> weak;
    std::vector<std::vector<SecretFinding>> reused;  // one group per secret shared by several cards
    std::vector<BreachFinding> breached;
    BreachCheck breachCheck = BreachCheck::Skipped;
    std::optional<BreachListProblem> breachProblem;  // when Refused

    std::size_t cardsChecked = 0;
    std::size_t damagedCards = 0;  // whose content could not be read
    std::size_t lockedCards = 0;   // protected cards left out for want of the password

    // Whether anything needs the user's attention: the command's exit code.
    bool anyFound() const { return !expiring.empty() || !weak.empty() || !reused.empty() || !breached.empty(); }
};

class HealthCheck {
public:
    struct Options {
        std::chrono::year_month_day today{};
        int daysAhead = kDefaultDaysAhead;
        const BreachList* breaches = nullptr;  // none: the breach check is skipped
        bool secrets = true;                   // false: expiry dates alone, as a quick note needs
    };

    explicit HealthCheck(Options options);
    ~HealthCheck();
    HealthCheck(const HealthCheck&) = delete;
    HealthCheck& operator=(const HealthCheck&) = delete;

    // Checks one card of the form with formId; fields are its fields with their values.
    void addCard(const CardPlace& place, std::uint32_t formId, const std::vector<FieldValue>& fields);
    void addDamagedCard() { ++findings_.damagedCards; }
    void addLockedCard() { ++findings_.lockedCards; }
    // A card looked at and found to have nothing the check asks about.
    void addCardWithNothingToCheck() { ++findings_.cardsChecked; }

    // The report; the check is spent after it.
    HealthFindings finish();

private:
    // A password to rate once every card is in: zxcvbn's estimates run side by side then.
    struct PendingRating {
        std::size_t card = 0;
        forms::FormField field;
        std::string value;  // wiped once rated
    };

    void checkSecret(std::size_t card, const CardPlace& place, const FieldValue& field, bool isPin);
    void ratePending();
    void checkBreach(std::size_t card, const FieldValue& field);
    std::size_t placeOf(const CardPlace& place);

    Options options_;
    HealthFindings findings_;
    ReusedSecrets reused_;
    std::vector<SecretFinding> secrets_;  // every secret noted for reuse, by its place number
    std::vector<PendingRating> pending_;
    std::size_t cardNumber_ = 0;          // of the card being added
    std::optional<std::size_t> placed_;   // its index in findings_.cards, once it has one
};

}  // namespace stashfolio::health
