// The health report gathered over cards of built-in and custom forms.

#include <gtest/gtest.h>

#include "breach_fixture.h"
#include "health/health_check.h"

namespace stashfolio::health {
namespace {

using namespace std::chrono;

constexpr year_month_day kToday{year{2027}, month{3}, day{15}};

// A card of a built-in form with the values given by label string id; other fields empty.
struct Card {
    CardPlace place;
    std::uint32_t formId;
    std::vector<std::pair<std::uint32_t, std::string>> values;
};

void add(HealthCheck& check, const Card& card) {
    const forms::CardForm* form = forms::findBuiltInForm(card.formId);
    std::vector<FieldValue> fields;
    for (const forms::FormField& field : form->fields) {
        std::string_view value;
        for (const auto& [label, text] : card.values) {
            if (label == field.labelString) value = text;
        }
        fields.push_back({field, value});
    }
    check.addCard(card.place, card.formId, fields);
}

CardPlace place(std::uint32_t id, const char* name) { return {id, 1, name, "Personal", false}; }

// Credit card 500: PIN 1002, Expires 1005. Web site 535: Password 4403. Passport 508: Expires 1809.
const std::vector<Card> kCards = {
    {place(10, "Visa"), 500, {{1002, "1234"}, {1005, "02/27"}}},
    {place(11, "Mastercard"), 500, {{1002, "8351"}, {1005, "04/27"}}},
    {place(12, "Amex"), 500, {{1002, "8351"}, {1005, "12/29"}}},
    {place(13, "Passport"), 508, {{1809, "some day"}}},
    {place(14, "Mail"), 535, {{4403, "password"}}},
    {place(15, "Shop"), 535, {{4403, "x7$Kp2!qZr9@Lm"}}},
    {place(16, "Forum"), 535, {{4403, "x7$Kp2!qZr9@Lm"}}},
    {place(17, "Bank"), 535, {{4403, "Vq9#mT2!rX7$kLp4"}}},
    {place(18, "Nothing"), 535, {}},
    {place(19, "Debit"), 501, {{1104, "letmein"}}},  // a "PIN" of letters is a password
};

HealthFindings report(const BreachList* breaches) {
    HealthCheck check({kToday, 60, breaches});
    for (const Card& card : kCards) add(check, card);
    check.addDamagedCard();
    check.addLockedCard();
    check.addLockedCard();
    return check.finish();
}

std::string cardName(const HealthFindings& findings, std::size_t card) { return findings.cards.at(card).cardName; }

TEST(HealthCheck, FindsEachKindAndNamesOnlyTheCardsFound) {
    const HealthFindings findings = report(nullptr);
    EXPECT_TRUE(findings.anyFound());
    EXPECT_EQ(findings.cardsChecked, kCards.size());
    EXPECT_EQ(findings.damagedCards, 1u);
    EXPECT_EQ(findings.lockedCards, 2u);

    ASSERT_EQ(findings.expiring.size(), 3u);
    EXPECT_EQ(cardName(findings, findings.expiring[0].card), "Visa");
    EXPECT_EQ(findings.expiring[0].state, ExpiryState::Expired);
    EXPECT_EQ(cardName(findings, findings.expiring[1].card), "Mastercard");
    EXPECT_EQ(findings.expiring[1].daysLeft, 46);
    EXPECT_EQ(cardName(findings, findings.expiring[2].card), "Passport");
    EXPECT_EQ(findings.expiring[2].state, ExpiryState::Unreadable);
    EXPECT_EQ(findings.expiring[2].field.labelString, 1809u);

    ASSERT_EQ(findings.weak.size(), 3u);
    EXPECT_EQ(cardName(findings, findings.weak[0].card), "Visa");
    EXPECT_EQ(findings.weak[0].pin, PinWeakness::Sequential);
    EXPECT_EQ(cardName(findings, findings.weak[1].card), "Mail");
    ASSERT_TRUE(findings.weak[1].password);
    EXPECT_EQ(findings.weak[1].password->reason, WeakReason::CommonWord);
    EXPECT_EQ(cardName(findings, findings.weak[2].card), "Debit");
    EXPECT_TRUE(findings.weak[2].password);

    ASSERT_EQ(findings.reused.size(), 2u);  // a PIN and a password, each in two cards
    EXPECT_EQ(cardName(findings, findings.reused[0][0].card), "Mastercard");
    EXPECT_EQ(cardName(findings, findings.reused[0][1].card), "Amex");
    EXPECT_EQ(cardName(findings, findings.reused[1][0].card), "Shop");
    EXPECT_EQ(cardName(findings, findings.reused[1][1].card), "Forum");

    EXPECT_EQ(findings.breachCheck, BreachCheck::Skipped);
    EXPECT_TRUE(findings.breached.empty());
    // Bank and Nothing have no finding.
    for (const CardPlace& card : findings.cards) EXPECT_NE(card.cardName, "Bank");
    EXPECT_EQ(findings.cards.size(), 8u);
}

TEST(HealthCheck, ChecksPasswordsNotPinsAgainstTheBreachList) {
    testing::TempFolder folder;
    const auto opened = BreachList::open(writeFile(folder, joined(lines(entries(50, {"password", "1234", "x7$Kp2!qZr9@Lm"})))));
    ASSERT_TRUE(opened.list);
    const HealthFindings findings = report(&*opened.list);
    EXPECT_EQ(findings.breachCheck, BreachCheck::Done);
    ASSERT_EQ(findings.breached.size(), 3u);
    EXPECT_EQ(cardName(findings, findings.breached[0].card), "Mail");
    EXPECT_EQ(findings.breached[0].timesSeen, 1000u);
    EXPECT_EQ(cardName(findings, findings.breached[1].card), "Shop");
    EXPECT_EQ(cardName(findings, findings.breached[2].card), "Forum");
}

TEST(HealthCheck, AListThatFailsALookupIsNotUsedAtAll) {
    testing::TempFolder folder;
    // Large enough to be checked by probes, with the lines around "password" out of order.
    const std::vector<BreachEntry> list = entries(40000, {"password", "x7$Kp2!qZr9@Lm"});
    std::vector<std::string> text = lines(list);
    const auto at = std::find_if(list.begin(), list.end(), [](const BreachEntry& e) { return e.hash == sha1Of("x7$Kp2!qZr9@Lm"); });
    const auto index = static_cast<std::size_t>(at - list.begin());
    std::swap(text[index], text[index + 1]);
    const auto opened = BreachList::open(writeFile(folder, joined(text)));
    ASSERT_TRUE(opened.list);
    const HealthFindings findings = report(&*opened.list);
    EXPECT_EQ(findings.breachCheck, BreachCheck::Refused);
    ASSERT_TRUE(findings.breachProblem);
    EXPECT_EQ(findings.breachProblem->fault, BreachListFault::NotSorted);
    EXPECT_TRUE(findings.breached.empty());  // "password" was found before the fault showed
    EXPECT_EQ(findings.weak.size(), 3u);     // the rest of the report stands
}

TEST(HealthCheck, ACleanWalletFindsNothing) {
    HealthCheck check({kToday, 60, nullptr});
    add(check, {place(1, "Bank"), 535, {{4403, "Vq9#mT2!rX7$kLp4"}}});
    add(check, {place(2, "Visa"), 500, {{1002, "8351"}, {1005, "06/27"}}});
    const HealthFindings findings = check.finish();
    EXPECT_FALSE(findings.anyFound());
    EXPECT_TRUE(findings.cards.empty());
    EXPECT_EQ(findings.cardsChecked, 2u);
}

}  // namespace
}  // namespace stashfolio::health
