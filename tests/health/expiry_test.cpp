// Which fields hold expiry dates, how their dates are read, and when a card counts as
// expiring or expired.

#include <gtest/gtest.h>

#include "forms/card_forms.h"
#include "health/expiry_date.h"
#include "health/field_roles.h"

namespace stashfolio::health {
namespace {

using namespace std::chrono;

const forms::FormField& builtInField(std::uint32_t formId, std::uint32_t labelString) {
    const forms::CardForm* form = forms::findBuiltInForm(formId);
    for (const forms::FormField& field : form->fields) {
        if (field.labelString == labelString) return field;
    }
    throw std::logic_error("no such field");
}

TEST(FieldRoles, BuiltInFormsByTheirTable) {
    struct Case {
        std::uint32_t form;
        std::uint32_t label;
        FieldRole role;
    };
    const Case cases[] = {
        {500, 1005, FieldRole::Expiry},    // Credit card: Expires
        {500, 1004, FieldRole::Other},     // Credit card: Valid from
        {500, 1011, FieldRole::Other},     // Credit card: Payment due, a day of each month
        {500, 1002, FieldRole::Pin},       // Credit card: PIN
        {502, 1204, FieldRole::Pin},       // Bank account: PIN, the same field id as the debit card's
        {508, 1809, FieldRole::Expiry},    // Passport: Expires
        {508, 1806, FieldRole::Other},     // Passport: Issued
        {516, 2506, FieldRole::Expiry},    // Insurance policy: Renewal date
        {518, 2710, FieldRole::Expiry},    // Driving licence: Expires
        {506, 1603, FieldRole::Password},  // E-mail account: Password
        {509, 1902, FieldRole::Password},  // Wireless network: Network key
        {510, 2001, FieldRole::Pin},       // Combination lock
        {515, 2403, FieldRole::Other},     // Personal details: Social security no.
        {529, 3411, FieldRole::Other},     // Loan: End date, nothing to renew
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldRole(c.form, builtInField(c.form, c.label)), c.role) << c.form << "/" << c.label;
    }
    // Every login of the web logins form is a password.
    for (const forms::FormField& field : forms::findBuiltInForm(541)->fields) {
        EXPECT_EQ(fieldRole(541, field), field.hidden ? FieldRole::Password : FieldRole::Other);
    }
}

TEST(FieldRoles, CustomFormsByTheirLabels) {
    struct Case {
        const char* label;
        forms::FieldKind kind;
        bool hidden;
        FieldRole role;
    };
    using K = forms::FieldKind;
    const Case cases[] = {
        {"Expiry date", K::Text, false, FieldRole::Expiry},
        {"EXPIRES", K::UpperAll, false, FieldRole::Expiry},
        {"Valid until", K::Text, false, FieldRole::Expiry},
        {"Renewal", K::Date, false, FieldRole::Expiry},
        {"Next check due", K::Text, false, FieldRole::Expiry},
        {"End date", K::Text, false, FieldRole::Expiry},
        {"Start date", K::Date, false, FieldRole::Other},
        {"Valid from", K::Text, false, FieldRole::Other},
        {"Residue", K::Text, false, FieldRole::Other},  // a word that only holds "due"
        {"Expires", K::WebAddress, false, FieldRole::Other},
        {"PIN code", K::Text, true, FieldRole::Pin},
        {"Alarm code", K::Text, true, FieldRole::Pin},
        {"Passwort", K::Text, true, FieldRole::Password},
        {"Master password", K::Text, true, FieldRole::Password},
        {"Account number", K::Text, true, FieldRole::Other},
        {"Password", K::Text, false, FieldRole::Other},  // not hidden: no secret
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roleByLabel(c.label, c.kind, c.hidden), c.role) << c.label;
        forms::FormField field;
        field.label = c.label;
        field.kind = c.kind;
        field.hidden = c.hidden;
        EXPECT_EQ(fieldRole(forms::kFirstCustomFormId, field), c.role) << c.label;
    }
}

TEST(ExpiryDate, ReadsTheWaysPeopleWriteDates) {
    struct Case {
        const char* text;
        int year;
        unsigned month;
        unsigned day;
    };
    const Case cases[] = {
        {"03/27", 2027, 3, 31},         {"3/27", 2027, 3, 31},         {"02/28", 2028, 2, 29},
        {"02/2027", 2027, 2, 28},       {"12-2030", 2030, 12, 31},     {" 11 / 29 ", 2029, 11, 30},
        {"2027-04", 2027, 4, 30},       {"2027-04-09", 2027, 4, 9},    {"2027/4/9", 2027, 4, 9},
        {"09.04.2027", 2027, 4, 9},     {"9.4.27", 2027, 4, 9},        {"09/04/2027", 2027, 4, 9},
        {"09-04-2027", 2027, 4, 9},     {"29.02.2028", 2028, 2, 29},   {"March 2027", 2027, 3, 31},
        {"sept 2026", 2026, 9, 30},     {"3 March 2027", 2027, 3, 3},  {"3rd Mar 2027", 2027, 3, 3},
        {"09-Apr-2027", 2027, 4, 9},    {"March 3, 2027", 2027, 3, 3}, {"Dec 31 2027", 2027, 12, 31},
        {"2031", 2031, 12, 31},
    };
    for (const Case& c : cases) {
        const ReadDate read = readExpiryDate(c.text);
        ASSERT_EQ(read.reading, DateReading::Read) << c.text;
        EXPECT_EQ(read.lastDay, (year_month_day{year{c.year}, month{c.month}, day{c.day}})) << c.text;
    }
}

TEST(ExpiryDate, ResolvesNothingItCannotBeSureOf) {
    for (const char* text : {"soon", "13/27", "00/27", "31.04.2027", "29.02.2027", "2027-13-01", "0327", "12345",
                             "March", "March 27", "03/27/2027", "1.2.3.4", "2027-04-09 10:00", "Mär 2027",
                             "03/2027x", "--", "3, 27"}) {
        EXPECT_EQ(readExpiryDate(text).reading, DateReading::Unreadable) << text;
    }
    for (const char* text : {"", "   ", "\t"}) EXPECT_EQ(readExpiryDate(text).reading, DateReading::Empty) << '"' << text << '"';
}

TEST(ExpiryDate, CountsTheLastDayAndTheDaysAheadBothIn) {
    const year_month_day today{year{2027}, month{3}, day{15}};
    struct Case {
        const char* text;
        ExpiryState state;
        int daysLeft;
    };
    const Case cases[] = {
        {"14.03.2027", ExpiryState::Expired, -1},
        {"15.03.2027", ExpiryState::Expiring, 0},   // good through today
        {"14.05.2027", ExpiryState::Expiring, 60},  // exactly the days ahead
        {"15.05.2027", ExpiryState::None, 61},
        {"02/27", ExpiryState::Expired, -15},
        {"03/27", ExpiryState::Expiring, 16},       // good through the month's end
        {"05/27", ExpiryState::None, 77},
        {"31.12.2026", ExpiryState::Expired, -74},
    };
    for (const Case& c : cases) {
        const ExpiryCheck check = checkExpiry(c.text, today, 60);
        EXPECT_EQ(check.state, c.state) << c.text;
        EXPECT_EQ(check.daysLeft, c.daysLeft) << c.text;
    }
    EXPECT_EQ(checkExpiry("whenever", today, 60).state, ExpiryState::Unreadable);
    EXPECT_EQ(checkExpiry("", today, 60).state, ExpiryState::None);
    EXPECT_EQ(checkExpiry("15.03.2027", today, 0).state, ExpiryState::Expiring);
    EXPECT_EQ(checkExpiry("16.03.2027", today, 0).state, ExpiryState::None);
}

}  // namespace
}  // namespace stashfolio::health
