#include "views/open_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "views/card_fixtures.h"
#include "views/card_rows.h"
#include "views/card_session.h"

namespace stashfolio::testing {
namespace {

using views::CardRow;
using views::OpenCard;
namespace rows = views::row_data;
namespace offset = store::format::card;

// Both helpers work on the wallet in records, so a test can mix them with direct calls to
// views::storeCard and see the same stored state.
class OpenCardTest : public CardWalletTest {
protected:
    OpenCard load(std::uint32_t id) {
        auto result = views::loadCard(*records, forms, id);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns an OpenCard. A failed load is recorded and the test goes on.
        EXPECT_TRUE(result.card) << "card " << id << " did not load";
        // After a failed load the caller gets a default card, so a test that indexes fields
        // depends on the load having worked.
        return result.card ? *result.card : OpenCard{};
    }

    // Dereferences the read result unchecked, so the id must be that of a readable card. The
    // payload is returned by value, which lets a test hold it and compare it with the payload
    // after a later write.
    std::vector<std::uint8_t> storedPayload(std::uint32_t id) { return records->readCard(id)->payload; }
};

// The record header supplies icon, colours, zoom, layout and fonts; the payload supplies values
// and notes; the form supplies the list of fields and the header count.
TEST_F(OpenCardTest, LoadTakesHeaderFormAndValues) {
    store::CardRecord record;
    record.setName(u"Current account");
    record.setIcon(42);
    record.setU32(offset::kTextColour, 0x00112233);
    record.setU32(offset::kBackColour, 0x00445566);
    record.setU16(offset::kZoomChoice, 5);
    record.setU16(offset::kZoomInUse, 3);
    record.setU16(offset::kFieldLayout, 2);
    // Of the two font settings checked below, bit 0x02 turns on bold labels and leaves bold values
    // off.
    record.bytes()[offset::kFontFlags] = 0x02;
    // Field values are keyed by the form's field ids: 2001 lands in fields[0] and 2005 in
    // fields[4]. Item 400 is no field and becomes the notes.
    const auto id = writeRaw(record, payloadOf({{2001, "First Bank"}, {2005, "s3cret"}, {400, "Call on Mondays"}}));

    const OpenCard card = load(id);
    EXPECT_EQ(card.id, id);
    // The test sets no category on the record, so this value comes from the fixture's write
    // helper.
    EXPECT_EQ(card.category, category);
    EXPECT_EQ(card.form, kFixtureForm);
    EXPECT_EQ(card.icon, 42u);
    EXPECT_EQ(card.textColour, 0x00112233u);
    EXPECT_EQ(card.backColour, 0x00445566u);
    EXPECT_EQ(card.zoomInUse, 3u);  // choice 5 keeps the zoom last in use
    EXPECT_EQ(card.layout, 2u);
    EXPECT_FALSE(card.boldValues);
    EXPECT_TRUE(card.boldLabels);
    EXPECT_EQ(card.name, "Current account");
    EXPECT_EQ(card.headerFieldCount, 3u);
    // The form decides the number of entries, not the payload: two values were written, yet seven
    // fields exist and those without an item hold an empty string. ASSERT is needed because the
    // lines below index up to 6.
    ASSERT_EQ(card.fields.size(), 7u);
    EXPECT_EQ(card.fields[0].value, "First Bank");
    EXPECT_EQ(card.fields[1].value, "");
    EXPECT_TRUE(card.fields[4].hidden);
    EXPECT_EQ(card.fields[4].value, "s3cret");
    EXPECT_TRUE(card.fields[6].isLink());
    EXPECT_EQ(card.notes, "Call on Mondays");
    EXPECT_FALSE(card.picture);
    EXPECT_FALSE(card.sound);
}

// The first argument is the stored choice, the second the zoom last in use. Choice 5 gives the
// second argument, so (5, 4) is 4, while 0 and 2 are zooms themselves. Choice 0 must not be taken
// for "not set".
TEST_F(OpenCardTest, NotesZoomOnOpening) {
    EXPECT_EQ(views::notesZoomOnOpening(5, 4), 4u);
    EXPECT_EQ(views::notesZoomOnOpening(0, 4), 0u);
    EXPECT_EQ(views::notesZoomOnOpening(2, 1), 2u);
}

// A card whose form is not in the catalogue gives no card at all, and the failure carries the form
// id as a message argument so that the text can name it.
TEST_F(OpenCardTest, UnknownFormRefusesWithItsId) {
    store::CardRecord record;
    record.setForm(777);
    const auto id = writeRaw(record, {});
    const auto result = views::loadCard(*records, forms, id);
    EXPECT_FALSE(result.card);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->textId, views::card_text::kUnknownForm);
    EXPECT_EQ(result.failure->titleId, views::card_text::kErrorTitle);
    EXPECT_EQ(result.failure->icon, store::MessageIcon::Error);
    ASSERT_EQ(result.failure->args.size(), 1u);
    // std::get throws if the argument holds another type, so this also pins the id as an unsigned
    // 32-bit number and not as text.
    EXPECT_EQ(std::get<std::uint32_t>(result.failure->args[0]), 777u);

    views::CardSession session;
    // CardSession::load hands back the failure, so true here means refused. Other tests use
    // ASSERT_FALSE on it for success, the reverse of the stored flag of storeCard.
    EXPECT_TRUE(session.load(*records, forms, id));
    EXPECT_EQ(session.mode(), views::PaneMode::Empty);
}

TEST_F(OpenCardTest, MissingCardRefusesWithReadMessage) {
    const auto result = views::loadCard(*records, forms, category);  // a category, not a card
    EXPECT_FALSE(result.card);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->textId, views::card_text::kCannotRead);
}

// Fields of a built-in form carry a string id instead of finished text. fieldLabel turns it into
// text through the lookup function passed to it, so the label is settled at display time and not
// on loading.
TEST_F(OpenCardTest, BuiltInFormLabelsComeFromTheStringTable) {
    store::CardRecord record;
    record.setForm(500);
    const auto id = writeRaw(record, payloadOf({{501, "x"}}));
    const OpenCard card = load(id);
    const forms::CardForm* form = forms::findBuiltInForm(500);
    ASSERT_TRUE(form);
    ASSERT_EQ(card.fields.size(), form->fields.size());
    EXPECT_EQ(card.fields[0].labelString, form->fields[0].labelString);
    EXPECT_FALSE(resourceText(card.fields[0].labelString).empty());
    EXPECT_EQ(views::fieldLabel(card.fields[0], resourceText), resourceText(form->fields[0].labelString));
}

TEST_F(OpenCardTest, RoundTripKeepsPictureAndSoundBytes) {
    const auto id = writeFixtureCard();
    OpenCard card = load(id);
    // Whole words, so that no padding joins the bytes on the way back.
    const std::vector<std::uint8_t> picture = {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x10, 0x20};
    const std::vector<std::uint8_t> sound = {'R', 'I', 'F', 'F', 0x01, 0x00, 0x00, 0x80, 0x7F, 0x00, 0x00, 0x00};
    // The format code is given with a bit set above its low 16 bits, to show what is left of it
    // after the trip through the payload.
    card.picture = views::CardPictureItems{picture, 0x00010003, "beach.png", 4};
    card.sound = views::CardSoundItems{sound, "chime.wav", true};
    // The line break pair and the three-byte euro sign must come back byte for byte, so neither
    // line ends nor text conversion may alter the notes.
    card.notes = "Line one\r\nLine two \xE2\x82\xAC";

    const auto stored = views::storeCard(*records, card);
    ASSERT_TRUE(stored.stored);
    EXPECT_FALSE(stored.isNew);
    EXPECT_EQ(stored.id, id);
    // Taken before the card is loaded and stored again, as the reference for the comparison at the
    // end.
    const auto firstPayload = storedPayload(id);

    const auto record = *records->readCardRecord(id);
    EXPECT_EQ(record.u16(offset::kPicturePlacement), 4u);
    // Bit 1 says that the card has a sound and bit 2 that it plays on opening, so 1 + 2 = 3.
    EXPECT_EQ(record.bytes()[offset::kSoundFlags], 3u);
    // The record header repeats the payload's length, so both must be written together.
    EXPECT_EQ(record.payloadLength(), firstPayload.size());

    const OpenCard again = load(id);
    ASSERT_TRUE(again.picture);
    EXPECT_EQ(again.picture->bytes, picture);
    EXPECT_EQ(again.picture->formatCode, 0x0003u);  // only the low half is the format code
    EXPECT_EQ(again.picture->fileName, "beach.png");
    EXPECT_EQ(again.picture->placement, 4u);
    ASSERT_TRUE(again.sound);
    EXPECT_EQ(again.sound->bytes, sound);
    EXPECT_EQ(again.sound->fileName, "chime.wav");
    EXPECT_TRUE(again.sound->playOnOpen);
    EXPECT_EQ(again.notes, card.notes);
    for (std::size_t i = 0; i < fixtureValues.size(); ++i) EXPECT_EQ(again.fields[i].value, fixtureValues[i]);

    // Storing the reloaded card unchanged writes the very same payload.
    OpenCard unchanged = again;
    ASSERT_TRUE(views::storeCard(*records, unchanged).stored);
    EXPECT_EQ(storedPayload(id), firstPayload);
}

// Reads the encoded payload item by item instead of loading it, since a load would not show the
// order in which items were written.
TEST_F(OpenCardTest, PayloadItemsInFileOrder) {
    OpenCard card = load(writeFixtureCard());
    card.notes = "n";
    card.picture = views::CardPictureItems{{1, 2, 3, 4}, 2, "p.bmp", 1};
    card.sound = views::CardSoundItems{{5, 6, 7, 8}, "s.wav", false};
    const auto encoded = views::encodeCard(card);
    ASSERT_TRUE(encoded);

    std::vector<std::uint32_t> ids;
    // An item is a 4-byte id, a 4-byte length and then its bytes. The loop needs 8 bytes for the
    // two numbers and stops when fewer are left.
    for (std::size_t at = 0; at + 8 <= encoded->payload.size();) {
        ids.push_back(store::getU32(encoded->payload.data() + at));
        // Steps by the stored length as it stands, without rounding: an item at 0 with length 4
        // puts the next one at 12. Padding, where there is some, must therefore be counted in the
        // length.
        at += 8 + store::getU32(encoded->payload.data() + at + 4);
    }
    // Fields 2003 and 2006 are empty in the fixture and write no item. Notes follow the values,
    // then the picture's name, format and bytes, then the sound's name and bytes, so the bytes
    // come last in each group.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2001, 2002, 2004, 2005, 2007, 400, 452, 451, 450, 461, 460}));
    EXPECT_EQ(encoded->record.payloadLength(), encoded->payload.size());
    // Only the bit for having a sound is set, as playOnOpen is false.
    EXPECT_EQ(encoded->record.bytes()[offset::kSoundFlags], 1u);
}

// File names and field values follow different limits: a 600-byte name comes back whole, while a
// 400-byte value is shortened to 255 and does not make the store fail.
TEST_F(OpenCardTest, LongFileNamesAndOverlongValuesStillStore) {
    OpenCard card = load(writeFixtureCard());
    // Longer than any file name here, as a wallet written elsewhere may carry.
    const std::string longName = std::string(596, 'p') + ".png";
    card.picture = views::CardPictureItems{{1, 2, 3, 4}, 1, longName, 2};
    card.sound = views::CardSoundItems{{5, 6, 7, 8}, longName, false};
    for (auto& field : card.fields) field.value = std::string(400, 'v');  // set past the edit rows
    ASSERT_TRUE(views::encodeCard(card));
    ASSERT_TRUE(views::storeCard(*records, card).stored);
    const OpenCard again = load(card.id);
    EXPECT_EQ(again.picture->fileName, longName);
    EXPECT_EQ(again.sound->fileName, longName);
    EXPECT_EQ(again.fields[0].value, std::string(255, 'v'));
}

// Every case writes the same payload, so a difference in the loaded card can only come from the
// two record settings.
TEST_F(OpenCardTest, PictureAndSoundNeedTheirRecordFlags) {
    // Items in the payload without the record's placement or sound bit are not the card's.
    store::PayloadBuffer payload;
    payload.addText(2001, "x");
    payload.addText(452, "p.bmp");
    payload.addNumber(451, 2);
    payload.addBytes(450, std::vector<std::uint8_t>{1, 2, 3, 4});
    payload.addText(461, "s.wav");
    payload.addBytes(460, std::vector<std::uint8_t>{5, 6, 7, 8});
    const std::vector<std::uint8_t> bytes(payload.data().begin(), payload.data().end());

    struct Case {
        std::uint16_t placement;
        std::uint8_t soundFlags;
        bool picture, sound, playOnOpen;
    };
    const Case cases[] = {
        {0, 0, false, false, false},
        {7, 0, true, false, false},
        {0, 1, false, true, false},
        {0, 2, false, false, false},  // play-on-open alone is no sound
        {1, 3, true, true, true},
    };
    for (const auto& c : cases) {
        store::CardRecord record;
        record.setU16(offset::kPicturePlacement, c.placement);
        record.bytes()[offset::kSoundFlags] = c.soundFlags;
        const OpenCard card = load(writeRaw(record, bytes));
        // The flags are turned into an int because a stream prints an 8-bit number as a character.
        SCOPED_TRACE(::testing::Message() << "placement " << c.placement << ", sound flags " << int(c.soundFlags));
        EXPECT_EQ(card.picture.has_value(), c.picture);
        EXPECT_EQ(card.sound.has_value(), c.sound);
        if (card.sound) {
            EXPECT_EQ(card.sound->playOnOpen, c.playOnOpen);
        }
    }
}

// Storing must carry over record bytes that OpenCard has no member for. A record built afresh from
// the card's members would lose the 0xAB at byte 250.
TEST_F(OpenCardTest, StoringKeepsBytesTheProgramDoesNotName) {
    store::CardRecord record;
    record.bytes()[250] = 0xAB;
    record.setU16(offset::kHiddenRule, 2);
    const auto id = writeRaw(record, payloadOf({{2001, "x"}}));
    OpenCard card = load(id);
    // The value has to change, because a card stored as it was loaded is not written and the test
    // would then prove nothing about the write.
    card.fields[3].value = "bob";
    ASSERT_TRUE(views::storeCard(*records, card).stored);
    const auto stored = *records->readCardRecord(id);
    EXPECT_EQ(stored.bytes()[250], 0xAB);
    EXPECT_EQ(stored.u16(offset::kHiddenRule), 2u);
    EXPECT_EQ(load(id).fields[3].value, "bob");
}

// The stored rule decides first, and the last shown state counts only under rule 2. A form without
// hidden fields stays unrevealed whatever the rule says.
TEST_F(OpenCardTest, HiddenFieldsOnOpening) {
    struct Case {
        std::uint32_t form;
        std::uint16_t rule, lastShown;
        bool revealed;
    };
    const Case cases[] = {
        {kFixtureForm, 0, 0, false}, {kFixtureForm, 0, 1, false},  // mask
        {kFixtureForm, 1, 0, true},  {kFixtureForm, 1, 1, true},   // show
        {kFixtureForm, 2, 0, false}, {kFixtureForm, 2, 1, true},   // as last shown
        {kFixtureForm, 9, 1, false},                               // unknown rule masks
        {kPlainForm, 1, 1, false},                                 // nothing to reveal
    };
    for (const auto& c : cases) {
        store::CardRecord record;
        record.setForm(c.form);
        record.setU16(offset::kHiddenRule, c.rule);
        record.setU16(offset::kHiddenLastShown, c.lastShown);
        const auto id = writeRaw(record, {});
        views::CardSession session;
        ASSERT_FALSE(session.load(*records, forms, id));
        EXPECT_EQ(session.revealed(), c.revealed) << "form " << c.form << " rule " << c.rule << " last " << c.lastShown;
        // The session and the free function must agree, since either may be asked for the opening
        // state.
        EXPECT_EQ(views::revealedOnOpening(*session.card()), c.revealed);
    }
}

// The reveal state reaches the record only through store. Toggling changes the session, and rule 2
// makes the saved state matter at the next load.
TEST_F(OpenCardTest, RevealIsRememberedAsLastShown) {
    store::CardRecord record;
    record.setU16(offset::kHiddenRule, 2);
    const auto id = writeRaw(record, payloadOf({{2005, "s3cret"}}));
    views::CardSession session;
    ASSERT_FALSE(session.load(*records, forms, id));
    EXPECT_FALSE(session.revealed());
    session.toggleRevealed();
    EXPECT_TRUE(session.revealed());
    ASSERT_TRUE(session.store(*records).stored);
    EXPECT_EQ(records->readCardRecord(id)->u16(offset::kHiddenLastShown), 1u);

    ASSERT_FALSE(session.load(*records, forms, id));
    EXPECT_TRUE(session.revealed());
}

// One stored layout number with the full list of rows expected for the fixture card while its
// hidden values are masked.
struct LayoutCase {
    std::uint16_t layout;
    std::vector<CardRow> rows;  // masked
};

// The name, header and separator rows are the same in each case; the layout changes only the rows
// below the separator. Layout 4 is one past the four distinct ones and gives the same rows as
// layout 0.
std::vector<LayoutCase> layoutCases() {
    const CardRow name{rows::kName, "Current account", ""};
    const CardRow bank{rows::kHeader | 0, "First Bank", ""};
    // A row's data joins flag bits with the field's index, here field 1 in the header and hidden.
    // The mask is five stars for "1234" and for "s3cret" alike, so it does not give away the
    // length.
    const CardRow pin{rows::kHeader | rows::kHiddenBit | 1, "*****", ""};
    const CardRow separator{rows::kSeparator, "", ""};
    // These are indexes into the card's fields, not row numbers. Fields 2 and 5 are empty and get
    // no row in view mode, so the list goes from 1 to 3 and from 4 to 6.
    const std::uint32_t user = 3;
    const std::uint32_t password = rows::kHiddenBit | 4;
    const std::uint32_t web = 6;
    return {
        {0, {name, bank, pin, separator, {user, "alice", ""}, {password, "*****", ""}, {web, "example.org", ""}}},
        {1,
         {name, bank, pin, separator, {user, "alice", "User"}, {password, "*****", "Password"},
          {web, "example.org", "Web"}}},
        {2,
         {name, bank, pin, separator, {rows::kLabel, "User", ""}, {user, "alice", ""}, {rows::kLabel, "Password", ""},
          {password, "*****", ""}, {rows::kLabel, "Web", ""}, {web, "example.org", ""}}},
        {3,
         {name, bank, pin, separator, {user, "User", "alice"}, {password, "Password", "*****"},
          {web, "Web", "example.org"}}},
        {4, {name, bank, pin, separator, {user, "alice", ""}, {password, "*****", ""}, {web, "example.org", ""}}},
    };
}

TEST_F(OpenCardTest, ViewRowsOfEachLayoutMaskedAndRevealed) {
    for (const auto& c : layoutCases()) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout);
        const OpenCard card = load(writeFixtureCard(c.layout));
        const auto masked = views::buildViewRows(card, false, noStrings);
        EXPECT_EQ(masked, c.rows);

        auto revealed = views::buildViewRows(card, true, noStrings);
        ASSERT_EQ(revealed.size(), masked.size());
        for (std::size_t r = 0; r < masked.size(); ++r) {
            // Revealing may change hidden rows only; their new text is checked further down.
            const bool hidden = (masked[r].data & rows::kHiddenBit) != 0;
            if (!hidden) {
                EXPECT_EQ(revealed[r], masked[r]) << "row " << r;
            }
        }
        const auto layout = views::viewLayoutOf(c.layout);
        const auto cellOf = [&](const CardRow& row) {
            // The value's column depends on the row as well as the layout. In layout 3 the header
            // row of the PIN keeps its value in text, while the password row below the separator
            // has its label there and the value in second.
            return views::valueColumnOf(layout, row.data) == 1 ? row.second : row.text;
        };
        const auto isHiddenRow = [](std::uint32_t bits) {
            // The number is captured by value because the returned lambda outlives this call; a
            // reference to bits would dangle.
            return [bits](const CardRow& row) { return row.data == bits; };
        };
        const auto pinRow = std::find_if(revealed.begin(), revealed.end(), isHiddenRow(rows::kHeader | rows::kHiddenBit | 1));
        const auto passwordRow = std::find_if(revealed.begin(), revealed.end(), isHiddenRow(rows::kHiddenBit | 4));
        ASSERT_NE(pinRow, revealed.end());
        ASSERT_NE(passwordRow, revealed.end());
        EXPECT_EQ(cellOf(*pinRow), "1234");
        EXPECT_EQ(cellOf(*passwordRow), "s3cret");

        // Masking or unmasking rows in place gives the rows built for that state.
        auto toggled = masked;
        // Works on rows already built, so both directions must match a fresh build exactly, with
        // the same row count and order.
        views::applyReveal(toggled, card, true);
        EXPECT_EQ(toggled, revealed);
        views::applyReveal(toggled, card, false);
        EXPECT_EQ(toggled, masked);
    }
}

TEST_F(OpenCardTest, SeparatorFollowsTheHeaderCount) {
    OpenCard card = load(writeFixtureCard());
    const auto separators = [](const std::vector<CardRow>& list) {
        return std::count_if(list.begin(), list.end(), [](const CardRow& r) { return r.data == rows::kSeparator; });
    };
    struct Case {
        std::uint16_t headerCount;
        long separators;
        std::size_t separatorRow;  // index of the separator when there is one
    };
    // Header count 0: separator right under the name; 5: the separator stands although the
    // first field below the header (5) is empty; all fields in the header: no separator.
    const Case cases[] = {{0, 1, 1}, {5, 1, 5}, {7, 0, 0}};
    for (const auto& c : cases) {
        card.headerFieldCount = c.headerCount;
        const auto list = views::buildViewRows(card, false, noStrings);
        EXPECT_EQ(separators(list), c.separators) << "header count " << c.headerCount;
        if (c.separators == 1) {
            EXPECT_EQ(list[c.separatorRow].data, rows::kSeparator) << "header count " << c.headerCount;
        }
    }
}

// Unlike view rows, edit rows include empty fields so that they can be filled in: one name row
// plus seven fields makes 8. Their data is the field id and not an index with flags, and the value
// sits in second.
TEST_F(OpenCardTest, EditRowsListEveryFieldInTheClear) {
    const OpenCard card = load(writeFixtureCard(3));
    const auto list = views::buildEditRows(card, noStrings);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], (CardRow{rows::kName, "#900", "Current account"}));
    EXPECT_EQ(list[2], (CardRow{2002, "PIN:", "1234"}));
    EXPECT_EQ(list[3], (CardRow{2003, "Branch:", ""}));
    EXPECT_EQ(list[5], (CardRow{2005, "Password:", "s3cret"}));
    EXPECT_EQ(list[6], (CardRow{2006, "Memo:", ""}));
}

TEST_F(OpenCardTest, SessionModesAndEditCommit) {
    const auto id = writeFixtureCard();
    views::CardSession session;
    ASSERT_FALSE(session.load(*records, forms, id));
    EXPECT_TRUE(session.isViewMode());
    EXPECT_TRUE(session.hasHiddenFields());
    EXPECT_FALSE(session.hasSound());
    EXPECT_EQ(session.rows(noStrings)[2].text, "*****");

    ASSERT_TRUE(session.enterEditMode());
    // A second call while already editing returns false and leaves the mode alone.
    EXPECT_FALSE(session.enterEditMode());
    auto list = session.rows(noStrings);
    EXPECT_EQ(list[2].second, "1234");  // hidden values in the clear while editing
    list[0].second = "Savings";
    // Row 0 is the name, so row n belongs to fields[n - 1]: rows 6 and 7 here are fields 5 and 6
    // below.
    list[6].second = "";
    list[7].second = "bank.example";
    // The edited rows must be committed before finishEditing, which is not given the rows and
    // stores the card as the session holds it.
    views::commitEditRows(*session.card(), list);
    const auto result = session.finishEditing(*records);
    EXPECT_TRUE(result.stored);
    EXPECT_TRUE(session.isViewMode());
    EXPECT_EQ(session.rows(noStrings)[2].text, "*****");  // masked again

    const OpenCard stored = load(id);
    EXPECT_EQ(stored.name, "Savings");
    EXPECT_EQ(stored.fields[5].value, "");
    EXPECT_EQ(stored.fields[6].value, "bank.example");
}

// The request is made before a load and used up by it, so the second load of the same card opens
// for viewing again.
TEST_F(OpenCardTest, OpenForEditRequestAppliesToTheNextLoadOnly) {
    const auto id = writeFixtureCard();
    views::CardSession session;
    session.requestOpenForEdit();
    ASSERT_FALSE(session.load(*records, forms, id));
    EXPECT_EQ(session.mode(), views::PaneMode::Edit);
    EXPECT_TRUE(session.openedForEditing());
    ASSERT_FALSE(session.load(*records, forms, id));
    EXPECT_EQ(session.mode(), views::PaneMode::View);
    session.clear();
    EXPECT_EQ(session.cardId(), 0u);
    // Reports success so that a caller can store before leaving a card without first asking
    // whether one is held.
    EXPECT_TRUE(session.store(*records).stored);  // nothing held, nothing to store
}

// A card counts as empty when it has no name, values, notes, picture bytes or sound. Skipping it
// still reports stored as true, so isNew and the id tell whether a card was added.
TEST_F(OpenCardTest, EmptyNewCardIsNotWritten) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*fill)(OpenCard&);
        bool written;
    };
    const Case cases[] = {
        {"nothing", [](OpenCard&) {}, false},
        {"a value", [](OpenCard& c) { c.fields[2].value = "x"; }, true},
        {"notes", [](OpenCard& c) { c.notes = "x"; }, true},
        {"a name", [](OpenCard& c) { c.name = "x"; }, true},
        {"a picture", [](OpenCard& c) { c.picture = views::CardPictureItems{{1}, 1, "p.bmp", 1}; }, true},
        {"a sound", [](OpenCard& c) { c.sound = views::CardSoundItems{{1}, "s.wav", false}; }, true},
        {"a picture without bytes", [](OpenCard& c) { c.picture = views::CardPictureItems{{}, 1, "p.bmp", 1}; },
         false},
    };
    // Loaded once to get a card with the form's seven fields; each case starts from a copy of it.
    const auto model = load(writeFixtureCard());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, since earlier cases that were written have already raised
        // the number.
        const auto before = records->cardCount();
        OpenCard card = model;
        // An id of 0 marks the card as new. With the old id it would be stored over the fixture
        // card.
        card.id = 0;
        card.name.clear();
        card.notes.clear();
        for (auto& field : card.fields) field.value.clear();
        c.fill(card);
        const auto result = views::storeCard(*records, card);
        EXPECT_TRUE(result.stored);
        EXPECT_EQ(result.isNew, c.written);
        EXPECT_EQ(records->cardCount(), before + (c.written ? 1 : 0));
        // storeCard writes the id it was given back into the card, so a later store updates that
        // card instead of adding another. When nothing is written both stay 0.
        EXPECT_EQ(card.id, result.id);
        EXPECT_EQ(card.id != 0, c.written);
    }
}

// The rule for empty cards applies to new ones only. This card has an id, so emptying it must
// reach the wallet, or the old values would return on the next load.
TEST_F(OpenCardTest, StoredCardEmptiedOfEverythingIsStillWritten) {
    const auto id = writeFixtureCard();
    OpenCard card = load(id);
    card.name.clear();
    for (auto& field : card.fields) field.value.clear();
    const auto result = views::storeCard(*records, card);
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(result.id, id);
    EXPECT_EQ(records->readCardRecord(id)->payloadLength(), 0u);
    EXPECT_TRUE(storedPayload(id).empty());
}

// Counts changes to the files, which shows a skipped write even where the stored bytes would have
// been the same.
TEST_F(OpenCardTest, ACardStoredAsItStandsIsNotWrittenAgain) {
    const auto id = writeFixtureCard();
    OpenCard card = load(id);
    const int mutations = files.mutationCount();
    EXPECT_TRUE(views::storeCard(*records, card).stored);
    EXPECT_EQ(files.mutationCount(), mutations);
    card.fields[3].value = "bob";  // a change is written, and the one after it only once
    EXPECT_TRUE(views::storeCard(*records, card).stored);
    const int afterChange = files.mutationCount();
    // Checks only that the count grew, as one store may take more than one file change.
    EXPECT_GT(afterChange, mutations);
    EXPECT_TRUE(views::storeCard(*records, card).stored);
    // The comparison must be with what was last written, not with what was first loaded, or the
    // changed value would be written again here.
    EXPECT_EQ(files.mutationCount(), afterChange);
    EXPECT_EQ(load(id).fields[3].value, "bob");
}

TEST_F(OpenCardTest, WhatTheFormDoesNotNameSurvivesAStore) {
    // An item of no field, a picture the record does not place, and a damaged rest.
    store::PayloadBuffer items;
    items.addText(2001, "x");
    items.addText(9999, "from elsewhere");
    items.addText(452, "p.bmp");
    items.addNumber(451, 1);
    items.addBytes(450, std::vector<std::uint8_t>{1, 2, 3, 4});
    std::vector<std::uint8_t> bytes(items.data().begin(), items.data().end());
    const std::vector<std::uint8_t> tail = {0x90, 0x01, 0x00, 0x00, 0xFF, 0xFF};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const auto id = writeRaw(store::CardRecord{}, bytes);

    OpenCard card = load(id);
    EXPECT_FALSE(card.picture);
    EXPECT_EQ(card.fields[0].value, "x");
    card.fields[0].value = "changed";
    ASSERT_TRUE(views::storeCard(*records, card).stored);

    const auto stored = storedPayload(id);
    const forms::DecodedCard again = forms::decodeCard(fixtureForm(), stored);
    EXPECT_EQ(again.fields[0].value, "changed");
    EXPECT_EQ(forms::payloadText(stored, 9999), "from elsewhere");
    ASSERT_TRUE(again.picture);  // still there, still unplaced
    EXPECT_EQ(again.picture->bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(records->readCardRecord(id)->u16(offset::kPicturePlacement), 0u);
    EXPECT_EQ(again.damage, forms::PayloadDamage::ShortItem);
    EXPECT_EQ(again.unreadTail, tail);
}

// After a refusal the card in memory keeps its edits, so the user's input is not lost and the
// store can be tried again.
TEST_F(OpenCardTest, RefusedWriteKeepsTheCard) {
    OpenCard card = load(writeFixtureCard());
    card.category = 0;  // the wallet refuses a card without a category
    card.fields[0].value = "changed";
    const auto result = views::storeCard(*records, card);
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(card.fields[0].value, "changed");
}

TEST(CardTextLimits, ValuesAreCutAtCharacterBoundaries) {
    const std::string e = "\xC3\xA9";         // é, 2 bytes
    const std::string euro = "\xE2\x82\xAC";  // €, 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // 𝄞, 4 bytes
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string value;
        std::size_t keptBytes;
    };
    const Case cases[] = {
        {std::string(300, 'a'), 255},
        {std::string(256, 'a'), 255},
        {std::string(255, 'a'), 255},
        {std::string(254, 'a'), 254},
        {repeat(e, 300), 254},
        {"a" + repeat(euro, 299), 253},
        {repeat(euro, 300), 255},
        {"abc" + repeat(clef, 297), 255},
        {"ab" + repeat(clef, 298), 254},
    };
    for (const auto& c : cases) {
        const std::string cut = forms::cutValue(c.value);
        EXPECT_EQ(cut.size(), c.keptBytes);
        EXPECT_EQ(cut, c.value.substr(0, c.keptBytes));
        EXPECT_EQ(store::utf16ToUtf8(store::utf8ToUtf16(cut)), cut) << "a character was split";
    }
}

TEST(CardTextLimits, NamesAreCutAt63Units) {
    const std::string clef = "\xF0\x9D\x84\x9E";  // two UTF-16 units
    struct Case {
        std::string name;
        std::size_t keptUnits;
    };
    const Case cases[] = {
        {std::string(70, 'n'), 63},
        {std::string(64, 'n'), 63},
        {std::string(63, 'n'), 63},
        {std::string(62, 'n'), 62},
        {std::string(62, 'n') + clef, 62},  // the pair would end at unit 64
        {std::string(61, 'n') + clef + "x", 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store::utf8ToUtf16(views::cutName(c.name)).size(), c.keptUnits) << c.name;
    }
}

TEST_F(OpenCardTest, LongValuesAreCutOnLoadAndOnCommit) {
    std::string longValue;
    for (int i = 0; i < 300; ++i) longValue += "\xC3\xA9";
    // Written raw and not through storeCard, so the cut to 254 bytes seen below is made by
    // loading.
    const OpenCard loaded = load(writeRaw(store::CardRecord{}, payloadOf({{2001, longValue}})));
    EXPECT_EQ(loaded.fields[0].value.size(), 254u);

    OpenCard card = loaded;
    // Values are matched to fields by position, so the two given here go to fields 0 and 1.
    views::commitEditedTexts(card, std::string(80, 'n'), {"short", longValue});
    EXPECT_EQ(card.name.size(), 63u);
    EXPECT_EQ(card.fields[0].value, "short");
    EXPECT_EQ(card.fields[1].value, longValue.substr(0, 254));
    EXPECT_EQ(card.fields[2].value, "");  // rows missing from the commit become empty

    ASSERT_TRUE(views::storeCard(*records, card).stored);
    EXPECT_EQ(load(card.id).fields[1].value, longValue.substr(0, 254));
}

TEST(CardColumns, WidthRules) {
    // Stands in for a real font so that widths can be worked out by hand: a text of 8 bytes is 64
    // wide.
    const views::TextWidth eightPerByte = [](std::string_view text) { return static_cast<int>(text.size()) * 8; };
    const std::vector<CardRow> list = {
        {rows::kName, "A card name much longer than any label", ""},
        {3, "User", "alice"},
        {4, "Password", "*****"},
    };
    using views::ViewLayout;
    struct Case {
        ViewLayout layout;
        views::ColumnWidths widths;
    };
    const Case cases[] = {
        {ViewLayout::ValueOnly, {401, 0}},
        {ViewLayout::LabelAbove, {401, 0}},
        {ViewLayout::ValueThenLabel, {260, 141}},     // 65% of 401, fraction dropped
        {ViewLayout::LabelThenValue, {64 + 10, 327}},  // "Password", the name row left out
    };
    for (const auto& c : cases) {
        // In each case the two widths add up to the full 401, so the pixel lost by rounding the
        // first column down goes to the second.
        EXPECT_EQ(views::viewColumns(c.layout, list, 401, eightPerByte), c.widths) << int(c.layout);
    }

    const std::vector<CardRow> shortLabels = {{rows::kName, "N", ""}, {3, "Ab", "x"}};
    EXPECT_EQ(views::viewColumns(ViewLayout::LabelThenValue, shortLabels, 300, eightPerByte),
              (views::ColumnWidths{60, 240}));  // at least 50, plus 10

    // Here the name row does count, unlike in the view: its 38 bytes give 304, plus 5 is 309,
    // which leaves 191 for the values.
    EXPECT_EQ(views::editColumns(list, 500, eightPerByte), (views::ColumnWidths{38 * 8 + 5, 500 - 38 * 8 - 5}));
    // "Ab" is only 16 wide, so the least label width of 50 applies, plus the edit margin of 5
    // instead of the view's 10.
    EXPECT_EQ(views::editColumns(shortLabels, 300, eightPerByte), (views::ColumnWidths{55, 245}));
    // Needs no rows: 35% of 401 is 140.35, cut to 140, and the rest goes to the values.
    EXPECT_EQ(views::initialEditColumns(401), (views::ColumnWidths{140, 261}));
}

// A default card has plain labels, so the first check relies on boldLabels starting out false.
TEST(CardColumns, LabelFontFollowsBoldLabels) {
    OpenCard card;
    EXPECT_EQ(views::viewLabelFont(card), views::kPlainLabelFont);
    card.boldLabels = true;
    EXPECT_EQ(views::viewLabelFont(card), views::kBoldLabelFont);
}

}  // namespace
}  // namespace stashfolio::testing
