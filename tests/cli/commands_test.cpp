// The subcommands on real wallets: what they print, in text and JSON, and what they leave in
// the file.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "cli_fixture.h"
#include "store/bytes.h"
#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/text.h"

namespace stashfolio::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the subcommands through the fixture's run and runWithPassword and checks the exit code, the
// exact text or fragments of it, and the state of the wallet afterwards. That state is read back
// by a second command, by comparing the file's bytes, or through openDirect, which reaches the
// store without the command line. Categories and cards draw their ids from one sequence that
// starts at 53249, so the order of the calls in a test fixes the ids it expects. A direct handle
// sits in a block of its own when a command follows, because an open wallet refuses a second open.
class CliCommandsTest : public CliTest {};

TEST_F(CliCommandsTest, CreateWithDefaultCategoriesListsThemByName) {
    const RunResult created = runWithPassword({"create", wallet, "--default-categories"});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.out, "created " + wallet + " with 4 categories\n");

    const RunResult listed = run({"ls", wallet});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Banking  [53249]  (protected)\n"
              "Credit cards  [53252]  (protected)\n"
              "Internet  [53250]  (protected)\n"
              "Personal  [53251]  (protected)\n");
}

TEST_F(CliCommandsTest, CreateRefusesAWalletThatExistsAndLeavesItAlone) {
    createWallet();
    // The bytes are taken after the first create, so comparing them at the end shows that the
    // refused one wrote nothing, not even a new time stamp or password data.
    const auto before = fileBytes(wallet);
    const RunResult again = runWithPassword({"create", wallet, "--no-default-categories"});
    EXPECT_EQ(again.code, 1);
    EXPECT_THAT(again.err, HasSubstr("already exists"));
    EXPECT_EQ(fileBytes(wallet), before);
}

TEST_F(CliCommandsTest, CreateFillsAnEmptyFile) {
    writeFile(wallet, {});
    ASSERT_EQ(runWithPassword({"create", wallet, "--no-default-categories"}).code, 0);
    // 844 bytes is a wallet without any record. The first record starts at that offset, which the
    // rebuild test relies on when it damages byte 844.
    EXPECT_EQ(fileBytes(wallet).size(), 844u);
}

TEST_F(CliCommandsTest, LsSortsCardsByNameIgnoringCaseWithTheirForms) {
    createWallet();
    // The other ids are counted from this one. With n for cards, Accounts gets n+1, visa n+2, Amex
    // n+3 and Bank card n+4, in the order they are added.
    const std::uint32_t cards = addCategory("cards");
    addCategory("Accounts");
    addCard("cards", "500", "visa");
    addCard("cards", "501", "Amex");
    addCard("cards", "500", "Bank card");

    const RunResult listed = run({"ls", wallet});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // Cards come indented under their category and are sorted within it. The card visa was added
    // first but is listed last, and the form's name, not its number, ends the line.
    EXPECT_EQ(listed.out,
              "Accounts  [" + std::to_string(cards + 1) + "]\n"
              "cards  [" + std::to_string(cards) + "]\n"
              "  Amex  [" + std::to_string(cards + 3) + "]  Debit card\n"
              "  Bank card  [" + std::to_string(cards + 4) + "]  Credit card\n"
              "  visa  [" + std::to_string(cards + 2) + "]  Credit card\n");
}

// One category alone, named as any command names it; equal names keep their file order.
TEST_F(CliCommandsTest, LsOfOneCategory) {
    createWallet();
    const std::uint32_t cards = addCategory("Cards");
    addCategory("Accounts");
    const std::uint32_t first = addCard("Cards", "512", "same");
    const std::uint32_t second = addCard("Cards", "512", "SAME");
    addCard("Accounts", "512", "Elsewhere");
    const std::string expected = "Cards  [" + std::to_string(cards) + "]\n"
                                 "  same  [" + std::to_string(first) + "]  Note\n"
                                 "  SAME  [" + std::to_string(second) + "]  Note\n";
    for (const std::string& given : {std::string("cards"), std::to_string(cards)}) {
        const RunResult listed = run({"ls", wallet, "--category", given});
        EXPECT_EQ(listed.code, 0) << listed.err;
        EXPECT_EQ(listed.out, expected) << given;
    }
    const RunResult missing = run({"ls", wallet, "--category", "Nowhere"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.err, "stashfolio-cli: no category 'Nowhere'\n");
    EXPECT_EQ(missing.out, "");

    // A category that lies behind its cards in the file (as a restored record can) lists them.
    auto bytes = fileBytes(wallet);
    const auto records = bytes.begin() + store::format::kHeaderSize;
    ASSERT_EQ(store::getU32(&*records), store::format::kCategoryTag);
    std::rotate(records, records + store::format::kRecordSize, bytes.end());
    writeFile(wallet, bytes);
    const RunResult behind = run({"ls", wallet, "--category", "cards"});
    EXPECT_EQ(behind.out, expected) << behind.err;
}

// The card a name picks is the one whose values are shown: an id first, then the exact
// name, then the one name that differs only in case.
TEST_F(CliCommandsTest, ShowReadsTheCardItsNamePicks) {
    createWallet();
    addCategory("Cards");
    addCard("Cards", "512", "Visa", {"--notes", "upper"});
    const std::uint32_t lower = addCard("Cards", "512", "visa", {"--notes", "lower"});
    addCard("Cards", "512", "Amex", {"--notes", "amex"});
    // This name is the text of the id of "visa". If names were tried before ids, the third case
    // would print the notes "named like an id" instead of "lower".
    addCard("Cards", "512", std::to_string(lower), {"--notes", "named like an id"});
    // The notes tell which card was picked. "Visa" and "visa" are exact matches and "AMEX" has one
    // match that ignores case, but "VISA" differs only in case from two cards and so ends with
    // code 1.
    const struct {
        std::string given;
        int code;
        std::string notes;
    } cases[] = {{"Visa", 0, "upper"}, {"visa", 0, "lower"}, {std::to_string(lower), 0, "lower"},
                 {"AMEX", 0, "amex"}, {"VISA", 1, ""}};
    for (const auto& c : cases) {
        const RunResult shown = run({"show", wallet, c.given, "--json"});
        EXPECT_EQ(shown.code, c.code) << c.given << ": " << shown.err;
        if (c.code == 0) {
            EXPECT_THAT(shown.out, HasSubstr("\"notes\": \"" + c.notes + "\"")) << c.given;
        }
    }
}

TEST_F(CliCommandsTest, LsJsonNamesEveryCategoryAndCard) {
    createWallet();
    addCategory("Vault", true);
    // The quotes in the name check the escaping: each must come out in the JSON with a backslash
    // before it.
    const std::uint32_t card = addCard("Vault", "512", "Alarm \"code\"");

    const RunResult listed = run({"ls", wallet, "--json"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // The whole text is compared, so the order of the keys, the indentation and the final newline
    // are all part of what is tested. The list of cards without a category is printed even when it
    // is empty.
    EXPECT_EQ(listed.out,
              "{\n"
              "  \"categories\": [\n"
              "    {\n"
              "      \"id\": 53249,\n"
              "      \"name\": \"Vault\",\n"
              "      \"protected\": true,\n"
              "      \"defaultForm\": 512,\n"
              "      \"icon\": 50,\n"
              "      \"cards\": [\n"
              "        {\n"
              "          \"id\": " + std::to_string(card) + ",\n"
              "          \"name\": \"Alarm \\\"code\\\"\",\n"
              "          \"form\": 512,\n"
              "          \"formName\": \"Note\"\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ],\n"
              "  \"cardsWithoutCategory\": []\n"
              "}\n");
}

TEST_F(CliCommandsTest, InfoShowsCountsAndSettings) {
    createWallet();
    addCategory("Home");
    addCard("Home", "512", "Shopping");
    setSecurity({{store::security::kLockoutOn, 1}, {store::security::kAttemptsAllowed, 3}});

    const RunResult text = run({"info", wallet});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("Categories:  1\nCards:       1\n"));
    EXPECT_THAT(text.out, HasSubstr("File size:   " + std::to_string(fileBytes(wallet).size()) + " bytes\n"));
    EXPECT_THAT(text.out, HasSubstr("  lockout:                 on\n  attempts allowed:        3\n"));
    EXPECT_THAT(text.out, HasSubstr("  background colour:       #FFFFFF\n"));
    EXPECT_THAT(text.out, HasSubstr("  forms file:              -\n"));

    const RunResult json = run({"info", wallet, "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("  \"categories\": 1,\n  \"cards\": 1,\n  \"unreadable\": null,\n  \"security\": {\n"
                                    "    \"autoLock\": false,\n    \"autoLockMinutes\": 20,\n"));
    EXPECT_THAT(json.out, HasSubstr("\"lockout\": true,\n    \"attemptsAllowed\": 3,\n"));
    EXPECT_THAT(json.out, HasSubstr("\"lockoutStart\": null\n"));
    EXPECT_THAT(json.out, HasSubstr("\"notesZoom\": 100,\n"));
    EXPECT_THAT(json.out, HasSubstr("\"customForms\": {\n    \"use\": false,\n    \"file\": \"\"\n  }\n}\n"));
}

TEST_F(CliCommandsTest, InfoShowsTheCustomFormsFileTheWalletNames) {
    createWallet();
    {
        // The block closes the handle before info runs; while it is open the command would be
        // refused as in use.
        auto direct = openDirect();
        store::CustomFormsSetting custom{};
        custom[store::customforms::kUse] = 1;
        const std::u16string name = u"Mine.ccd";
        // The name starts at word 1 and puts two UTF-16 units in each 32-bit word, the first in
        // the low half. 'M' goes to the low half of word 1 and 'i' to its high half, so the eight
        // units of "Mine.ccd" fill words 1 to 4. Combining with |= works because custom starts as
        // all zeros.
        for (std::size_t i = 0; i < name.size(); ++i) {
            custom[1 + i / 2] |= static_cast<std::uint32_t>(name[i]) << (16 * (i % 2));
        }
        ASSERT_TRUE(direct->file.setSettings(nullptr, nullptr, &custom));
    }
    const RunResult text = run({"info", wallet});
    EXPECT_THAT(text.out, HasSubstr("  use custom forms:        yes\n  forms file:              Mine.ccd\n"));
}

TEST_F(CliCommandsTest, ShowListsFilledFieldsInFormOrderWithHiddenValuesMasked) {
    createWallet();
    addCategory("Cards");
    // Given out of form order, by label in any case and by id.
    const std::uint32_t card = addCard("Cards", "Credit card", "Visa",
                                       {"--field", "pin=1234", "--field", "501=J SMITH", "--field",
                                        "Card number=4111 1111", "--notes", "Call the bank\r\nif lost"});

    const RunResult shown = run({"show", wallet, "Visa"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // Fields without a value, such as Issuer, are left out, and the values line up after the
    // longest label shown. The mask has five stars for a PIN of four digits, so it does not give
    // the length away. The line break in the notes, a carriage return and a line feed, starts a
    // new indented line.
    EXPECT_EQ(shown.out,
              "Card:     Visa  [" + std::to_string(card) + "]\n"
              "Category: Cards  [53249]\n"
              "Form:     Credit card  [500]\n"
              "\n"
              "Name on card: J SMITH\n"
              "Card number:  4111 1111\n"
              "PIN:          *****\n"
              "\n"
              "Notes:\n"
              "  Call the bank\n"
              "  if lost\n");

    // With --reveal the same field shows its stored value, which also proves that masking happens
    // on output and not in the file.
    const RunResult revealed = run({"show", wallet, "Visa", "--reveal"});
    EXPECT_THAT(revealed.out, HasSubstr("PIN:          1234\n"));
}

TEST_F(CliCommandsTest, ShowJsonGivesEachFieldWithItsLabelKindAndValue) {
    createWallet();
    addCategory("Cards");
    // The compiler turns \t into a real tab, so the stored value holds a control character that
    // JSON must escape again.
    const std::uint32_t card = addCard("Cards", "500", "Visa", {"--field", "PIN=1234", "--field", "Issuer=Tab\there"});

    const RunResult shown = run({"show", wallet, std::to_string(card), "--json"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // Hidden values are masked in JSON as well unless --reveal is given. Only the two filled
    // fields appear, in form order, and a card without picture or sound has null for both, while
    // missing notes are an empty string.
    EXPECT_EQ(shown.out,
              "{\n"
              "  \"id\": " + std::to_string(card) + ",\n"
              "  \"name\": \"Visa\",\n"
              "  \"category\": {\n"
              "    \"id\": 53249,\n"
              "    \"name\": \"Cards\",\n"
              "    \"protected\": false\n"
              "  },\n"
              "  \"form\": {\n"
              "    \"id\": 500,\n"
              "    \"name\": \"Credit card\",\n"
              "    \"known\": true\n"
              "  },\n"
              "  \"fields\": [\n"
              "    {\n"
              "      \"id\": 503,\n"
              "      \"label\": \"PIN\",\n"
              "      \"kind\": \"text\",\n"
              "      \"hidden\": true,\n"
              "      \"value\": \"*****\"\n"
              "    },\n"
              "    {\n"
              "      \"id\": 504,\n"
              "      \"label\": \"Issuer\",\n"
              "      \"kind\": \"upper-first\",\n"
              "      \"hidden\": false,\n"
              "      \"value\": \"Tab\\there\"\n"
              "    }\n"
              "  ],\n"
              "  \"notes\": \"\",\n"
              "  \"picture\": null,\n"
              "  \"sound\": null\n"
              "}\n");
}

TEST_F(CliCommandsTest, ShowMakesControlCharactersHarmlessForTheTerminal) {
    createWallet();
    addCategory("Cards");
    addCard("Cards", "512", "Evil\x1b[2Jname", {"--field", "Subject=red\x1b[31m"});
    // The raw name, escape byte included, must still find the card. Only the output replaces that
    // byte with a question mark, and the rest of the sequence, "[2J", stays as plain text.
    const RunResult shown = run({"show", wallet, "Evil\x1b[2Jname"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, AllOf(HasSubstr("Card:     Evil?[2Jname"), HasSubstr("Subject: red?[31m")));
    EXPECT_THAT(shown.out, Not(HasSubstr("\x1b")));

    // A right-to-left override would show this name as "Billexe.pdf".
    addCard("Cards", "512", "Bill\xE2\x80\xAE" "fdp.exe");
    const RunResult listed = run({"ls", wallet});
    ASSERT_EQ(listed.code, 0) << listed.err;
    // The override is one character of three UTF-8 bytes, and it becomes a single question mark,
    // not three.
    EXPECT_THAT(listed.out, AllOf(HasSubstr("Bill?fdp.exe"), Not(HasSubstr("\xE2\x80\xAE"))));
}

// A card made by a form the wallet cannot find: its values cannot be told apart, so they are
// neither shown nor changed.
TEST_F(CliCommandsTest, CardOfAnUnknownFormShowsItsNameAndIsNotChanged) {
    createWallet();
    const std::uint32_t category = addCategory("Custom");
    std::uint32_t card = 0;
    {
        // The card is written through the store, because add-card refuses a form it cannot find.
        // The handle must be closed again before show opens the wallet.
        auto direct = openDirect();
        store::CardRecord record;
        record.setCategory(category);
        record.setForm(1234);
        record.setName(u"Locker");
        store::PayloadBuffer payload;
        // This item gives the card something that could be shown. The exact output expected below
        // ends after the form line, so any trace of it would fail the test.
        ASSERT_TRUE(payload.addText(1001, "kept as it is"));
        card = direct->records.writeCard(record, {payload.data().begin(), payload.data().end()});
        // A returned id of 0 means the card was not written.
        ASSERT_NE(card, 0u);
    }
    const RunResult shown = run({"show", wallet, "Locker"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "Card:     Locker  [" + std::to_string(card) + "]\n"
                         "Category: Custom  [" + std::to_string(category) + "]\n"
                         "Form:     unknown form 1234\n");
    EXPECT_THAT(run({"ls", wallet}).out, HasSubstr("  Locker  [" + std::to_string(card) + "]  unknown form 1234\n"));

    const auto before = fileBytes(wallet);
    const RunResult changed = run({"set", wallet, "Locker", "--notes", "x"});
    // An unknown form counts as something not found, so the code is 3, and the unchanged bytes
    // show that set stops before it writes anything.
    EXPECT_EQ(changed.code, 3);
    EXPECT_THAT(changed.err, HasSubstr("unknown form 1234"));
    EXPECT_EQ(fileBytes(wallet), before);
}

TEST_F(CliCommandsTest, AddCategoryTakesTheFormsIconUnlessGiven) {
    createWallet();
    addCategory("Notes");
    // Forms can be named in any case: "credit CARD" finds form 500, and without --icon the
    // category takes that form's icon, 110.
    ASSERT_EQ(run({"add-category", wallet, "Cards", "--form", "credit CARD"}).code, 0);
    ASSERT_EQ(run({"add-category", wallet, "Own icon", "--form", "500", "--icon", "7"}).code, 0);
    auto direct = openDirect();
    // The store returns the categories in the order they were added. Sorted by name, as ls does
    // it, Cards would come before Notes and the indexes below would be wrong.
    const auto categories = direct->records.listCategories();
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].defaultForm(), 512u);
    EXPECT_EQ(categories[0].icon(), 50u);
    EXPECT_EQ(categories[1].defaultForm(), 500u);
    EXPECT_EQ(categories[1].icon(), 110u);
    EXPECT_EQ(categories[2].icon(), 7u);
    EXPECT_EQ(categories[2].protectedFlag(), 0u);
}

TEST_F(CliCommandsTest, AddCardStoresTheRecordAsTheProgramMakesOne) {
    createWallet();
    addCategory("Cards");
    const std::uint32_t id = addCard("Cards", "500", "Visa");
    // The values checked here are read from the record itself, since the listing commands do not
    // print them.
    auto direct = openDirect();
    const auto card = direct->records.readCardRecord(id);
    ASSERT_TRUE(card);
    namespace c = store::format::card;
    // No icon was given, so the card has the one that belongs to form 500.
    EXPECT_EQ(card->icon(), 110u);
    EXPECT_EQ(card->payloadLength(), 0u);  // no values, no notes: no payload at all
    EXPECT_EQ(card->u32(c::kBackColour), 0xFFFFFFu);
    EXPECT_EQ(card->u16(c::kZoomChoice), 5u);
    EXPECT_EQ(card->u16(c::kZoomInUse), 1u);
    EXPECT_EQ(card->u16(c::kFieldLayout), 1u);
    // The time stamp is local time from the fixture's clock, so the test can ask for an exact
    // match.
    EXPECT_EQ(card->writtenAt(), clock.localNow());
}

// A value of 255 bytes and a name of 63 units are kept whole and said nothing of; one more of
// either is cut, and the user is told.
TEST_F(CliCommandsTest, ValuesAndNamesAreCutOnlyPastTheirLimits) {
    createWallet();
    addCategory("Cards");
    const struct {
        std::size_t valueBytes;
        std::size_t nameUnits;
        bool valueCut;
        bool nameCut;
    } cases[] = {{255, 63, false, false}, {256, 63, true, false}, {255, 64, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.valueBytes << " bytes, " << c.nameUnits << " units");
        const RunResult added = runWithPassword({"add-card", wallet, "--category", "Cards", "--form", "512", "--name",
                                                 std::string(c.nameUnits, 'n'), "--field",
                                                 "Subject=" + std::string(c.valueBytes, 'v')});
        ASSERT_EQ(added.code, 0) << added.err;
        EXPECT_EQ(added.err.find("is cut to 255 bytes") != std::string::npos, c.valueCut) << added.err;
        EXPECT_EQ(added.err.find("the name is longer than a wallet keeps") != std::string::npos, c.nameCut)
            << added.err;
    }
}

TEST_F(CliCommandsTest, LongValuesAndNamesAreCutAtACharacterAndTheUserIsTold) {
    createWallet();
    addCategory("Cards");
    std::string longValue;
    for (int i = 0; i < 200; ++i) longValue += "\xC3\xA9";  // 400 bytes of "é"
    // A name keeps 63 characters, so seven of these 70 are dropped.
    const std::string longName(70, 'n');
    const RunResult added = runWithPassword(
        {"add-card", wallet, "--category", "Cards", "--form", "512", "--name", longName, "--field", "Subject=" + longValue});
    ASSERT_EQ(added.code, 0) << added.err;
    // Cutting is no failure: the command ends with code 0 and reports each cut as a note on
    // standard error, which leaves standard output to the new card's id.
    EXPECT_THAT(added.err, HasSubstr("note: the value of field 'Subject' is cut to 255 bytes"));
    EXPECT_THAT(added.err, HasSubstr("note: the name is longer than a wallet keeps"));

    // Standard output holds the id and a newline; the last character is taken off so that the rest
    // can name the card.
    const RunResult shown = run({"show", wallet, added.out.substr(0, added.out.size() - 1), "--json"});
    std::string kept;
    for (int i = 0; i < 127; ++i) kept += "\xC3\xA9";  // 254 bytes: the 128th would split
    // The closing quote right after the kept text proves that nothing more was stored, neither a
    // 128th character nor half of one.
    EXPECT_THAT(shown.out, HasSubstr("\"value\": \"" + kept + "\"\n"));
    EXPECT_THAT(shown.out, HasSubstr("\"name\": \"" + std::string(63, 'n') + "\",\n"));
    // The full name still finds the card whose stored name it was cut to.
    EXPECT_EQ(run({"show", wallet, longName}).code, 0);
}

TEST_F(CliCommandsTest, SetChangesClearsAndRenamesInOneStore) {
    createWallet();
    addCategory("Cards");
    const std::uint32_t id = addCard("Cards", "500", "Visa",
                                     {"--field", "PIN=1234", "--field", "Issuer=Bank", "--notes", "old notes"});
    // An empty value, as in "PIN=", clears the field. The card is looked up by its old name
    // although the same command renames it.
    const RunResult set = run({"set", wallet, "Visa", "--field", "PIN=", "--field", "Card type=gold",
                               "--notes", "new notes", "--name", "Gold card"});
    ASSERT_EQ(set.code, 0) << set.err;

    // The name has changed by now, so the card is found by its id, which a rename leaves as it
    // was.
    const RunResult shown = run({"show", wallet, std::to_string(id), "--reveal"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // The PIN line is gone, Issuer stays because set did not mention it, and the column of values
    // has moved left to fit the longest label that remains, "Card type".
    EXPECT_EQ(shown.out,
              "Card:     Gold card  [" + std::to_string(id) + "]\n"
              "Category: Cards  [53249]\n"
              "Form:     Credit card  [500]\n"
              "\n"
              "Issuer:    Bank\n"
              "Card type: gold\n"
              "\n"
              "Notes:\n"
              "  new notes\n");
}

TEST_F(CliCommandsTest, SetKeepsTheCardsPictureAndSoundByteForByte) {
    createWallet();
    const std::uint32_t category = addCategory("Cards");
    std::uint32_t id = 0;
    const std::vector<std::uint8_t> picture{'B', 'M', 1, 2, 3};
    const std::vector<std::uint8_t> sound{'R', 'I', 'F', 'F', 9, 9, 9, 9};
    {
        auto direct = openDirect();
        store::CardRecord record;
        record.setCategory(category);
        record.setForm(512);
        record.setName(u"Pictured");
        // The placement and the sound flags are kept in the record, while the image and the sound
        // are payload items, so set has to preserve both parts of the card.
        record.setU16(store::format::card::kPicturePlacement, 3);
        record.bytes()[store::format::card::kSoundFlags] = 1;
        store::PayloadBuffer payload;
        ASSERT_TRUE(payload.addText(513, "subject"));
        ASSERT_TRUE(payload.addText(store::item_id::kPictureName, "photo.bmp"));
        ASSERT_TRUE(payload.addNumber(store::item_id::kPictureFormat, 2));
        ASSERT_TRUE(payload.addBytes(store::item_id::kPictureBytes, picture));
        ASSERT_TRUE(payload.addText(store::item_id::kSoundName, "ring.wav"));
        ASSERT_TRUE(payload.addBytes(store::item_id::kSoundBytes, sound));
        id = direct->records.writeCard(record, {payload.data().begin(), payload.data().end()});
    }
    // The new subject is as long as the old one, seven bytes, but the notes add an item, so the
    // payload grows while the picture and the sound have to come through unharmed.
    ASSERT_EQ(run({"set", wallet, "Pictured", "--field", "Subject=changed", "--notes", "n"}).code, 0);

    auto direct = openDirect();
    const auto content = direct->records.readCard(id);
    ASSERT_TRUE(content);
    store::PayloadBuffer read;
    // content has to stay in scope while read is used, as read is given a pointer to its payload.
    read.attachForReading(content->payload.data(), content->payload.size());
    EXPECT_EQ(read.getText(513), "changed");
    EXPECT_EQ(read.getText(store::item_id::kNotes), "n");
    EXPECT_EQ(read.getText(store::item_id::kPictureName), "photo.bmp");
    EXPECT_EQ(read.getNumber(store::item_id::kPictureFormat), 2u);
    const auto pictureItem = read.find(store::item_id::kPictureBytes);
    ASSERT_TRUE(pictureItem);
    // Only the first five bytes, the length of the picture, are compared here. The sound below is
    // compared to the end of its item, so it must also have the same length.
    EXPECT_EQ(std::vector<std::uint8_t>(pictureItem->begin(), pictureItem->begin() + 5), picture);
    const auto soundItem = read.find(store::item_id::kSoundBytes);
    ASSERT_TRUE(soundItem);
    EXPECT_EQ(std::vector<std::uint8_t>(soundItem->begin(), soundItem->end()), sound);
    EXPECT_EQ(content->record.u16(store::format::card::kPicturePlacement), 3u);
}

TEST_F(CliCommandsTest, RenameAndRemoveCategoriesAndCards) {
    createWallet();
    const std::uint32_t home = addCategory("Home");
    addCategory("Work");
    const std::uint32_t alarm = addCard("Home", "512", "Alarm");
    addCard("Home", "512", "Garage");
    addCard("Work", "512", "Door");

    // With --category the first name picks the category, here in another case, and the second is
    // the new name. Without the option the same two places name a card.
    EXPECT_EQ(run({"rename", wallet, "--category", "home", "House"}).code, 0);
    EXPECT_EQ(run({"rename", wallet, std::to_string(alarm), "Alarm code"}).code, 0);
    // The new names decide the order and the ids stay the same. Garage and Door follow Alarm in
    // the sequence, at alarm + 1 and alarm + 2.
    EXPECT_EQ(run({"ls", wallet}).out, "House  [" + std::to_string(home) + "]\n"
                                       "  Alarm code  [" + std::to_string(alarm) + "]  Note\n"
                                       "  Garage  [" + std::to_string(alarm + 1) + "]  Note\n"
                                       "Work  [" + std::to_string(home + 1) + "]\n"
                                       "  Door  [" + std::to_string(alarm + 2) + "]  Note\n");

    const RunResult removedCard = run({"rm", wallet, "Door"});
    EXPECT_EQ(removedCard.code, 0) << removedCard.err;
    EXPECT_EQ(removedCard.out, "removed card " + std::to_string(alarm + 2) + "\n");
    // Removing a category takes its cards along. The count is 2, for Alarm code and Garage; Door
    // belonged to Work and was already removed.
    const RunResult removedCategory = run({"rm", wallet, "--category", "House"});
    EXPECT_EQ(removedCategory.code, 0) << removedCategory.err;
    EXPECT_EQ(removedCategory.out, "removed category " + std::to_string(home) + " and 2 cards\n");
    EXPECT_EQ(run({"ls", wallet}).out, "Work  [" + std::to_string(home + 1) + "]\n");
}

TEST_F(CliCommandsTest, AnIdNamesItsRecordBeforeANameThatLooksLikeOne) {
    createWallet();
    const std::uint32_t first = addCategory("First");
    addCategory(std::to_string(first));   // a category named like the first one's id
    addCategory("2024");                  // a name that is no id
    // The text is both the id of First and the exact name of the second category. The id wins, so
    // the card must land in First.
    addCard(std::to_string(first), "512", "In first");
    addCard("2024", "512", "In 2024");
    const std::string listing = run({"ls", wallet}).out;
    EXPECT_THAT(listing, HasSubstr("First  [" + std::to_string(first) + "]\n  In first"));
    // No record has the id 2024, so the number is tried as a name and finds the third category.
    EXPECT_THAT(listing, HasSubstr("2024  [" + std::to_string(first + 2) + "]\n  In 2024"));
}

TEST_F(CliCommandsTest, NamesMatchExactlyFirstThenIgnoringCase) {
    createWallet();
    addCategory("Cards");
    const std::uint32_t upper = addCard("Cards", "512", "Visa");
    const std::uint32_t lower = addCard("Cards", "512", "visa");
    const std::uint32_t other = addCard("Cards", "512", "Amex");

    EXPECT_THAT(run({"show", wallet, "visa"}).out, HasSubstr("[" + std::to_string(lower) + "]"));
    EXPECT_THAT(run({"show", wallet, "Visa"}).out, HasSubstr("[" + std::to_string(upper) + "]"));
    EXPECT_THAT(run({"show", wallet, "AMEX"}).out, HasSubstr("[" + std::to_string(other) + "]"));

    // Neither card is an exact match and both match when case is ignored, so none is chosen. The
    // message lists the ids in file order to let the user name one.
    const RunResult ambiguous = run({"show", wallet, "VISA"});
    EXPECT_EQ(ambiguous.code, 1);
    EXPECT_EQ(ambiguous.err, "stashfolio-cli: 'VISA' names 2 cards (ids " + std::to_string(upper) + ", " +
                                 std::to_string(lower) + "); name one by its id\n");
}

TEST_F(CliCommandsTest, AnAmbiguousNameChangesNothing) {
    createWallet();
    addCategory("Twins");
    addCategory("Twins");
    const auto before = fileBytes(wallet);
    // Two exact matches are as ambiguous as two that differ in case: rm gives up with code 1 and
    // does not remove the first one it finds.
    const RunResult removed = run({"rm", wallet, "--category", "Twins"});
    EXPECT_EQ(removed.code, 1);
    EXPECT_THAT(removed.err, HasSubstr("'Twins' names 2 categories (ids 53249, 53250)"));
    EXPECT_EQ(fileBytes(wallet), before);
}

TEST_F(CliCommandsTest, AFieldLabelThatRepeatsInItsFormMustBeNamedById) {
    createWallet();
    addCategory("Links");
    // Form 541 repeats the same three labels five times.
    const RunResult added = runWithPassword({"add-card", wallet, "--category", "Links", "--form", "541", "--name",
                                             "Sites", "--field", "Password=x"});
    EXPECT_EQ(added.code, 1);
    // The ids offered are three apart because the group of three labels repeats: 544, 547, 550,
    // 553 and 556 are its five Password fields.
    EXPECT_THAT(added.err, HasSubstr("(ids 544, 547, 550, 553, 556)"));
    EXPECT_EQ(runWithPassword({"add-card", wallet, "--category", "Links", "--form", "541", "--name", "Sites",
                               "--field", "547=x"})
                  .code,
              0);
}

TEST_F(CliCommandsTest, CopyWritesTheSameBytesAndGuardsItsTarget) {
    createWallet();
    addCategory("Home");
    const std::string target = folder.file("copy.stw");
    const RunResult copied = run({"copy", wallet, target});
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_EQ(fileBytes(target), fileBytes(wallet));

    EXPECT_EQ(run({"copy", wallet, wallet}).code, 1);
    // This is the same wallet by another path, with "/./" in it. Comparing the two paths as text
    // would miss that and copy the file onto itself.
    EXPECT_EQ(run({"copy", wallet, folder.file(".") + "/home.stw"}).code, 1);
    const RunResult exists = run({"copy", wallet, target});
    EXPECT_EQ(exists.code, 1);
    EXPECT_THAT(exists.err, HasSubstr("--force"));
    // The wallet is changed first, so that the old copy differs from it and equal bytes afterwards
    // prove that --force replaced the copy.
    addCategory("Work");
    ASSERT_EQ(run({"copy", wallet, target, "--force"}).code, 0);
    EXPECT_EQ(fileBytes(target), fileBytes(wallet));
}

TEST_F(CliCommandsTest, CopyDoesNotOverwriteAWalletThatIsInUse) {
    createWallet();
    const std::string target = folder.file("open.stw");
    createWallet(target);
    // The lock lasts as long as held does, to the end of the test.
    const auto held = files.openExclusive(target);
    ASSERT_TRUE(held);
    const auto before = fileBytes(target);
    // --force lifts the refusal to overwrite, not the lock, so the code is 6 for a file that
    // cannot be opened and not 1 for one that exists.
    EXPECT_EQ(run({"copy", wallet, target, "--force"}).code, 6);
    EXPECT_EQ(fileBytes(target), before);
}

TEST_F(CliCommandsTest, RebuildWritesARepairedCopyBesideTheWallet) {
    createWallet();
    addCategory("Home");
    addCategory("Work");
    addCard("Work", "512", "Door");
    // A broken tag in the first record hides every record behind it.
    auto bytes = fileBytes(wallet);
    // Offset 844 is the first byte after the head of the wallet, and flipping all its bits is
    // certain to change it.
    bytes[844] ^= 0xFF;
    writeFile(wallet, bytes);
    EXPECT_EQ(run({"ls", wallet}).out, "");

    const RunResult rebuilt = run({"rebuild", wallet});
    ASSERT_EQ(rebuilt.code, 0) << rebuilt.err;
    const std::string copy = folder.file("home_new.stw");
    EXPECT_THAT(rebuilt.out, HasSubstr(copy));
    EXPECT_EQ(fileBytes(wallet), bytes);  // only read
    // The records behind the damage come back with their old ids: Home had 53249, so Work is 53250
    // and Door 53251.
    EXPECT_THAT(run({"ls", copy}).out, HasSubstr("Work  [53250]\n  Door  [53251]  Note\n"));
}

TEST_F(CliCommandsTest, FormsListsEveryBuiltInFormWithItsFields) {
    // This command takes no wallet, because the built-in forms are part of the program.
    const RunResult listed = run({"forms"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("500  Credit card\n    501  Name on card       upper-all\n"));
    EXPECT_THAT(listed.out, HasSubstr("    503  PIN                text, hidden\n"));

    const RunResult json = run({"forms", "--json"});
    ASSERT_EQ(json.code, 0);
    EXPECT_THAT(json.out, HasSubstr("    \"id\": 512,\n    \"name\": \"Note\",\n    \"icon\": 50,\n"));
    std::size_t forms = 0;
    // The newline and exactly four spaces limit the count to keys at the level of a form; a "name"
    // nested deeper would not match. Each search starts one character further on, or it would find
    // the same place again.
    for (std::size_t at = json.out.find("\n    \"name\""); at != std::string::npos;
         at = json.out.find("\n    \"name\"", at + 1)) {
        ++forms;
    }
    EXPECT_EQ(forms, forms::builtInFormCount());
}

}  // namespace
}  // namespace stashfolio::testing
