/*
 * Copies cards to the clipboard and compares the complete text other programs would get, byte for
 * byte. The text starts with the card's name and form, goes on with the filled fields in the order
 * of the form, and ends with the notes if there are any.
 */
#include "interchange/card_text.h"

#include <gtest/gtest.h>

#include "clipboard_fixture.h"

namespace stashfolio::testing {
namespace {

// What other programs receive: the text of the clipboard as UTF-8 bytes.
class CardTextTest : public ClipboardTest {
protected:
    std::string copiedText(std::uint32_t id) {
        EXPECT_TRUE(cards->copyCard(*records, id));
        return clipboard.mimeData()->data("text/plain").toStdString();
    }
};

TEST_F(CardTextTest, ABuiltInCardGivesItsFilledFieldsInFormOrderAndItsNotes) {
    // Items out of form order; the empty field 504 is not stored at all.
    const auto payload = payloadOf({{503, "1234"}, {501, "J\u00DCRGEN SMITH"}, {502, "4111 1111 1111 1111"},
                                    {400, "Lost once.\r\nCall the bank."}});
    const std::uint32_t id = writeCard(secrets, kCreditCardForm, u"Visa f\u00FCr J\u00FCrgen", payload);

    // The heading, field lines and Notes label each end in CR LF. The notes follow exactly as
    // stored, so nothing is added after their last character.
    EXPECT_EQ(copiedText(id),
              "Card: Visa f\u00FCr J\u00FCrgen (Credit card)\r\n"
              "Name on card: J\u00DCRGEN SMITH\r\n"
              "Card number: 4111 1111 1111 1111\r\n"
              "PIN: 1234\r\n"
              "Notes:\r\n"
              "Lost once.\r\nCall the bank.");
}

TEST_F(CardTextTest, ACustomFormCardTakesTheLabelsOfItsForm) {
    // This card has no notes, so the Notes label is missing too and the text ends with the line
    // break of its last field.
    EXPECT_EQ(copiedText(writeFixtureCard()),
              "Card: Current account (Fixture)\r\n"
              "Bank: First Bank\r\n"
              "PIN: 1234\r\n"
              "User: alice\r\n"
              "Password: s3cret\r\n"
              "Web: example.org\r\n");
}

TEST_F(CardTextTest, ACardWithOnlyNotesHasNoFieldLines) {
    const std::uint32_t id = writeCard(category, kCreditCardForm, u"Memo", payloadOf({{400, "x"}}));
    EXPECT_EQ(copiedText(id), "Card: Memo (Credit card)\r\nNotes:\r\nx");
}

}  // namespace
}  // namespace stashfolio::testing
