#include "health/health_check.h"

#include <algorithm>
#include <utility>

#include "health/field_roles.h"

namespace stashfolio::health {
namespace {

// Expired first, then the soonest to expire; dates that cannot be read come last.
void sortExpiring(std::vector<ExpiryFinding>& expiring) {
    std::stable_sort(expiring.begin(), expiring.end(), [](const ExpiryFinding& a, const ExpiryFinding& b) {
        const bool aUnreadable = a.state == ExpiryState::Unreadable;
        const bool bUnreadable = b.state == ExpiryState::Unreadable;
        if (aUnreadable != bUnreadable) return bUnreadable;
        return !aUnreadable && a.daysLeft < b.daysLeft;
    });
}

// Drops the cards no finding names and renumbers the findings' cards to match.
void keepNamedCards(HealthFindings& findings) {
    std::vector<std::size_t> renumbered(findings.cards.size(), 0);
    std::vector<bool> named(findings.cards.size(), false);
    auto mark = [&](auto& list) {
        for (auto& finding : list) named[finding.card] = true;
    };
    mark(findings.expiring);
    mark(findings.weak);
    mark(findings.breached);
    for (auto& group : findings.reused) mark(group);
    std::vector<CardPlace> kept;
    for (std::size_t i = 0; i < findings.cards.size(); ++i) {
        if (!named[i]) continue;
        renumbered[i] = kept.size();
        kept.push_back(std::move(findings.cards[i]));
    }
    findings.cards = std::move(kept);
    auto renumber = [&](auto& list) {
        for (auto& finding : list) finding.card = renumbered[finding.card];
    };
    renumber(findings.expiring);
    renumber(findings.weak);
    renumber(findings.breached);
    for (auto& group : findings.reused) renumber(group);
}

}  // namespace

HealthCheck::HealthCheck(Options options) : options_(options) {
    findings_.breachCheck = options_.breaches ? BreachCheck::Done : BreachCheck::Skipped;
}

std::size_t HealthCheck::placeOf(const CardPlace& place) {
    if (!placed_) {
        placed_ = findings_.cards.size();
        findings_.cards.push_back(place);
    }
    return *placed_;
}

void HealthCheck::addCard(const CardPlace& place, std::uint32_t formId, const std::vector<FieldValue>& fields) {
    ++findings_.cardsChecked;
    ++cardNumber_;
    placed_.reset();
    for (const FieldValue& field : fields) {
        switch (fieldRole(formId, field.field)) {
        case FieldRole::Expiry: {
            const ExpiryCheck check = checkExpiry(field.value, options_.today, options_.daysAhead);
            if (check.state == ExpiryState::None) break;
            findings_.expiring.push_back({placeOf(place), field.field, check.state, check.lastDay, check.daysLeft});
            break;
        }
        case FieldRole::Password:
            checkSecret(cardNumber_, place, field, false);
            break;
        case FieldRole::Pin:
            checkSecret(cardNumber_, place, field, true);
            break;
        case FieldRole::Other:
            break;
        }
    }
}

void HealthCheck::checkSecret(std::size_t card, const CardPlace& place, const FieldValue& field, bool isPin) {
    if (field.value.empty()) return;
    const std::size_t index = placeOf(place);
    reused_.add({card, secrets_.size()}, field.value);
    secrets_.push_back({index, field.field});
    if (isPin) {
        if (const auto weakness = pinWeakness(field.value)) findings_.weak.push_back({index, field.field, std::nullopt, weakness});
        return;
    }
    const std::vector<std::string> ownWords = {place.cardName, place.categoryName};
    const PasswordRating rating = ratePassword(field.value, ownWords);
    if (rating.weak()) findings_.weak.push_back({index, field.field, rating, std::nullopt});
    checkBreach(index, field);
}

void HealthCheck::checkBreach(std::size_t card, const FieldValue& field) {
    if (findings_.breachCheck != BreachCheck::Done) return;
    const BreachAnswer answer = options_.breaches->lookup(sha1Of(field.value));
    if (answer.problem) {
        findings_.breachCheck = BreachCheck::Refused;
        findings_.breachProblem = answer.problem;
        findings_.breached.clear();
        return;
    }
    if (answer.count > 0) findings_.breached.push_back({card, field.field, answer.count});
}

HealthFindings HealthCheck::finish() {
    for (const auto& group : reused_.groups()) {
        std::vector<SecretFinding>& shared = findings_.reused.emplace_back();
        for (const SecretPlace& place : group) shared.push_back(secrets_[place.field]);
    }
    secrets_.clear();
    sortExpiring(findings_.expiring);
    keepNamedCards(findings_);
    return std::move(findings_);
}

}  // namespace stashfolio::health
