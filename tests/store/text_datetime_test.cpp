/*
 * Pins the store's text conversion and cutting, the name field of a card record, date arithmetic
 * and the filling of message formats. The tests call the functions directly on literal values and
 * share no state, so their order does not matter. File times count in steps of 100 ns from the
 * start of 1601.
 */
#include <gtest/gtest.h>

#include "store/datetime.h"
#include "store/records.h"
#include "store/text.h"
#include "store/wallet_host.h"

namespace stashfolio::store {
namespace {

TEST(TextTest, Utf8AndUtf16RoundTrip) {
    const std::string samples[] = {"", "plain", "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC 12",
                                   "\xF0\x9F\x94\x91 key"};
    for (const auto& s : samples) EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s);
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x94\x91").size(), 2u);  // a surrogate pair
}

TEST(TextTest, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    // Here each byte that cannot be decoded gives a U+FFFD of its own: E2 82 cut short gives two,
    // an encoded surrogate three. The sound b after FF survives.
    const Case cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                 // cut short at the end
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.expected) << c.utf8;
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextTest, CutsNeverSplitACharacter) {
    EXPECT_EQ(cutUtf8("abc", 5), "abc");
    // The limit counts bytes, not characters. C3 A9 would end at byte 4, so a limit of 3 drops it
    // whole and leaves 2 bytes.
    EXPECT_EQ(cutUtf8("ab\xC3\xA9", 3), "ab");
    EXPECT_EQ(cutUtf8("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(cutUtf8("\xE2\x82\xAC", 2), "");
    const std::u16string pair = u"a\U0001F511";
    // For UTF-16 the limit counts units: the pair takes units 2 and 3, so it goes entirely when
    // only 2 fit.
    EXPECT_EQ(cutUtf16(pair, 2), u"a");
    EXPECT_EQ(cutUtf16(pair, 3), pair);
}

TEST(RecordNameTest, NamesKeepAtMost63UnitsAndZeroTheRest) {
    CardRecord card;
    card.setName(std::u16string(63, u'x') + u"\U0001F511");
    EXPECT_EQ(card.name().size(), 63u);
    card.setName(std::u16string(62, u'x') + u"\U0001F511");  // the pair would need units 63-64
    EXPECT_EQ(card.name(), std::u16string(62, u'x'));
    card.setName(u"short");
    EXPECT_EQ(card.name(), u"short");
    // Five units of two bytes fill bytes 0 to 9 of the field. Bytes 10 to 127 must be zero, or the
    // tail of the longer name set before would stay in the record.
    for (std::size_t i = format::card::kName + 10; i < format::card::kName + 128; ++i) {
        EXPECT_EQ(card.data()[i], 0) << i;
    }
}

TEST(DateTimeTest, FileTimeRoundTripAndDayOfWeek) {
    // The day of the week, counted from Sunday as 0, comes third, before the day of the month.
    const DateTime friday{2026, 12, 5, 18, 10, 42, 37, 123};
    const auto ticks = toFileTime(friday);
    ASSERT_TRUE(ticks);
    EXPECT_EQ(fromFileTime(*ticks), friday);
    EXPECT_EQ(toFileTime({1601, 1, 1, 1, 0, 0, 0, 0}), 0);
    EXPECT_EQ(fromFileTime(0).dayOfWeek, 1);  // a Monday
    // The leap day and, below, the step back over New Year must also correct the day of the week.
    EXPECT_EQ(addMinutes({2024, 2, 4, 28, 23, 50, 0, 0}, 20), (DateTime{2024, 2, 4, 29, 0, 10, 0, 0}));
    EXPECT_EQ(addMinutes({2025, 1, 3, 1, 0, 5, 0, 0}, -10), (DateTime{2024, 12, 2, 31, 23, 55, 0, 0}));
}

TEST(DateTimeTest, InvalidDateTimesHaveNoFileTime) {
    // All zeros, 29 February in a common year, month 13 and hour 24.
    const DateTime invalid[] = {{}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
                                {2024, 1, 0, 1, 24, 0, 0, 0}};
    for (const auto& t : invalid) EXPECT_FALSE(toFileTime(t));
    EXPECT_FALSE(minutesBetween({}, {2024, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(DateTimeTest, MinutesBetweenTruncateTowardZero) {
    const DateTime base{2026, 1, 4, 1, 12, 0, 0, 0};
    struct Case {
        int seconds;
        std::int64_t minutes;
    };
    // 150 seconds are 2.5 minutes and give 2; -90 seconds are -1.5 and give -1, where rounding
    // down would give -2.
    const Case cases[] = {{30, 0}, {-30, 0}, {59, 0}, {60, 1}, {-60, -1}, {-90, -1}, {150, 2}};
    for (const auto& c : cases) {
        const DateTime later = fromFileTime(*toFileTime(base) + c.seconds * 10'000'000LL);
        EXPECT_EQ(minutesBetween(base, later), c.minutes) << c.seconds;
    }
}

TEST(FillFormatTest, TypedArgumentsFillTheirFields) {
    EXPECT_EQ(fillFormat("Form %u missing", {std::uint32_t{712}}), "Form 712 missing");
    // A %s inside an argument is copied as text and not filled again. Below, a field without an
    // argument becomes empty and a lone % at the end stays.
    EXPECT_EQ(fillFormat("%s: %u of %u, 100%%", {std::string("a%sb"), 3u, 4u}), "a%sb: 3 of 4, 100%");
    EXPECT_EQ(fillFormat("%s and %s", {std::string("one")}), "one and ");
    EXPECT_EQ(fillFormat("trailing %", {}), "trailing %");
}

}  // namespace
}  // namespace stashfolio::store
