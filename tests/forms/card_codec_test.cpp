#include "forms/card_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "store/bytes.h"
#include "store/payload_buffer.h"

namespace stashfolio::forms {
namespace {

namespace ids = store::item_id;
using Bytes = std::vector<std::uint8_t>;

const Bytes kPicture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const Bytes kSound = {'R', 'I', 'F', 'F', 0x24, 0x00, 0x00, 0x00};

CardForm customForm() {
    CardForm form{1000, 0, "Locker", kCustomFormIcon, 1, {}};
    form.fields = {{2001, 0, "Number", FieldKind::Text, false},
                   {2002, 0, "Code", FieldKind::Text, true},
                   {2003, 0, "Site", FieldKind::WebAddress, false}};
    return form;
}

// A value for each field that tells the fields apart and leaves ASCII.
std::string valueFor(std::size_t index) { return "v\xC3\xA9" + std::to_string(index) + "\xE2\x82\xAC"; }

// The payload of a filled card as the program has always written it: items one by one through
// the payload buffer, fields in form order, then notes, picture and sound.
Bytes writtenByTheProgram(const CardForm& form) {
    store::PayloadBuffer buffer;
    for (std::size_t i = 0; i < form.fields.size(); ++i) buffer.addText(form.fields[i].id, valueFor(i));
    buffer.addLongText(ids::kNotes, "Notes\r\nline two");
    buffer.addText(ids::kPictureName, "beach.png");
    buffer.addNumber(ids::kPictureFormat, 4);
    buffer.addBytes(ids::kPictureBytes, kPicture);
    buffer.addText(ids::kSoundName, "chime.wav");
    buffer.addBytes(ids::kSoundBytes, kSound);
    return {buffer.data().begin(), buffer.data().end()};
}

std::vector<const CardForm*> everyForm(const CardForm& custom) {
    std::vector<const CardForm*> forms;
    for (std::size_t i = 0; i < builtInFormCount(); ++i) forms.push_back(builtInFormAt(i));
    forms.push_back(&custom);
    return forms;
}

Bytes encoded(const DecodedCard& card) {
    const EncodeResult result = encodeCard(card);
    EXPECT_TRUE(result.ok()) << "refused: " << static_cast<int>(result.problem);
    return result.payload;
}

Bytes itemOf(std::uint32_t id, const Bytes& data) {
    Bytes bytes(8);
    store::putU32(bytes.data(), id);
    store::putU32(bytes.data() + 4, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(CardCodec, EveryFormDecodesWhatTheProgramWroteAndWritesTheSameBytes) {
    const CardForm custom = customForm();
    for (const CardForm* form : everyForm(custom)) {
        SCOPED_TRACE(::testing::Message() << "form " << form->id);
        const Bytes stored = writtenByTheProgram(*form);
        const DecodedCard card = decodeCard(*form, stored);
        EXPECT_EQ(card.damage, PayloadDamage::None);
        ASSERT_EQ(card.fields.size(), form->fields.size());
        for (std::size_t i = 0; i < card.fields.size(); ++i) {
            EXPECT_EQ(card.fields[i].field, &form->fields[i]);
            EXPECT_EQ(card.fields[i].value, valueFor(i));
        }
        EXPECT_EQ(card.notes, "Notes\r\nline two");
        ASSERT_TRUE(card.picture);
        EXPECT_EQ(card.picture->bytes, kPicture);
        EXPECT_EQ(card.picture->formatCode, 4u);
        EXPECT_EQ(card.picture->fileName, "beach.png");
        ASSERT_TRUE(card.sound);
        EXPECT_EQ(card.sound->bytes, kSound);
        EXPECT_EQ(card.sound->fileName, "chime.wav");
        EXPECT_TRUE(card.keptItems.empty());
        EXPECT_EQ(encoded(card), stored);
    }
}

TEST(CardCodec, EditedCardsRoundTripWithEmptyFieldsLeftOut) {
    const CardForm custom = customForm();
    for (const CardForm* form : everyForm(custom)) {
        SCOPED_TRACE(::testing::Message() << "form " << form->id);
        DecodedCard card = decodeCard(*form, {});
        ASSERT_EQ(card.fields.size(), form->fields.size());
        for (std::size_t i = 0; i < card.fields.size(); i += 2) card.fields[i].value = valueFor(i);
        card.notes = "n";
        const Bytes payload = encoded(card);
        const DecodedCard again = decodeCard(*form, payload);
        for (std::size_t i = 0; i < again.fields.size(); ++i) {
            EXPECT_EQ(again.fields[i].value, i % 2 == 0 ? valueFor(i) : "");
        }
        EXPECT_EQ(again.notes, "n");
        EXPECT_FALSE(again.picture);
        EXPECT_FALSE(again.sound);
        EXPECT_EQ(encoded(again), payload);
    }
}

TEST(CardCodec, AnEmptyCardHasNoPayload) {
    const CardForm form = customForm();
    const DecodedCard card = decodeCard(form, {});
    EXPECT_EQ(card.damage, PayloadDamage::None);
    EXPECT_TRUE(encoded(card).empty());
}

TEST(CardCodec, ItemsTheFormDoesNotNameSurvive) {
    const CardForm form = customForm();
    const Bytes notesAgain = itemOf(ids::kNotes, {'x', 0, 0, 0});
    const Bytes unknown = itemOf(7777, {1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes pictureNameAlone = itemOf(ids::kPictureName, {'p', 0, 0, 0});
    // Two names of a sound without its bytes stay where they were.
    const Bytes soundNames = joined({itemOf(ids::kSoundName, {'a', 0, 0, 0}), itemOf(ids::kSoundName, {'b', 0, 0, 0})});
    const Bytes stored = joined({itemOf(2001, {'a', 0, 0, 0}), itemOf(ids::kNotes, {'n', 0, 0, 0}), notesAgain,
                                 unknown, pictureNameAlone, soundNames});
    const DecodedCard card = decodeCard(form, stored);
    EXPECT_EQ(card.fields[0].value, "a");
    EXPECT_EQ(card.notes, "n");
    EXPECT_FALSE(card.picture);  // a name without the picture's bytes is no picture
    EXPECT_FALSE(card.sound);
    ASSERT_EQ(card.keptItems.size(), 5u);
    EXPECT_EQ(card.keptItems[0].id, ids::kNotes);
    EXPECT_EQ(card.keptItems[1].id, 7777u);
    EXPECT_EQ(card.keptItems[2].id, ids::kPictureName);
    EXPECT_EQ(encoded(card), stored);  // already in the order the codec writes
}

TEST(CardCodec, MediaTheRecordDoesNotFlagIsKeptAsItems) {
    const CardForm form = customForm();
    const Bytes stored = writtenByTheProgram(form);
    for (const MediaFlags flags : {MediaFlags{false, true}, MediaFlags{true, false}, MediaFlags{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "picture " << flags.picture << ", sound " << flags.sound);
        const DecodedCard card = decodeCard(form, stored, flags);
        EXPECT_EQ(card.picture.has_value(), flags.picture);
        EXPECT_EQ(card.sound.has_value(), flags.sound);
        EXPECT_EQ(card.keptItems.size(), (flags.picture ? 0u : 3u) + (flags.sound ? 0u : 2u));
        // Nothing is lost: read with both flags, the written card is the one stored.
        const DecodedCard again = decodeCard(form, encoded(card));
        ASSERT_TRUE(again.picture);
        EXPECT_EQ(again.picture->bytes, kPicture);
        ASSERT_TRUE(again.sound);
        EXPECT_EQ(again.sound->fileName, "chime.wav");
    }
}

TEST(CardCodec, FieldsSharingAnIdTakeTheirItemsInTurn) {
    CardForm form = customForm();
    form.fields[2].id = 2001;
    const DecodedCard card = decodeCard(form, joined({itemOf(2001, {'a', 0, 0, 0}), itemOf(2001, {'b', 0, 0, 0})}));
    EXPECT_EQ(card.fields[0].value, "a");
    EXPECT_EQ(card.fields[2].value, "b");
    EXPECT_EQ(decodeCard(form, encoded(card)).fields[2].value, "b");
}

TEST(CardCodec, AFormLongerThanACardHoldsGivesItsFirstFields) {
    CardForm form{1000, 0, "Long", kCustomFormIcon, 0, {}};
    for (std::uint32_t i = 0; i <= kMaxFields; ++i) form.fields.push_back({3000 + i, 0, "f", FieldKind::Text, false});
    EXPECT_EQ(decodeCard(form, {}).fields.size(), kMaxFields);
}

TEST(CardCodec, LimitsHoldAtTheirBoundaryAndRefuseOneOver) {
    const CardForm form = customForm();
    std::string twoByteChars;
    for (int i = 0; i < 127; ++i) twoByteChars += "\xC3\xA9";
    const std::string at255 = twoByteChars + "a";
    // The units of a name; a surrogate pair is two.
    const std::string name1023 = std::string(1021, 'n') + "\xF0\x9F\x98\x80";
    const std::string name1024 = name1023 + "n";
    const CardForm tooMany = [] {
        CardForm f{1001, 0, "Many", kCustomFormIcon, 0, {}};
        for (std::uint32_t i = 0; i <= kMaxFields; ++i) f.fields.push_back({3000 + i, 0, "f", FieldKind::Text, false});
        return f;
    }();
    struct Case {
        const char* what;
        std::function<void(DecodedCard&)> change;
        EncodeProblem problem;
    };
    const Case cases[] = {
        {"value of 255 bytes", [&](DecodedCard& c) { c.fields[1].value = std::string(kMaxValueBytes, 'v'); },
         EncodeProblem::None},
        {"value of 256 bytes", [&](DecodedCard& c) { c.fields[1].value = std::string(kMaxValueBytes + 1, 'v'); },
         EncodeProblem::ValueTooLong},
        {"255 bytes of two-byte characters", [&](DecodedCard& c) { c.fields[1].value = at255; }, EncodeProblem::None},
        {"256 bytes of two-byte characters", [&](DecodedCard& c) { c.fields[1].value = at255 + "b"; },
         EncodeProblem::ValueTooLong},
        {"50 fields",
         [&](DecodedCard& c) {
             const DecodedField first = c.fields[0];
             c.fields.resize(kMaxFields, first);
         },
         EncodeProblem::None},
        {"51 fields",
         [&](DecodedCard& c) {
             c = decodeCard(tooMany, {});
             c.fields.push_back({&tooMany.fields.back(), "x"});
         },
         EncodeProblem::TooManyFields},
        {"a field without its form field", [&](DecodedCard& c) { c.fields[2].field = nullptr; },
         EncodeProblem::NoFormField},
        {"picture name of 1023 units", [&](DecodedCard& c) { c.picture = PictureData{kPicture, 1, name1023}; },
         EncodeProblem::None},
        {"picture name of 1024 units", [&](DecodedCard& c) { c.picture = PictureData{kPicture, 1, name1024}; },
         EncodeProblem::FileNameTooLong},
        {"sound name of 1023 units", [&](DecodedCard& c) { c.sound = SoundData{kSound, name1023}; },
         EncodeProblem::None},
        {"sound name of 1024 units", [&](DecodedCard& c) { c.sound = SoundData{kSound, name1024}; },
         EncodeProblem::FileNameTooLong},
        {"long name of a sound without bytes", [&](DecodedCard& c) { c.sound = SoundData{{}, name1024}; },
         EncodeProblem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedCard card = decodeCard(form, {});
        c.change(card);
        const EncodeResult result = encodeCard(card);
        EXPECT_EQ(result.problem, c.problem);
        if (c.problem == EncodeProblem::ValueTooLong || c.problem == EncodeProblem::NoFormField) {
            EXPECT_EQ(result.fieldIndex, c.problem == EncodeProblem::ValueTooLong ? 1u : 2u);
        }
        if (!result.ok()) {
            EXPECT_TRUE(result.payload.empty());
            continue;
        }
        // What is accepted comes back whole.
        const DecodedCard again = decodeCard(*card.form, result.payload);
        for (std::size_t i = 0; i < std::min(again.fields.size(), card.fields.size()); ++i) {
            if (card.fields[i].field == &card.form->fields[i]) {
                EXPECT_EQ(again.fields[i].value, card.fields[i].value);
            }
        }
        if (card.picture) {
            EXPECT_EQ(again.picture->fileName, card.picture->fileName);
        }
        if (card.sound && !card.sound->bytes.empty()) {
            EXPECT_EQ(again.sound->fileName, card.sound->fileName);
        }
    }
}

TEST(CardCodec, DamagedPayloadsAtEveryLengthDecodeWhatIsWholeAndKeepTheRest) {
    const CardForm form = customForm();
    const Bytes whole = writtenByTheProgram(form);
    // Where each item starts, and the payload's end.
    std::vector<std::size_t> starts;
    walkPayloadItems(whole, [&](const PayloadItem& it) {
        starts.push_back(static_cast<std::size_t>(it.data.data() - whole.data()) - 8);
    });
    ASSERT_EQ(starts.size(), 9u);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << "cut to " << length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const DecodedCard card = decodeCard(form, cut);
        std::size_t wholeItems = 0;
        while (wholeItems + 1 < starts.size() && starts[wholeItems + 1] <= length) ++wholeItems;
        const std::size_t lastStart = starts[wholeItems];
        if (length == lastStart) {
            EXPECT_EQ(card.damage, PayloadDamage::None);
        } else {
            EXPECT_EQ(card.damage, length - lastStart < 8 ? PayloadDamage::ShortItem : PayloadDamage::LengthPastEnd);
        }
        EXPECT_EQ(card.unreadTail.size(), length - lastStart);
        for (std::size_t i = 0; i < form.fields.size(); ++i) {
            EXPECT_EQ(card.fields[i].value, i < wholeItems ? valueFor(i) : "");
        }
        // Written back, the bytes are what they were: the whole items and the unread rest.
        EXPECT_EQ(encoded(card), cut);
    }
}

TEST(CardCodec, HostileLengthsNeverReadOutsideThePayload) {
    const CardForm form = customForm();
    const struct {
        std::uint32_t length;
        PayloadDamage damage;
    } cases[] = {{0xFFFFFFFFu, PayloadDamage::LengthPastEnd}, {0xFFFFFFF8u, PayloadDamage::LengthPastEnd},
                 {5, PayloadDamage::LengthPastEnd}, {4, PayloadDamage::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes bytes = itemOf(2001, {'a', 0, 0, 0});
        store::putU32(bytes.data() + 4, c.length);
        const DecodedCard card = decodeCard(form, bytes);
        EXPECT_EQ(card.damage, c.damage);
        EXPECT_EQ(card.fields[0].value, c.damage == PayloadDamage::None ? "a" : "");
        EXPECT_EQ(encoded(card), bytes);
    }
}

TEST(CardCodec, EmptyAndUnpaddedItemsAreKeptAsTheyCame) {
    const CardForm form = customForm();
    // Padded, the odd byte of the second would become a text that field 2002 takes.
    const Bytes stored = joined({itemOf(2001, {}), itemOf(2002, {'b'}), itemOf(7000, {1, 2, 3})});
    const DecodedCard card = decodeCard(form, stored);
    EXPECT_EQ(card.fields[0].value, "");
    EXPECT_EQ(card.fields[1].value, "");
    ASSERT_EQ(card.keptItems.size(), 3u);
    EXPECT_EQ(card.keptItems[2].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(encoded(card), stored);
}

TEST(CardCodec, ATextItemWithNoTextTakesNoPlace) {
    const CardForm form = customForm();
    const Bytes blank = {0, 0, 'x', 0};  // a terminator first: no text, whatever follows
    const Bytes stored = joined({itemOf(2001, blank), itemOf(2001, {'b', 0, 0, 0}), itemOf(ids::kNotes, blank),
                                 itemOf(ids::kNotes, {'n', 0, 0, 0})});
    const DecodedCard card = decodeCard(form, stored);
    EXPECT_EQ(card.fields[0].value, "b");
    EXPECT_EQ(card.notes, "n");
    EXPECT_EQ(card.keptItems.size(), 2u);
    // Read again, the card is the same: the blank items stay behind the ones that count.
    const Bytes written = encoded(card);
    const DecodedCard again = decodeCard(form, written);
    EXPECT_EQ(again.fields[0].value, "b");
    EXPECT_EQ(again.notes, "n");
    EXPECT_EQ(encoded(again), written);
}

TEST(CardCodec, PayloadTextFindsTheFirstItemWithItsId) {
    const Bytes stored = joined({itemOf(2001, {'a', 0, 'b', 0}), itemOf(2001, {'c', 0, 0, 0}), itemOf(2002, {})});
    EXPECT_EQ(payloadText(stored, 2001), "ab");  // no terminator: the data's end ends the text
    EXPECT_EQ(payloadText(stored, 2002), "");
    EXPECT_EQ(payloadText(stored, 400), "");
    EXPECT_EQ(cutValue(std::string(300, 'x')).size(), kMaxValueBytes);
    EXPECT_EQ(cutValue(std::string(254, 'x') + "\xC3\xA9"), std::string(254, 'x'));
}

}  // namespace
}  // namespace stashfolio::forms
