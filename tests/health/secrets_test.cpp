// The checks of single secrets: PINs, the zxcvbn rating of passwords, and the finding of the
// same secret in several cards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "health/password_rating.h"
#include "health/pin_check.h"
#include "health/reused_secrets.h"

namespace stashfolio::health {
namespace {

TEST(PinCheck, FindsThePinsTriedFirst) {
    struct Case {
        const char* pin;
        std::optional<PinWeakness> weakness;
    };
    const Case cases[] = {
        {"0000", PinWeakness::Repeated},   {"1111", PinWeakness::Repeated},   {"1212", PinWeakness::Repeated},
        {"123123", PinWeakness::Repeated}, {"1234", PinWeakness::Sequential}, {"0123", PinWeakness::Sequential},
        {"9876", PinWeakness::Sequential}, {"456789", PinWeakness::Sequential}, {"1900", PinWeakness::Year},
        {"1987", PinWeakness::Year},       {"2099", PinWeakness::Year},       {"1899", std::nullopt},
        {"2100", std::nullopt},            {"8351", std::nullopt},            {"1235", std::nullopt},
        {"121", std::nullopt},             {"19870", std::nullopt},           {"", std::nullopt},
        {"12a4", std::nullopt},            {"7", std::nullopt},               {"13579", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pinWeakness(c.pin), c.weakness) << c.pin;
}

TEST(PasswordRating, WellKnownWeakPasswordsAreWeakWithTheirReason) {
    struct Case {
        const char* password;
        WeakReason reason;
    };
    const Case cases[] = {
        {"password", WeakReason::CommonWord},      {"123456", WeakReason::CommonWord},
        {"letmein", WeakReason::CommonWord},       {"iloveyou", WeakReason::CommonWord},
        {"P@ssw0rd", WeakReason::LookAlikeWord},   {"Summer2024!", WeakReason::CommonWord},
        {"aaaaaaaa", WeakReason::Repeats},         {"abcdefgh", WeakReason::Sequence},
        {"2019-03-14", WeakReason::Date},          {"kT8#", WeakReason::TooShort},
    };
    for (const Case& c : cases) {
        const PasswordRating rating = ratePassword(c.password);
        EXPECT_TRUE(rating.weak()) << c.password << ": " << rating.bits << " bits";
        EXPECT_EQ(rating.reason, c.reason) << c.password;
    }
    EXPECT_EQ(ratePassword("").score, 0);
}

TEST(PasswordRating, StrongPasswordsAreNot) {
    for (const char* password : {"correct horse battery staple", "x7$Kp2!qZr9@Lm", "kT8#vQ2m", "ruby-lantern-otter-quince"}) {
        const PasswordRating rating = ratePassword(password);
        EXPECT_FALSE(rating.weak()) << password << ": " << rating.bits << " bits";
        EXPECT_GE(rating.score, 3) << password;
        EXPECT_GT(rating.guesses(), 1e8) << password;
    }
}

TEST(PasswordRating, TheCardsOwnWordsCountAsKnown) {
    const std::vector<std::string> own = {"Gringotts", "Bank"};
    const PasswordRating alone = ratePassword("gringotts");
    const PasswordRating known = ratePassword("gringotts", own);
    EXPECT_LT(known.bits, alone.bits);
    EXPECT_EQ(known.reason, WeakReason::OwnWords);
}

TEST(ReusedSecrets, GroupsTheSameSecretAcrossCardsOnly) {
    ReusedSecrets finder;
    finder.add({0, 1}, "hunter2");
    finder.add({1, 3}, "different");
    finder.add({2, 0}, "hunter2");
    finder.add({3, 0}, "twice");
    finder.add({3, 5}, "twice");  // the same card twice is no reuse
    finder.add({4, 0}, "");
    finder.add({5, 0}, "");
    finder.add({6, 2}, "Hunter2");  // case matters
    finder.add({7, 4}, "hunter2");
    const auto groups = finder.groups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][0].card, 0u);
    EXPECT_EQ(groups[0][1].card, 2u);
    EXPECT_EQ(groups[0][2].card, 7u);
    EXPECT_EQ(groups[0][2].field, 4u);
}

}  // namespace
}  // namespace stashfolio::health
