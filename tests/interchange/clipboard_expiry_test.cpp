// What the program copies leaves the clipboard when its countdown ends, unless something else
// was copied since; the program's end takes it off at once. The countdown ticks every few
// milliseconds here instead of every second.

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "clipboard_fixture.h"
#include "interchange/clipboard_expiry.h"

namespace stashfolio::testing {
namespace {

using interchange::ExpiryState;
using namespace std::chrono_literals;

// Start value of the countdown; the sequence of reports expected below is written out for 3.
constexpr int kSeconds = 3;

class ClipboardExpiryTest : public ClipboardTest {
protected:
    // Each call of the status callback, in order, with the seconds left. Declared before expiry so
    // that it is destroyed after the object whose callback writes to it.
    std::vector<std::pair<ExpiryState, int>> reports;
    std::unique_ptr<interchange::ClipboardExpiry> expiry;

    void SetUp() override {
        ClipboardTest::SetUp();
        expiry = std::make_unique<interchange::ClipboardExpiry>(
            clipboard, [this](ExpiryState state, int seconds) { reports.emplace_back(state, seconds); }, kSeconds,
            5ms);
        // From here on a copy made through cards starts the countdown.
        cards->setExpiry(expiry.get());
    }

    void TearDown() override {
        // The members of this class are destroyed before cards, which belongs to the base class,
        // so the pointer has to be taken back while expiry still exists.
        cards->setExpiry(nullptr);
        ClipboardTest::TearDown();
    }

    bool waitForTheEnd() {
        // qWaitFor keeps the event loop running, which the countdown needs to tick. Three ticks of
        // 5 ms take about 15 ms; the 5000 ms are only the limit for a failing test.
        return QTest::qWaitFor([this] { return !expiry->counting(); }, 5000);
    }

    // Another program copies something: data without our token.
    void copyElsewhere(const QString& text) { clipboard.setText(text); }
};

TEST_F(ClipboardExpiryTest, ACopiedValueCountsDownAndLeavesTheClipboard) {
    ASSERT_TRUE(cards->copyText("1234", interchange::TextPrivacy::Secret));
    EXPECT_EQ(clipboardText(), "1234");
    ASSERT_TRUE(waitForTheEnd());
    // The full time is reported at the start, then 2 and 1. The third tick reports Cleared with 0,
    // so there is no Counting report with 0.
    const std::vector<std::pair<ExpiryState, int>> expected = {
        {ExpiryState::Counting, 3}, {ExpiryState::Counting, 2}, {ExpiryState::Counting, 1}, {ExpiryState::Cleared, 0}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(ClipboardExpiryTest, ACopiedCardLeavesTheClipboardToo) {
    const std::uint32_t card = writeCard(category, kCreditCardForm, u"Visa", payloadOf({{502, "4111"}}));
    cards->copyCard(*records, card);
    ASSERT_TRUE(cards->hasCardOnClipboard());
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_FALSE(cards->hasCardOnClipboard());
    EXPECT_EQ(reports.back().first, ExpiryState::Cleared);
}

TEST_F(ClipboardExpiryTest, WhatTheUserCopiedSinceIsLeftAlone) {
    ASSERT_TRUE(cards->copyText("1234"));
    copyElsewhere("my own text");
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_EQ(clipboardText(), "my own text");
    // Replaced tells the status display that the countdown ended without anything being removed.
    EXPECT_EQ(reports.back(), std::make_pair(ExpiryState::Replaced, 0));

    // The same text copied from another copy of the program carries another token.
    ASSERT_TRUE(cards->copyText("1234"));
    // The text is the same as ours on purpose: the token, not the text, decides whose data it is,
    // so clearNow must leave this alone.
    auto* foreign = new QMimeData;
    foreign->setText("1234");
    foreign->setData(interchange::kExpiryTokenMimeType, "another copy's token");
    clipboard.setMimeData(foreign);
    expiry->clearNow();
    EXPECT_EQ(clipboardText(), "1234");
}

TEST_F(ClipboardExpiryTest, ANewCopyStartsTheCountdownAgain) {
    ASSERT_TRUE(cards->copyText("first"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return reports.size() >= 2; }, 5000));  // one second has gone
    // The first copy also began with a report of 3 seconds. Were it kept, the check of the front
    // below would pass without the countdown having started again.
    reports.clear();
    ASSERT_TRUE(cards->copyText("second"));
    ASSERT_TRUE(waitForTheEnd());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), std::make_pair(ExpiryState::Counting, kSeconds));
    EXPECT_EQ(reports.back().first, ExpiryState::Cleared);
    EXPECT_EQ(clipboardText(), "");
}

TEST_F(ClipboardExpiryTest, TheEndTakesOursOffAtOnceAndStopsTheCountdown) {
    ASSERT_TRUE(cards->copyText("1234"));
    // No event loop runs between this call and the checks, so the clipboard must be empty when
    // clearNow returns.
    expiry->clearNow();
    EXPECT_EQ(clipboardText(), "");
    EXPECT_FALSE(expiry->counting());
    EXPECT_EQ(reports.back(), std::make_pair(ExpiryState::Cleared, 0));

    copyElsewhere("my own text");
    // Nothing is counting any more, and a further call must not touch what was copied in the
    // meantime.
    expiry->clearNow();
    EXPECT_EQ(clipboardText(), "my own text");
}

TEST(ClipboardExpiryText, TheStatusBarSaysHowLongIsLeftAndNamesAFieldCopiedUnseen) {
    const auto strings = [](std::uint32_t id) {
        switch (id) {
            case interchange::kExpirySecondsText: return std::string("cleared in %u seconds");
            case interchange::kExpiryOneSecondText: return std::string("cleared in 1 second");
            case interchange::kExpiryClearedText: return std::string("cleared");
            case interchange::kNamedSecondsText: return std::string("%s copied: %u seconds");
            case interchange::kNamedOneSecondText: return std::string("%s copied: 1 second");
        }
        return std::string("?");
    };
    const struct {
        ExpiryState state;
        int seconds;
        std::string what;
        std::string expected;
    } cases[] = {
        {ExpiryState::Counting, 30, "", "cleared in 30 seconds"},
        {ExpiryState::Counting, 2, "", "cleared in 2 seconds"},
        {ExpiryState::Counting, 1, "", "cleared in 1 second"},
        {ExpiryState::Cleared, 0, "", "cleared"},
        {ExpiryState::Replaced, 0, "", ""},
        {ExpiryState::Counting, 30, "PIN", "PIN copied: 30 seconds"},
        {ExpiryState::Counting, 1, "PIN", "PIN copied: 1 second"},
        {ExpiryState::Cleared, 0, "PIN", "cleared"},
        {ExpiryState::Replaced, 0, "PIN", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interchange::expiryStatusText(c.state, c.seconds, strings, c.what), c.expected)
            << c.seconds << ' ' << c.what;
    }
}

// A placement is named by its own stamp only: a value copied unseen, then an ordinary one.
TEST_F(ClipboardExpiryTest, EachPlacementCarriesItsOwnName) {
    ASSERT_TRUE(cards->copySecret("1234", "PIN"));
    EXPECT_EQ(expiry->what(), "PIN");
    EXPECT_EQ(clipboard.mimeData()->data(interchange::kPasswordManagerHintType), "secret");
    ASSERT_TRUE(cards->copyText("plain"));
    EXPECT_EQ(expiry->what(), "");
    EXPECT_FALSE(cards->copySecret("", "PIN"));
    EXPECT_EQ(clipboardText(), "plain");
}

}  // namespace
}  // namespace stashfolio::testing
