#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "cli_fixture.h"
#include "store/bytes.h"
#include "store/payload_buffer.h"
#include "support/faulty_file_system.h"

namespace stashfolio::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
namespace item = store::item_id;

// Gives 1, 8, 15, 22, 29 and so on, modulo 256. Neighbouring bytes differ and the short samples
// contain no zero, so shifted data or padding cannot pass for content.
std::vector<std::uint8_t> bytesOfLength(std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// Rounds up to a multiple of four: 5 bytes become (5 + 3) / 4 * 4 = 8, while 8 stay 8.
std::vector<std::uint8_t> paddedToFour(std::vector<std::uint8_t> bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

// The ids of a payload's items, in stored order.
std::vector<std::uint32_t> itemIds(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint32_t> ids;
    // An item is a four-byte id, a four-byte length and that many bytes. A 5-byte picture is
    // stored with length 8, so the next item starts 16 bytes further on. The condition makes sure
    // that a whole header is left before it is read.
    for (std::size_t at = 0; at + 8 <= payload.size(); at += 8 + store::getU32(payload.data() + at + 4)) {
        ids.push_back(store::getU32(payload.data() + at));
    }
    return ids;
}

class CliMediaTest : public CliTest {
protected:
    std::uint32_t card = 0;

    void SetUp() override {
        createWallet();
        addCategory("Bank", true);
        card = addCard("Bank", "500", "VISA", {"--field", "501=JANE", "--notes", "my card"});
    }

    // Returns the path so that a call can stand directly in a list of options. A name used again
    // overwrites the earlier file.
    std::string mediaFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder.file(name);
        writeFile(path, bytes);
        return path;
    }

    RunResult set(std::vector<std::string> options) {
        std::vector<std::string> args{"set", wallet, "VISA"};
        args.insert(args.end(), options.begin(), options.end());
        return runWithPassword(args);
    }

    // Opens the wallet anew on each call, so it sees what the last command left on disk. If the
    // card cannot be read the test is marked as failed and gets an empty card, which keeps the
    // caller from using a missing value.
    store::CardContent stored() {
        auto direct = openDirect();
        auto content = direct->records.readCard(card);
        EXPECT_TRUE(content.has_value());
        return content.value_or(store::CardContent{});
    }
};

TEST_F(CliMediaTest, SetStoresPictureAndSoundAsACardKeepsThemAndShowListsThem) {
    const auto picture = bytesOfLength(5);
    const auto sound = bytesOfLength(12);
    const RunResult changed = set({"--unchecked", "--picture", mediaFile("photo.JPEG", picture), "--placement", "9", "--sound",
                                   mediaFile("chime.wav", sound), "--play-on-open"});
    ASSERT_EQ(changed.code, 0) << changed.err;

    const store::CardContent content = stored();
    EXPECT_EQ(content.record.u16(store::format::card::kPicturePlacement), 9);
    EXPECT_EQ(content.record.data()[store::format::card::kSoundFlags], 3);
    EXPECT_THAT(itemIds(content.payload), ElementsAre(501, item::kNotes, item::kPictureName, item::kPictureFormat,
                                                      item::kPictureBytes, item::kSoundName, item::kSoundBytes));
    store::PayloadBuffer payload;
    payload.attachForReading(content.payload.data(), content.payload.size());
    EXPECT_EQ(payload.getText(501), "JANE");
    EXPECT_EQ(payload.getText(item::kPictureName), "photo.JPEG");
    EXPECT_EQ(payload.getNumber(item::kPictureFormat), 3u);
    const auto pictureItem = payload.find(item::kPictureBytes).value();
    EXPECT_EQ(std::vector<std::uint8_t>(pictureItem.begin(), pictureItem.end()), paddedToFour(picture));
    EXPECT_EQ(payload.getText(item::kSoundName), "chime.wav");
    const auto soundItem = payload.find(item::kSoundBytes).value();
    EXPECT_EQ(std::vector<std::uint8_t>(soundItem.begin(), soundItem.end()), sound);

    const RunResult shown = runWithPassword({"show", wallet, "VISA"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("Picture:  photo.JPEG  (JPEG, format 3, 8 bytes, placement 9)\n"));
    EXPECT_THAT(shown.out, HasSubstr("Sound:    chime.wav  (12 bytes, played when the card is opened)\n"));
    const RunResult json = runWithPassword({"show", wallet, "VISA", "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"picture\": {\n    \"name\": \"photo.JPEG\",\n    \"format\": 3,"));
    EXPECT_THAT(json.out, HasSubstr("\"playOnOpen\": true"));

    // A new picture takes the old one's place, top right unless told; a sound set again
    // without --play-on-open is not played on opening; fields and notes stay.
    ASSERT_EQ(set({"--unchecked", "--picture", mediaFile("scan", bytesOfLength(8)), "--sound", mediaFile("b.wav", sound)}).code, 0);
    const store::CardContent again = stored();
    EXPECT_EQ(again.record.u16(store::format::card::kPicturePlacement), 3);
    EXPECT_EQ(again.record.data()[store::format::card::kSoundFlags], 1);
    EXPECT_THAT(itemIds(again.payload), ElementsAre(501, item::kNotes, item::kPictureName, item::kPictureFormat,
                                                    item::kPictureBytes, item::kSoundName, item::kSoundBytes));
    EXPECT_THAT(runWithPassword({"show", wallet, "VISA"}).out,
                HasSubstr("Picture:  scan  (other, format 0, 8 bytes, placement 3)\nSound:    b.wav  (12 bytes)\n"));
}

TEST_F(CliMediaTest, TheFormatCodeFollowsTheExtensionInAnyCase) {
    const struct {
        const char* name;
        std::uint32_t code;
    } cases[] = {{"a.bmp", 1}, {"b.Gif", 2}, {"c.JPEG", 3}, {"d.jpg", 3}, {"e.PNG", 4},
                 {"f.tif", 0}, {"g.jpg.txt", 0}, {"plain", 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(set({"--unchecked", "--picture", mediaFile(c.name, bytesOfLength(4))}).code, 0) << c.name;
        store::PayloadBuffer payload;
        const store::CardContent content = stored();
        payload.attachForReading(content.payload.data(), content.payload.size());
        EXPECT_EQ(payload.getNumber(item::kPictureFormat), c.code) << c.name;
        EXPECT_EQ(payload.getText(item::kPictureName), c.name);
    }
}

// The wallet keeps no length but the padded one, so a file comes back with the padding.
TEST_F(CliMediaTest, ExtractWritesTheStoredBytesIntoAPrivateFile) {
    const std::string target = folder.file("out");
    for (const std::size_t length : {1u, 3u, 4u, 5u, 8u, 100001u}) {
        const auto original = bytesOfLength(length);
        ASSERT_EQ(set({"--unchecked", "--picture", mediaFile("p.png", original), "--sound", mediaFile("s.wav", original)}).code, 0);
        for (const char* medium : {"--picture", "--sound"}) {
            writeFile(target, {'o', 'l', 'd'});
            const RunResult extracted = runWithPassword({"extract", wallet, "VISA", medium, target});
            ASSERT_EQ(extracted.code, 0) << extracted.err;
            EXPECT_EQ(fileBytes(target), paddedToFour(original)) << medium << ' ' << length;
            struct stat info {};
            ASSERT_EQ(::stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);  // wallet, p, s, out

    ASSERT_EQ(set({"--no-sound"}).code, 0);
    writeFile(target, {'o', 'l', 'd'});
    EXPECT_EQ(runWithPassword({"extract", wallet, "VISA", "--sound", target}).code, 3);
    EXPECT_EQ(runWithPassword({"extract", wallet, "VISA", "--picture", folder.file("no/such/dir")}).code, 6);
    EXPECT_EQ(fileBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    FaultyFileSystem full{files};
    full.setCause(store::FileError::NoSpace);
    full.failWrites(true);
    const RunResult failed = run({"--password-stdin", "extract", wallet, "VISA", "--picture", target},
                                 std::string(kPassword) + "\n", &full);
    EXPECT_EQ(failed.code, 6);
    EXPECT_THAT(failed.err, HasSubstr("writing the picture failed: the disk is full; " + target + " is unchanged"));
    EXPECT_EQ(fileBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 4);
    EXPECT_EQ(run({"extract", wallet, "VISA", "--picture", target, "--sound", target}).code, 2);
    EXPECT_EQ(run({"extract", wallet, "VISA"}).code, 2);
}

TEST_F(CliMediaTest, NoPictureAndNoSoundRemoveOnlyTheirOwnItems) {
    ASSERT_EQ(set({"--unchecked", "--picture", mediaFile("p.png", bytesOfLength(6)), "--sound", mediaFile("s.wav", bytesOfLength(6)),
                   "--play-on-open"})
                  .code,
              0);
    ASSERT_EQ(set({"--no-picture"}).code, 0);
    store::CardContent content = stored();
    EXPECT_EQ(content.record.u16(store::format::card::kPicturePlacement), 0);
    EXPECT_EQ(content.record.data()[store::format::card::kSoundFlags], 3);
    EXPECT_THAT(itemIds(content.payload), ElementsAre(501, item::kNotes, item::kSoundName, item::kSoundBytes));

    ASSERT_EQ(set({"--no-sound"}).code, 0);
    content = stored();
    EXPECT_EQ(content.record.data()[store::format::card::kSoundFlags], 0);
    EXPECT_THAT(itemIds(content.payload), ElementsAre(501, item::kNotes));
    const RunResult shown = runWithPassword({"show", wallet, "VISA"});
    EXPECT_THAT(shown.out, Not(HasSubstr("Picture:")));
    EXPECT_THAT(shown.out, Not(HasSubstr("Sound:")));
}

TEST_F(CliMediaTest, WhatThePayloadHoldsBesidesTheCardSurvivesASet) {
    // Written elsewhere: an item no form names, and a picture the record does not place.
    store::PayloadBuffer items;
    items.addText(501, "JANE");
    items.addText(9999, "from elsewhere");
    items.addText(item::kPictureName, "old.png");
    items.addNumber(item::kPictureFormat, 4);
    items.addBytes(item::kPictureBytes, bytesOfLength(8));
    {
        auto direct = openDirect();
        store::CardRecord record = *direct->records.readCardRecord(card);
        ASSERT_NE(direct->records.writeCard(record, {items.data().begin(), items.data().end()}), 0u);
    }
    ASSERT_EQ(set({"--field", "502=4111"}).code, 0);
    EXPECT_THAT(itemIds(stored().payload),
                ElementsAre(501, 502, 9999, item::kPictureName, item::kPictureFormat, item::kPictureBytes));
    EXPECT_THAT(runWithPassword({"show", wallet, "VISA"}).out, Not(HasSubstr("Picture:")));

    // A new picture takes the place of the one left unplaced.
    ASSERT_EQ(set({"--unchecked", "--picture", mediaFile("new.png", bytesOfLength(4))}).code, 0);
    EXPECT_THAT(itemIds(stored().payload),
                ElementsAre(501, 502, item::kPictureName, item::kPictureFormat, item::kPictureBytes, 9999));
    EXPECT_THAT(runWithPassword({"show", wallet, "VISA"}).out, HasSubstr("new.png"));
}

TEST_F(CliMediaTest, AValueLongerThanAFieldHoldsIsRefusedNotCut) {
    store::PayloadBuffer items;
    items.addText(501, std::string(300, 'J'));  // as a wallet written elsewhere may hold
    {
        auto direct = openDirect();
        store::CardRecord record = *direct->records.readCardRecord(card);
        ASSERT_NE(direct->records.writeCard(record, {items.data().begin(), items.data().end()}), 0u);
    }
    const auto before = fileBytes(wallet);
    const RunResult refused = set({"--field", "502=4111"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("longer than 255 bytes"));
    EXPECT_EQ(fileBytes(wallet), before);
    // Given a value that fits, the card stores again.
    ASSERT_EQ(set({"--field", "501=JANE", "--field", "502=4111"}).code, 0);
    EXPECT_THAT(itemIds(stored().payload), ElementsAre(501, 502));
}

TEST_F(CliMediaTest, ARefusedChangeLeavesTheWalletAsItWas) {
    const std::string picture = mediaFile("p.png", bytesOfLength(4));
    const std::string empty = mediaFile("empty.png", {});
    const struct {
        std::vector<std::string> options;
        int code;
    } cases[] = {
        {{"--placement", "9"}, 2},
        {{"--play-on-open"}, 2},
        {{"--picture", picture, "--no-picture"}, 2},
        {{"--sound", picture, "--no-sound"}, 2},
        {{"--picture", picture, "--placement", "0"}, 2},
        {{"--picture", picture, "--placement", "11"}, 2},
        {{"--picture", empty}, 1},
        {{"--picture", picture}, 1},  // no picture: see below
        {{"--unchecked"}, 2},
        {{"--sound", folder.path()}, 6},
        {{"--picture", folder.file("missing.png")}, 6},
    };
    const auto before = fileBytes(wallet);
    for (const auto& c : cases) {
        const RunResult refused = set(c.options);
        EXPECT_EQ(refused.code, c.code) << c.options[0] << ' ' << refused.err;
        EXPECT_EQ(fileBytes(wallet), before) << c.options[0];
    }
}

// The picture goes through the same decoder as in the desktop program, the real one beside
// the tool; --unchecked stores any bytes.
TEST_F(CliMediaTest, APictureTheProgramCannotShowIsRefusedUnlessUnchecked) {
    const std::string png = folder.file("real.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 5x3 xc:red '" + png + "'").c_str()), 0);
    std::vector<std::uint8_t> cut = fileBytes(png);
    cut.resize(cut.size() / 2);
    const struct {
        const char* name;
        std::string path;
        std::vector<std::string> more;
        std::string refusal;  // empty: stored
    } cases[] = {
        {"a PNG", png, {}, ""},
        {"noise", mediaFile("noise.png", bytesOfLength(40)), {},
         "stashfolio-cli: 'noise.png' is not a JPEG, PNG, BMP, PCX, TIFF, TGA or PSD picture; --unchecked stores it as it is\n"},
        {"a cut PNG", mediaFile("cut.png", cut), {},
         "stashfolio-cli: 'cut.png' is a damaged picture; --unchecked stores it as it is\n"},
        {"noise, unchecked", folder.file("noise.png"), {"--unchecked"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = fileBytes(wallet);
        std::vector<std::string> options{"--picture", c.path};
        options.insert(options.end(), c.more.begin(), c.more.end());
        const RunResult result = set(options);
        if (!c.refusal.empty()) {
            EXPECT_EQ(result.code, 1);
            EXPECT_EQ(result.err, c.refusal);
            EXPECT_EQ(fileBytes(wallet), before);
            continue;
        }
        ASSERT_EQ(result.code, 0) << result.err;
        const store::CardContent content = stored();
        store::PayloadBuffer payload;
        payload.attachForReading(content.payload.data(), content.payload.size());
        const auto bytes = payload.find(item::kPictureBytes);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), paddedToFour(fileBytes(c.path)));
    }
}

}  // namespace
}  // namespace stashfolio::testing
