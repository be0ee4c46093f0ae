#include "health/health_check.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "health/field_roles.h"
#include "store/wipe.h"

namespace stashfolio::health {
namespace {

// Below this many passwords per thread, starting threads costs more than it saves.
constexpr std::size_t kRatingsPerThread = 256;
constexpr std::size_t kMaxRatingThreads = 8;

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

HealthCheck::~HealthCheck() {
    for (PendingRating& rating : pending_) store::wipeString(rating.value);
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
            if (options_.secrets) checkSecret(cardNumber_, place, field, false);
            break;
        case FieldRole::Pin:
            if (options_.secrets) checkSecret(cardNumber_, place, field, true);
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
    // A PIN field that holds more than digits holds a password, and is rated as one.
    const bool digits = std::all_of(field.value.begin(), field.value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (isPin && digits) {
        if (const auto weakness = pinWeakness(field.value)) findings_.weak.push_back({index, field.field, std::nullopt, weakness});
        return;
    }
    pending_.push_back({index, field.field, std::string(field.value)});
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

// Rates the pending passwords on several threads, each its own share, and adds the weak ones;
// the weak findings stay in the order of their cards.
void HealthCheck::ratePending() {
    std::vector<std::optional<PasswordRating>> ratings(pending_.size());
    auto rateShare = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < pending_.size(); i += step) {
            const CardPlace& place = findings_.cards[pending_[i].card];
            const std::vector<std::string> ownWords = {place.cardName, place.categoryName};
            ratings[i] = ratePassword(pending_[i].value, ownWords);
            store::wipeString(pending_[i].value);
        }
    };
    const std::size_t threads = pending_.size() < kRatingsPerThread
                                    ? 1
                                    : std::min<std::size_t>({kMaxRatingThreads, pending_.size() / kRatingsPerThread,
                                                             std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(rateShare, t, threads);
    rateShare(0, threads);
    for (std::thread& helper : helpers) helper.join();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (ratings[i]->weak()) findings_.weak.push_back({pending_[i].card, pending_[i].field, ratings[i], std::nullopt});
    }
    pending_.clear();
    std::stable_sort(findings_.weak.begin(), findings_.weak.end(),
                     [](const WeakFinding& a, const WeakFinding& b) { return a.card < b.card; });
}

HealthFindings HealthCheck::finish() {
    ratePending();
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
