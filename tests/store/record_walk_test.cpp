/*
 * Checks that walking a stored file visits its records in order and stops at the first damaged
 * one. The helpers grow an in-memory image, a zeroed header and then records with filler payloads;
 * walkedIds() stores that image as a file, walks it and returns the ids met. Records must
 * therefore be added before walkedIds() is called, and the tests compare ids, not payload
 * contents.
 */
#include <gtest/gtest.h>

#include "store/record_walk.h"
#include "support/memory_file_system.h"

namespace stashfolio::testing {
namespace {

using store::format::kHeaderSize;
using store::format::kRecordSize;

// A file of a header's worth of zeros followed by the given records.
class WalkTest : public ::testing::Test {
public:
    MemoryFileSystem files;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kHeaderSize, 0);

    void addCategory(std::uint32_t id) {
        store::CategoryRecord record;
        record.setId(id);
        bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
    }
    // The declared length and the number of bytes appended are separate so that a test can make
    // them disagree: 1000 declared with 999 present is a payload one byte short.
    void addCard(std::uint32_t id, std::uint32_t payloadLength, std::size_t payloadBytes) {
        store::CardRecord record;
        record.setId(id);
        record.setPayloadLength(payloadLength);
        bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
        bytes.insert(bytes.end(), payloadBytes, 0x5A);
    }
    std::vector<std::uint32_t> walkedIds() {
        files.setBytes("/w", bytes);
        auto file = files.openExclusive("/w");
        store::RecordWalker walker(*file);
        std::vector<std::uint32_t> ids;
        while (const auto record = walker.next()) ids.push_back(record->id());
        return ids;
    }
};

TEST_F(WalkTest, WalksCategoriesAndCardsOverTheirPayloads) {
    addCategory(1);
    addCard(2, 12, 12);
    addCard(3, 0, 0);
    addCategory(4);
    EXPECT_EQ(walkedIds(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST_F(WalkTest, DataEndsAtTheFirstDamage) {
    struct Case {
        const char* what;
        std::function<void(WalkTest&)> damage;
    };
    // 251 bytes are one short of the 252 a category record takes. A length of 0xFFFFFFF0 added to
    // an offset in 32 bits would wrap to 16 below that offset and seem to lie inside the file.
    const Case cases[] = {
        {"a trailing fragment", [](WalkTest& t) { t.bytes.insert(t.bytes.end(), 251, 0x40); }},
        {"an unknown tag hides what follows",
         [](WalkTest& t) {
             // A whole record's worth of bytes, so the sound category 5 starts exactly where the
             // next record would. It must still stay unseen: the walker does not skip damage and
             // resume.
             t.bytes.insert(t.bytes.end(), kRecordSize, 0x11);
             t.addCategory(5);
         }},
        {"a payload past the end", [](WalkTest& t) { t.addCard(9, 1000, 999); }},
        {"a payload length near 4 GiB", [](WalkTest& t) { t.addCard(9, 0xFFFFFFF0u, 16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the records of the previous case and keeps the zeroed header.
        bytes.resize(kHeaderSize);
        addCategory(1);
        addCard(2, 4, 4);
        c.damage(*this);
        EXPECT_EQ(walkedIds(), (std::vector<std::uint32_t>{1, 2}));
    }
}

TEST_F(WalkTest, RecordsAcrossBlockBoundariesAndLargePayloads) {
    // Payloads chosen so records straddle the 1 MiB read blocks, and one spans several blocks.
    addCard(1, 1048000, 1048000);
    addCategory(2);
    // 3145735 bytes are more than three whole blocks hold, so category 4 is found only if the
    // position is carried on correctly over several of them.
    addCard(3, 3 * 1048576 + 7, 3 * 1048576 + 7);
    addCategory(4);
    EXPECT_EQ(walkedIds(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace stashfolio::testing
