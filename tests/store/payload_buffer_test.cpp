/*
 * Checks the payload format of a card and the buffer that writes and reads it. A payload is a run
 * of items, each an id, a length and data padded to four bytes, and lookups walk it from the start
 * by the lengths. The buffer works in three ways: growing its own memory, filling a caller's fixed
 * block, or reading a caller's bytes. The tests go from single items through damaged payloads and
 * growth to a whole card saved into a block sized beforehand, which has to be large enough since a
 * fixed block does not grow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "store/bytes.h"
#include "store/payload_buffer.h"
#include "store/text.h"

namespace stashfolio::store {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A span has no comparison of its own, so the bytes are copied into a vector that can be compared
// and printed.
Bytes toBytes(std::span<const std::uint8_t> span) { return {span.begin(), span.end()}; }

Bytes u32le(std::uint32_t v) {
    Bytes out(4);
    putU32(out.data(), v);
    return out;
}

// An item as it lies in a payload: id, length, data as given (no padding added).
Bytes rawItem(std::uint32_t id, std::uint32_t length, const Bytes& data = {}) {
    // The length is written as given and not checked against the data, which lets tests build
    // items whose length lies. Callers that want a valid item must include the padding in both.
    Bytes out = u32le(id);
    const Bytes len = u32le(length);
    out.insert(out.end(), len.begin(), len.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The ids of the items in a payload, in order, walked by their length fields.
std::vector<std::uint32_t> itemIds(std::span<const std::uint8_t> payload) {
    std::vector<std::uint32_t> ids;
    // An item takes 8 bytes of header plus its length, so an item of length 8 at offset 0 is
    // followed by one at 16. The walk stops when fewer than 8 bytes are left, and it expects
    // lengths that are already padded.
    for (std::size_t at = 0; at + 8 <= payload.size(); at += 8 + getU32(payload.data() + at + 4)) {
        ids.push_back(getU32(payload.data() + at));
    }
    return ids;
}

TEST(PayloadItemTest, ItemsAreFramedAndPaddedToFourBytes) {
    struct Case {
        const char* what;
        // The add is kept as a function so that the same call can run on a growing buffer and on a
        // fixed block, which must give the same bytes.
        std::function<bool(PayloadBuffer&)> add;
        Bytes expected;
    };
    const Case cases[] = {
        {"two-character text: 6 bytes with terminator, 2 of padding",
         [](PayloadBuffer& b) { return b.addText(501, "ab"); },
         rawItem(501, 8, {'a', 0, 'b', 0, 0, 0, 0, 0})},
        {"one-character text needs no padding",
         [](PayloadBuffer& b) { return b.addText(501, "Z"); },
         rawItem(501, 4, {'Z', 0, 0, 0})},
        {"a character outside the BMP is a little-endian surrogate pair",
         [](PayloadBuffer& b) { return b.addText(502, "\xF0\x9F\x94\x91"); },
         rawItem(502, 8, {0x3D, 0xD8, 0x11, 0xDD, 0, 0, 0, 0})},
        {"notes take the same framing",
         [](PayloadBuffer& b) { return b.addLongText(item_id::kNotes, "\xC3\xA9t\xC3\xA9"); },
         rawItem(400, 8, {0xE9, 0, 't', 0, 0xE9, 0, 0, 0})},
        {"a number is 4 little-endian bytes",
         [](PayloadBuffer& b) { return b.addNumber(item_id::kPictureFormat, 0x00020001); },
         rawItem(451, 4, {0x01, 0x00, 0x02, 0x00})},
        {"a 3-byte picture gets one zero byte of padding",
         [](PayloadBuffer& b) { return b.addBytes(item_id::kPictureBytes, Bytes{7, 8, 9}); },
         rawItem(450, 4, {7, 8, 9, 0})},
        {"5 bytes get three",
         [](PayloadBuffer& b) { return b.addBytes(460, Bytes{1, 2, 3, 4, 5}); },
         rawItem(460, 8, {1, 2, 3, 4, 5, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        PayloadBuffer growable;
        ASSERT_TRUE(c.add(growable)) << c.what;
        EXPECT_EQ(toBytes(growable.data()), c.expected) << c.what;

        // A fixed block gets the same bytes, and nothing past them.
        Bytes block(64, 0xEE);
        PayloadBuffer fixed;
        fixed.attachForWriting(block.data(), block.size());
        ASSERT_TRUE(c.add(fixed)) << c.what;
        EXPECT_EQ(toBytes(fixed.data()), c.expected) << c.what;
        EXPECT_EQ(block[c.expected.size()], 0xEE) << c.what;
    }
}

TEST(PayloadItemTest, EmptyValuesAddNothing) {
    PayloadBuffer buffer;
    // An empty value counts as success although nothing is written. A reader therefore sees no
    // difference between a value left empty and one that was not added.
    EXPECT_TRUE(buffer.addText(501, ""));
    EXPECT_TRUE(buffer.addLongText(item_id::kNotes, ""));
    EXPECT_TRUE(buffer.addBytes(item_id::kPictureBytes, {}));
    EXPECT_EQ(buffer.length(), 0u);

    // Also when a fixed block has no room at all.
    PayloadBuffer fixed;
    fixed.attachForWriting(nullptr, 0);
    EXPECT_TRUE(fixed.addText(501, ""));
    EXPECT_TRUE(fixed.addBytes(item_id::kSoundBytes, {}));
    EXPECT_EQ(fixed.length(), 0u);
}

TEST(PayloadItemTest, FieldValueOf255CharactersIs8Plus512Bytes) {
    // With the terminator, 255 characters take 256 units or 512 bytes. 254 characters take 510
    // bytes and two of padding, so both lengths end up the same size.
    for (std::size_t chars : {255u, 254u}) {
        const std::string value(chars, 'v');
        PayloadBuffer buffer;
        ASSERT_TRUE(buffer.addText(520, value));
        EXPECT_EQ(buffer.length(), 8u + 512u) << chars;
        // The size that find() gives includes terminator and padding, so the text length has to
        // come from getText().
        EXPECT_EQ(buffer.find(520)->size(), 512u) << chars;
        EXPECT_EQ(buffer.getText(520), value);
    }
}

TEST(PayloadItemTest, ShortTextsKeepAtMost1023UnitsWithoutSplittingAPair) {
    PayloadBuffer buffer;
    ASSERT_TRUE(buffer.addText(501, std::string(2000, 'x')));
    // 1023 units and the terminator are 2048 bytes, a multiple of four, so there is no padding to
    // count.
    EXPECT_EQ(buffer.find(501)->size(), 2u * 1023 + 2);
    EXPECT_EQ(buffer.getTextCopy(501), std::string(1023, 'x'));

    // The pair would take units 1023 and 1024: it is left out whole.
    ASSERT_TRUE(buffer.addText(502, std::string(1022, 'y') + "\xF0\x9F\x94\x91"));
    EXPECT_EQ(buffer.getTextCopy(502), std::string(1022, 'y'));

    // Long texts are not held to the 1023 units of short ones, which is why notes go through their
    // own method.
    ASSERT_TRUE(buffer.addLongText(item_id::kNotes, std::string(5000, 'n')));
    EXPECT_EQ(buffer.getTextCopy(item_id::kNotes)->size(), 5000u);
}

TEST(PayloadReadTest, MissingItemsReadAsEmpty) {
    PayloadBuffer empty;
    PayloadBuffer other;
    ASSERT_TRUE(other.addText(501, "only a field"));
    for (PayloadBuffer* buffer : {&empty, &other}) {
        EXPECT_FALSE(buffer->find(item_id::kPictureFormat));
        // A missing number reads as 0, just like a stored 0. Code that must tell them apart has to
        // ask find().
        EXPECT_EQ(buffer->getNumber(item_id::kPictureFormat), 0u);
        EXPECT_EQ(buffer->getText(item_id::kNotes), "");
        EXPECT_FALSE(buffer->getTextCopy(item_id::kNotes));
    }
}

TEST(PayloadReadTest, TextsReadBackToTheirTerminatorOrTheEndOfTheData) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::string> expected;
    };
    // Offsets count in whole 16-bit units, so a text ends at a zero unit and not at a single zero
    // byte. The unpaired surrogate becomes U+FFFD, which is three bytes in UTF-8, and the text
    // goes on after it.
    const Case cases[] = {
        {"stops at the terminator", {'h', 0, 'i', 0, 0, 0, 'x', 0}, "hi"},
        {"no terminator: the whole data", {'a', 0, 'b', 0, 'c', 0, 'd', 0}, "abcd"},
        {"an odd last byte is ignored", {'a', 0, 'b'}, "a"},
        {"a terminator first is an empty text", {0, 0, 'x', 0}, std::nullopt},
        {"an unpaired surrogate", {0x00, 0xD8, 'z', 0}, "\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases) {
        // The length is the real size of the data, unpadded, so the three-byte case gives the
        // reader half a unit at its end.
        const Bytes payload = rawItem(501, static_cast<std::uint32_t>(c.data.size()), c.data);
        PayloadBuffer buffer;
        buffer.attachForReading(payload.data(), payload.size());
        // The two readers differ on an empty text: getTextCopy() gives no value, getText() an
        // empty string.
        EXPECT_EQ(buffer.getTextCopy(501), c.expected) << c.what;
        EXPECT_EQ(buffer.getText(501), c.expected.value_or("")) << c.what;
    }
}

TEST(PayloadReadTest, GetTextCutsAt2047BytesOnACharacterBoundary) {
    std::string euros;
    for (int i = 0; i < 1500; ++i) euros += "\xE2\x82\xAC";  // 3 bytes, 1 unit each
    PayloadBuffer buffer;
    ASSERT_TRUE(buffer.addLongText(item_id::kNotes, euros));

    const std::string cut = buffer.getText(item_id::kNotes);
    // 2047 / 3 leaves room for 682 whole characters or 2046 bytes. The one byte still free cannot
    // hold a part of the next character. getTextCopy() below has no such limit.
    EXPECT_EQ(cut.size(), 682u * 3);
    EXPECT_EQ(cut, euros.substr(0, cut.size()));
    EXPECT_EQ(buffer.getTextCopy(item_id::kNotes), euros);
}

TEST(PayloadReadTest, GetNumberNeedsFourBytes) {
    const Bytes payload = concat({rawItem(451, 4, {0x78, 0x56, 0x34, 0x12}),
                                  rawItem(452, 2, {0xFF, 0xFF})});
    PayloadBuffer buffer;
    buffer.attachForReading(payload.data(), payload.size());
    EXPECT_EQ(buffer.getNumber(451), 0x12345678u);
    // The item holds two bytes and is the last in the payload, so reading four would run past the
    // end. It counts as no number at all and not as 0xFFFF.
    EXPECT_EQ(buffer.getNumber(452), 0u);
}

TEST(PayloadFindTest, HostilePayloadsNeverReadPastTheBytesInUse) {
    constexpr std::uint32_t kWanted = 450;
    struct Case {
        const char* what;
        Bytes payload;
        std::optional<std::pair<std::size_t, std::size_t>> found;  // data offset, length
    };
    // The wrapping case: an item at offset 0 with length 0xFFFFFFF8 ends at 8 + 0xFFFFFFF8 = 2^32,
    // which is 0 in 32 bits, so a careless walk would stay at offset 0 forever. In the middle
    // case, length 2 leads to offset 10, where the bytes read as a header give another id and a
    // length of 0x40000, far past the end. An item of length 0 is not found under its own id, but
    // the walk steps over it to the next.
    const Case cases[] = {
        {"empty payload", {}, std::nullopt},
        {"shorter than an item header", Bytes(7, 0), std::nullopt},
        {"header only, length 0", rawItem(kWanted, 0), std::nullopt},
        {"truncated data", rawItem(kWanted, 8, {1, 2, 3, 4}), std::nullopt},
        {"length one past the end", rawItem(kWanted, 5, {1, 2, 3, 4}), std::nullopt},
        {"length near 2^32", rawItem(kWanted, 0xFFFFFFFC, {1, 2, 3, 4}), std::nullopt},
        {"huge length of an earlier item (wraps to its own offset in 32 bits)",
         concat({rawItem(7, 0xFFFFFFF8, {1, 2, 3, 4}), rawItem(kWanted, 4, {5, 6, 7, 8})}),
         std::nullopt},
        {"earlier item's length lands in the middle of the payload",
         concat({rawItem(7, 2, {1, 2, 3, 4}), rawItem(kWanted, 4, {5, 6, 7, 8})}),
         std::nullopt},
        {"the next header would end exactly at the end",
         concat({rawItem(7, 4, {1, 2, 3, 4}), rawItem(kWanted, 0)}), std::nullopt},
        {"an id inside another item's data is not an item",
         rawItem(7, 8, concat({u32le(kWanted), u32le(0)})), std::nullopt},
        {"after a length-0 item of another id",
         concat({rawItem(7, 0), rawItem(kWanted, 4, {5, 6, 7, 8})}), std::pair{16, 4}},
        {"the last item, filling the payload exactly",
         concat({rawItem(7, 4, {1, 2, 3, 4}), rawItem(kWanted, 8, Bytes(8, 9))}),
         std::pair{20, 8}},
        {"the first of two items with the id",
         concat({rawItem(kWanted, 4, Bytes(4, 1)), rawItem(kWanted, 8, Bytes(8, 2))}),
         std::pair{8, 4}},
    };
    for (const auto& c : cases) {
        // An exactly sized heap copy, so that a sanitizer sees any read past its end.
        const auto copy = std::make_unique<std::uint8_t[]>(c.payload.size());
        std::copy(c.payload.begin(), c.payload.end(), copy.get());
        PayloadBuffer buffer;
        buffer.attachForReading(copy.get(), c.payload.size());

        const auto found = buffer.find(kWanted);
        // This must end the test on a mismatch, since the lines below use both values.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.what;
        if (found) {
            // Comparing addresses shows that find() gives a view into the attached bytes and no
            // copy, so the result is good only as long as those bytes are.
            EXPECT_EQ(found->data(), copy.get() + c.found->first) << c.what;
            EXPECT_EQ(found->size(), c.found->second) << c.what;
        }
        // The readers built on find stay inside too.
        buffer.getNumber(kWanted);
        buffer.getText(kWanted);
    }
}

TEST(PayloadFixedTest, AnItemThatDoesNotFitIsRefusedAndLeavesTheBlockAlone) {
    Bytes block(40, 0xEE);
    PayloadBuffer buffer;
    buffer.attachForWriting(block.data(), block.size());

    ASSERT_TRUE(buffer.addBytes(450, Bytes(20, 1)));  // 28 bytes
    // The whole block is kept for comparison, so that a refused add that had already written its
    // header would be noticed even though the length stayed the same.
    const Bytes before = block;
    EXPECT_FALSE(buffer.addText(501, "abc"));  // 8 + 8: one byte too many
    EXPECT_EQ(buffer.length(), 28u);
    EXPECT_EQ(block, before);

    // The save goes on: a smaller item still fits, exactly up to the capacity.
    EXPECT_TRUE(buffer.addNumber(451, 3));
    EXPECT_EQ(buffer.length(), 40u);
    EXPECT_FALSE(buffer.addText(502, "a"));
    EXPECT_EQ(itemIds(buffer.data()), (std::vector<std::uint32_t>{450, 451}));
}

TEST(PayloadFixedTest, AReadingBufferRefusesEveryAdd) {
    const Bytes payload = rawItem(501, 4, {'a', 0, 0, 0});
    Bytes block = payload;
    // The block is far larger than the payload, so the adds below are refused because the buffer
    // is for reading and not for want of room.
    block.resize(256, 0xEE);
    PayloadBuffer buffer;
    buffer.attachForReading(block.data(), payload.size());

    EXPECT_FALSE(buffer.addText(502, "b"));
    EXPECT_FALSE(buffer.addLongText(400, "notes"));
    EXPECT_FALSE(buffer.addNumber(451, 1));
    EXPECT_FALSE(buffer.addBytes(450, Bytes{1}));
    EXPECT_EQ(buffer.length(), payload.size());
    EXPECT_EQ(buffer.getText(501), "a");
    EXPECT_EQ(block[payload.size()], 0xEE);
}

TEST(PayloadGrowthTest, GrowsBy20480OrByWhatIsMissing) {
    PayloadBuffer buffer;
    // No memory is taken before the first add, and that add takes a full step although the item
    // needs just 12 bytes.
    EXPECT_EQ(buffer.capacity(), 0u);
    ASSERT_TRUE(buffer.addNumber(1, 1));
    EXPECT_EQ(buffer.capacity(), 20480u);

    // 1000-byte items until the first block is full; the next one grows it by 20480.
    std::uint32_t id = 2;
    // The fill value follows the id, so items that changed places or were overwritten in a move
    // are told apart.
    auto fill = [](std::uint32_t n) { return Bytes(1000, static_cast<std::uint8_t>(n)); };
    // The first item takes 12 bytes and each of these 1008, so 20 of them fit and the length
    // reaches 20172. The loop leaves id at the first one that does not fit.
    for (; buffer.length() + 1008 <= 20480; ++id) ASSERT_TRUE(buffer.addBytes(id, fill(id)));
    EXPECT_EQ(buffer.capacity(), 20480u);
    // 308 bytes are free and 1008 are needed. The 700 missing are less than a step, so a whole
    // step is added.
    ASSERT_TRUE(buffer.addBytes(id, fill(id)));
    EXPECT_EQ(buffer.capacity(), 40960u);

    // Missing more than 20480: grows by exactly what is missing.
    const std::size_t used = buffer.length();
    // The length is now 21180, which leaves 19780 bytes free of the 50008 needed. The 30228
    // missing are more than a step, so the capacity becomes 71188 and the buffer is exactly full.
    ASSERT_TRUE(buffer.addBytes(9999, Bytes(50000, 0xAB)));
    EXPECT_EQ(buffer.capacity(), used + 8 + 50000);
    EXPECT_EQ(buffer.length(), buffer.capacity());

    // Everything written before the moves is still there.
    EXPECT_EQ(buffer.getNumber(1), 1u);
    // The bound includes id itself, the item whose add caused the second step of growth.
    for (std::uint32_t earlier = 2; earlier <= id; ++earlier) {
        ASSERT_TRUE(buffer.find(earlier)) << earlier;
        EXPECT_EQ(toBytes(*buffer.find(earlier)), fill(earlier));
    }
    EXPECT_EQ(toBytes(*buffer.find(9999)), Bytes(50000, 0xAB));
}

TEST(PayloadGrowthTest, AFirstItemLargerThanTheFirstBlock) {
    PayloadBuffer buffer;
    // The item takes 30008 bytes with its header. What is missing is counted from a first step of
    // 20480, so a second step covers it.
    ASSERT_TRUE(buffer.addBytes(450, Bytes(30000, 5)));  // missing 9528 < 20480
    EXPECT_EQ(buffer.capacity(), 40960u);
    PayloadBuffer big;
    // 60008 less the first step of 20480 leaves 39528 missing, which is added exactly.
    ASSERT_TRUE(big.addBytes(450, Bytes(60000, 5)));  // missing more than a step
    EXPECT_EQ(big.capacity(), 60008u);
}

TEST(PayloadGrowthTest, ReleaseAndMove) {
    PayloadBuffer buffer;
    ASSERT_TRUE(buffer.addText(501, "kept"));
    PayloadBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.getText(501), "kept");
    EXPECT_EQ(buffer.length(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
    // A buffer that was moved from can be filled again and shares nothing with the one that took
    // its contents.
    EXPECT_TRUE(buffer.addText(502, "new"));
    EXPECT_EQ(buffer.getText(502), "new");

    moved.release();
    EXPECT_EQ(moved.length(), 0u);
    EXPECT_EQ(moved.capacity(), 0u);
    EXPECT_FALSE(moved.find(501));

    // In fixed mode the caller's block is left as it is.
    Bytes block(32, 0);
    PayloadBuffer fixed;
    fixed.attachForWriting(block.data(), block.size());
    ASSERT_TRUE(fixed.addNumber(451, 9));
    const Bytes written = block;
    // Release drops the buffer's hold on the block, so its length is 0 afterwards, while the
    // caller keeps the block and what was written to it.
    fixed.release();
    EXPECT_EQ(fixed.length(), 0u);
    EXPECT_EQ(block, written);
}

// What a card save puts together, in the order it adds the values.
struct CardValues {
    std::vector<std::pair<std::uint32_t, std::string>> fields;  // in form order
    std::string notes;
    std::string pictureName;
    std::uint32_t pictureFormat = 0;
    Bytes picture;
    std::string soundName;
    Bytes sound;
};

// Sizes the block by the save rule, attaches it and adds every value; the returned block is
// cut to the payload length. Reports through ok whether every add succeeded.
Bytes saveCard(const CardValues& card, bool& ok) {
    // The size rule counts notes in UTF-16 units, the form in which they are stored. The byte
    // count of the UTF-8 text would differ for anything outside ASCII.
    const std::size_t notesUnits = utf8ToUtf16(card.notes).size();
    Bytes block(payloadSizeForSave(card.fields.size(), notesUnits, card.picture.size(),
                                   card.sound.size()));
    PayloadBuffer buffer;
    // A fixed block is used so that a size that is too small shows up as a refused add. A growing
    // buffer would hide it.
    buffer.attachForWriting(block.data(), block.size());
    ok = true;
    // The &= evaluates its right side even when ok is already false, so a value that does not fit
    // does not keep the later ones from being added.
    for (const auto& [id, value] : card.fields) ok &= buffer.addText(id, value);
    if (!card.notes.empty()) ok &= buffer.addLongText(item_id::kNotes, card.notes);
    // Name and format go in only together with picture bytes. A card that has a name but no
    // picture stores neither, and the same holds for the sound below.
    if (!card.picture.empty()) {
        ok &= buffer.addText(item_id::kPictureName, card.pictureName);
        ok &= buffer.addNumber(item_id::kPictureFormat, card.pictureFormat);
        ok &= buffer.addBytes(item_id::kPictureBytes, card.picture);
    }
    if (!card.sound.empty()) {
        ok &= buffer.addText(item_id::kSoundName, card.soundName);
        ok &= buffer.addBytes(item_id::kSoundBytes, card.sound);
    }
    // The length is what was really used, which is less than the size reserved. Without the cut
    // the zero bytes after the last item would count as payload.
    block.resize(buffer.length());
    return block;
}

TEST(PayloadCardTest, ASavedCardHasItsItemsInOrderAndReadsBack) {
    CardValues card;
    // Field 502 is empty, so it adds no item and its id is absent from the order checked below,
    // yet it reads back as an empty text.
    card.fields = {{501, "Jane Roe"}, {502, ""}, {503, "s3cr\xC3\xA9t"}, {505, "555-0100"}};
    card.notes = "first line\r\nsecond line";
    card.pictureName = "beach.jpg";
    card.pictureFormat = 2;
    card.picture = {0xFF, 0xD8, 0xFF};
    card.soundName = "chime.wav";
    card.sound = {'R', 'I', 'F', 'F', 1, 2};

    bool ok = false;
    const Bytes payload = saveCard(card, ok);
    ASSERT_TRUE(ok);
    // Fields come first in form order, then the notes, then the picture as name, format and bytes,
    // then the sound as name and bytes. Ids are therefore not ascending, and a reader must not
    // count on that.
    EXPECT_EQ(itemIds(payload),
              (std::vector<std::uint32_t>{501, 503, 505, 400, 452, 451, 450, 461, 460}));

    PayloadBuffer read;
    read.attachForReading(payload.data(), payload.size());
    EXPECT_EQ(read.getText(501), "Jane Roe");
    EXPECT_EQ(read.getText(502), "");
    EXPECT_EQ(read.getText(503), "s3cr\xC3\xA9t");
    EXPECT_EQ(read.getTextCopy(item_id::kNotes), card.notes);
    EXPECT_EQ(read.getText(item_id::kPictureName), "beach.jpg");
    EXPECT_EQ(read.getNumber(item_id::kPictureFormat), 2u);
    // The stored length covers the padding, so a picture of 3 bytes reads back as 4. The true size
    // is not kept in the payload.
    EXPECT_EQ(toBytes(*read.find(item_id::kPictureBytes)), (Bytes{0xFF, 0xD8, 0xFF, 0}));
    EXPECT_EQ(read.getText(item_id::kSoundName), "chime.wav");
    EXPECT_EQ(toBytes(*read.find(item_id::kSoundBytes)), (Bytes{'R', 'I', 'F', 'F', 1, 2, 0, 0}));
}

TEST(PayloadCardTest, ACardWithNothingFilledHasNoPayload) {
    CardValues card;
    card.fields = {{501, ""}, {502, ""}};
    bool ok = false;
    // The block reserved for two fields is 9 + 2 * 523 = 1055 bytes, and all of it is cut off
    // because neither field added anything.
    EXPECT_TRUE(saveCard(card, ok).empty());
    EXPECT_TRUE(ok);
}

TEST(PayloadSizeTest, SizeRule) {
    struct Case {
        std::size_t fields, notes, picture, sound, expected;
    };
    // The cases show the parts of the sum: 9 bytes in any case, 523 for each field, 2 * units + 10
    // for notes, size + 532 for a picture and size + 528 for a sound. Parts that are empty add
    // nothing. For the last case that is 9 + 1046 + 20 + 535 + 532.
    const Case cases[] = {
        {0, 0, 0, 0, 9},
        {1, 0, 0, 0, 532},
        {50, 0, 0, 0, 26159},
        {0, 1, 0, 0, 21},
        {3, 100, 0, 0, 1569 + 9 + 210},
        {0, 0, 3, 0, 9 + 535},
        {0, 0, 0, 4, 9 + 532},
        {2, 5, 3, 4, 1046 + 9 + 20 + 535 + 532},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(payloadSizeForSave(c.fields, c.notes, c.picture, c.sound), c.expected)
            << c.fields << " " << c.notes << " " << c.picture << " " << c.sound;
    }
}

TEST(PayloadSizeTest, FullFieldsNotesPictureAndSoundAlwaysFit) {
    // Every field at its 255-character limit, notes of even and odd length (the padding
    // differs), a picture and a sound of 1 byte (3 bytes of padding each) with the longest
    // names the rule covers.
    for (std::size_t fieldCount : {0u, 1u, 2u, 49u, 50u}) {
        for (std::size_t notes : {0u, 1u, 2u, 3u, 4000u, 4001u}) {
            for (bool media : {false, true}) {
                CardValues card;
                for (std::size_t f = 0; f < fieldCount; ++f) {
                    // A full field takes 8 + 512 = 520 bytes, within the 523 reserved for it.
                    card.fields.emplace_back(static_cast<std::uint32_t>(501 + f),
                                             std::string(255, 'f'));
                }
                // An odd count of units fills 2 * units + 10 exactly. An even one needs two bytes
                // more for padding, so 2 units take 16 bytes where the rule adds 14, and the 9
                // bytes of the base make up for it.
                card.notes.assign(notes, 'n');
                if (media) {
                    // The name takes 8 + 500 bytes, the format 12 and the one-byte picture 8 + 4,
                    // together 532. The rule gives 533 for it.
                    card.pictureName.assign(249, 'p');
                    card.picture = {1};
                    // Here the name takes 8 + 508 bytes and the sound 8 + 4, together 528 of the
                    // 529 reserved.
                    card.soundName.assign(253, 's');
                    card.sound = {2};
                }
                bool ok = false;
                // The payload is dropped, since only whether every add found room counts here.
                saveCard(card, ok);
                EXPECT_TRUE(ok) << fieldCount << " fields, " << notes << " notes, media "
                                << media;
            }
        }
    }
    // Notes outside the BMP, counted in UTF-16 units as the rule asks.
    CardValues card;
    // Each character is a surrogate pair, so 300 of them are 600 units and take 1212 bytes as an
    // item, within a block of 1219. Counting characters would give a block of just 619.
    for (int i = 0; i < 300; ++i) card.notes += "\xF0\x9F\x94\x91";
    bool ok = false;
    saveCard(card, ok);
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace stashfolio::store
