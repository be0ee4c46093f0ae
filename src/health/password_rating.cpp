#include "health/password_rating.h"

#include <zxcvbn.h>

#include <cmath>
#include <memory>
#include <vector>

#include "store/wipe.h"

namespace stashfolio::health {
namespace {

// The score steps zxcvbn uses, as base-10 logarithms of guesses: 10^3, 10^6, 10^8, 10^10.
constexpr double kScoreSteps[] = {3, 6, 8, 10};

int scoreOf(double bits) {
    const double log10Guesses = bits * std::log10(2.0);
    int score = 0;
    for (const double step : kScoreSteps) {
        if (log10Guesses >= step) ++score;
    }
    return score;
}

WeakReason reasonOf(ZxcTypeMatch_t type) {
    // A part repeated over and over carries MULTIPLE_MATCH on top of its own kind.
    if ((type & MULTIPLE_MATCH) != 0) return WeakReason::Repeats;
    switch (static_cast<ZxcTypeMatch_t>(type & ~MULTIPLE_MATCH)) {
    case DICTIONARY_MATCH:
        return WeakReason::CommonWord;
    case DICT_LEET_MATCH:
        return WeakReason::LookAlikeWord;
    case USER_MATCH:
    case USER_LEET_MATCH:
        return WeakReason::OwnWords;
    case REPEATS_MATCH:
        return WeakReason::Repeats;
    case SEQUENCE_MATCH:
        return WeakReason::Sequence;
    case SPATIAL_MATCH:
        return WeakReason::KeyboardPattern;
    case DATE_MATCH:
    case YEAR_MATCH:
        return WeakReason::Date;
    case NON_MATCH:
    case BRUTE_MATCH:
    case LONG_PWD_MATCH:
    case MULTIPLE_MATCH:
        break;
    }
    return WeakReason::None;
}

// The pattern that covers the most characters; random characters alone make a short password
// weak for its length only.
WeakReason mainReason(const ZxcMatch_t* matches, int score) {
    WeakReason reason = WeakReason::None;
    int longest = 0;
    for (const ZxcMatch_t* match = matches; match != nullptr; match = match->Next) {
        const WeakReason kind = reasonOf(match->Type);
        if (kind != WeakReason::None && match->Length > longest) {
            reason = kind;
            longest = match->Length;
        }
    }
    if (reason == WeakReason::None && score < 3) return WeakReason::TooShort;
    return reason;
}

struct MatchesFree {
    void operator()(ZxcMatch_t* matches) const { ZxcvbnFreeInfo(matches); }
};

}  // namespace

double PasswordRating::guesses() const { return std::exp2(bits); }

PasswordRating ratePassword(std::string_view password, std::span<const std::string> ownWords) {
    std::string copy(password);  // the library wants a terminated text
    std::vector<const char*> words;
    for (const std::string& word : ownWords) {
        if (!word.empty()) words.push_back(word.c_str());
    }
    words.push_back(nullptr);
    ZxcMatch_t* raw = nullptr;
    const double bits = ZxcvbnMatch(copy.c_str(), words.data(), &raw);
    const std::unique_ptr<ZxcMatch_t, MatchesFree> matches(raw);
    store::wipeString(copy);

    PasswordRating rating;
    rating.bits = bits;
    rating.score = scoreOf(bits);
    rating.reason = mainReason(matches.get(), rating.score);
    return rating;
}

}  // namespace stashfolio::health
