/*
 * Exercises two test doubles: an in-memory file system with injectable faults, and a clock that is
 * set by hand. The fixture keeps one created file open for the whole test, so calls on that handle
 * and direct access through the file system reach the same bytes. Faults are armed by number, and
 * that number counts from the last clearFaults, which is why the tests reset before arming or add
 * one to the current count. The clock tests check the calendar arithmetic against file-time
 * conversion and literal dates.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_clock.h"
#include "support/memory_file_system.h"

namespace stashfolio::testing {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

class MemoryFileSystemTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "/wallets/home.stw";

    MemoryFileSystem files;
    std::unique_ptr<store::File> file;

    void SetUp() override {
        // The handle stays open until the test ends or resets it, so the path counts as in use
        // throughout.
        file = files.createNew(kPath);
        ASSERT_TRUE(file);
    }
};

// Five mutating calls of every kind, with a write before and after each of the others.
std::array<bool, 5> runFiveMutations(store::File& file) {
    // The elements of a braced list are evaluated from left to right, so these calls are mutations
    // 1 to 5 in the order written. The failAt numbers in the table below rely on that.
    return {
        file.writeAt(0, bytesOf("abcd")),
        file.writeAt(4, bytesOf("efgh")),
        file.truncate(7),
        file.writeAt(10, bytesOf("ij")),
        file.sync(),
    };
}

TEST_F(MemoryFileSystemTest, TheChosenMutationFailsAsTheFaultOptionsSay) {
    constexpr bool T = true;
    constexpr bool F = false;
    struct Case {
        const char* name;
        int failAt;
        bool torn;
        bool crash;
        std::array<bool, 5> results;
        std::string bytes;
    };
    // With no fault, the writes give "abcdefgh", truncate leaves 7 bytes and the write at 10 pads
    // bytes 7 to 9 with zeros. A torn write keeps the first half of its data, so "efgh" leaves
    // "ef". A crash also fails the calls after the chosen one. The s suffix keeps the zero bytes
    // inside the strings.
    const Case cases[] = {
        {"no fault", 0, F, F, {T, T, T, T, T}, "abcdefg\0\0\0ij"s},
        {"second write", 2, F, F, {T, F, T, T, T}, "abcd\0\0\0\0\0\0ij"s},
        {"second write torn", 2, T, F, {T, F, T, T, T}, "abcdef\0\0\0\0ij"s},
        {"truncate", 3, F, F, {T, T, F, T, T}, "abcdefgh\0\0ij"s},
        {"truncate torn is a plain failure", 3, T, F, {T, T, F, T, T}, "abcdefgh\0\0ij"s},
        {"sync", 5, F, F, {T, T, T, T, F}, "abcdefg\0\0\0ij"s},
        {"crash at second write", 2, F, T, {T, F, F, F, F}, "abcd"s},
        {"crash at second write torn", 2, T, T, {T, F, F, F, F}, "abcdef"s},
        {"crash at last write torn", 4, T, T, {T, T, T, F, F}, "abcdefg\0\0\0i"s},
        {"past the last mutation", 6, T, T, {T, T, T, T, T}, "abcdefg\0\0\0ij"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes and faults carry over between rows, so both are reset first. clearFaults goes
        // before the setters because it restarts the count and ends a crash left by the row
        // before.
        files.setBytes(kPath, {});
        files.clearFaults();
        files.failAtMutation(c.failAt);
        files.setTornWrites(c.torn);
        files.setCrashMode(c.crash);

        EXPECT_EQ(runFiveMutations(*file), c.results);
        EXPECT_EQ(files.bytes(kPath), bytesOf(c.bytes));
        EXPECT_EQ(files.mutationCount(), 5) << "failed calls are counted too";
    }
}

TEST_F(MemoryFileSystemTest, MutationsAreCountedAcrossFilesAndOnlyThey) {
    auto other = files.createNew("/wallets/copy.stw");
    ASSERT_TRUE(other);
    Bytes buffer(4);
    file->readAt(0, buffer);
    file->size();
    // The returned handle is dropped at the end of the statement, which frees the file for the
    // openShared on the next line.
    files.createNew("/wallets/third.stw");
    files.openShared("/wallets/third.stw");
    files.createNew("/wallets/fourth.stw");
    files.remove("/wallets/fourth.stw");
    files.sameFile(kPath, kPath);
    EXPECT_EQ(files.mutationCount(), 0);

    EXPECT_TRUE(file->writeAt(0, bytesOf("a")));
    EXPECT_TRUE(other->sync());
    EXPECT_EQ(files.mutationCount(), 2);

    // The number is absolute since the last reset, so "the next one" is the count plus one,
    // whichever file it lands on.
    files.failAtMutation(files.mutationCount() + 1);
    // Two mutations have run, so number 3 is chosen: the truncate on the other file. The crash
    // then also fails the write on this file, which has its own handle.
    files.setCrashMode(true);
    EXPECT_FALSE(other->truncate(0));
    EXPECT_FALSE(file->writeAt(0, bytesOf("b")));
    EXPECT_EQ(files.bytes(kPath), bytesOf("a"));

    files.clearFaults();
    EXPECT_EQ(files.mutationCount(), 0);
    EXPECT_TRUE(file->writeAt(0, bytesOf("c"))) << "clearFaults ends the crash";
    EXPECT_EQ(files.bytes(kPath), bytesOf("c"));
}

TEST_F(MemoryFileSystemTest, FailingReadsLeaveWritesAndSizeAlone) {
    ASSERT_TRUE(file->writeAt(0, bytesOf("data")));
    Bytes buffer(4);
    files.failReads(true);
    EXPECT_EQ(file->readAt(0, buffer), std::nullopt);
    EXPECT_EQ(files.createNew("/wallets/other.stw")->readAt(0, buffer), std::nullopt);
    // Writing at 4 extends the four bytes to eight while reads still fail, so neither writing nor
    // size depends on reading.
    EXPECT_TRUE(file->writeAt(4, bytesOf("more")));
    EXPECT_EQ(file->size(), 8u);

    files.failReads(false);
    EXPECT_EQ(file->readAt(0, buffer), 4u);
    // Reads are made to fail again just so that clearFaults has something to undo.
    files.failReads(true);
    files.clearFaults();
    EXPECT_EQ(file->readAt(4, buffer), 4u);
    EXPECT_EQ(buffer, bytesOf("more"));
}

TEST_F(MemoryFileSystemTest, DirectAccessSharesTheBytesWithOpenFiles) {
    files.setBytes(kPath, bytesOf("set"));
    Bytes buffer(3);
    ASSERT_EQ(file->readAt(0, buffer), 3u);
    EXPECT_EQ(buffer, bytesOf("set"));

    // bytes returns a reference to the stored content, so this assignment changes what the open
    // handle reads next.
    files.bytes(kPath)[0] = 'S';
    ASSERT_EQ(file->readAt(0, buffer), 3u);
    EXPECT_EQ(buffer, bytesOf("Set"));
    ASSERT_TRUE(file->writeAt(3, bytesOf("!")));
    EXPECT_EQ(files.bytes(kPath), bytesOf("Set!"));

    const std::string made = "/elsewhere/made.stw";
    EXPECT_FALSE(files.exists(made));
    EXPECT_THROW(files.bytes(made), std::out_of_range);
    EXPECT_FALSE(files.exists(made)) << "looking must not create the file";
    files.setBytes(made, bytesOf("xy"));
    EXPECT_TRUE(files.exists(made));
    auto opened = files.openExclusive(made);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), 2u);
}

TEST_F(MemoryFileSystemTest, ACreatedFileIsHeldUntilItIsGone) {
    // The handle that the fixture got from createNew is still open and holds the file like a
    // writer.
    EXPECT_FALSE(files.openExclusive(kPath));
    EXPECT_EQ(files.lastError(), store::FileError::InUse);
    file.reset();
    EXPECT_TRUE(files.openExclusive(kPath));
}

TEST_F(MemoryFileSystemTest, TheChosenReadFailsWithTheChosenCause) {
    ASSERT_TRUE(file->writeAt(0, bytesOf("data")));
    // The reset makes the read below number 1, so number 2 is the second of the three. A failed
    // read is counted too, which gives 3 at the end.
    files.clearFaults();
    files.failAtRead(2);
    files.setFaultError(store::FileError::NoSpace);
    Bytes buffer(4);
    EXPECT_EQ(file->readAt(0, buffer), 4u);
    EXPECT_EQ(file->readAt(0, buffer), std::nullopt);
    EXPECT_EQ(file->lastError(), store::FileError::NoSpace);
    EXPECT_EQ(file->readAt(0, buffer), 4u) << "only the chosen read fails";
    EXPECT_EQ(files.readCount(), 3);

    // The error chosen above is used for failing mutations as well as for failing reads.
    files.failAtMutation(files.mutationCount() + 1);
    EXPECT_FALSE(file->sync());
    EXPECT_EQ(file->lastError(), store::FileError::NoSpace);
}

TEST(FakeClockTest, StartsAtAValidTimeWithUtcEqualToLocal) {
    const FakeClock clock;
    // fromFileTime works the weekday out from the date, so the comparison fails if the clock
    // starts with a weekday that does not fit.
    const auto ticks = store::toFileTime(clock.localNow());
    ASSERT_TRUE(ticks);
    EXPECT_EQ(store::fromFileTime(*ticks), clock.localNow()) << "day of week matches the date";
    EXPECT_EQ(clock.utcNow(), clock.localNow());
}

TEST(FakeClockTest, MovesAcrossTheYearAndKeepsUtcAtTheOffset) {
    FakeClock clock;
    // The third field is the day of the week, with Sunday as 0, and the fourth is the day of the
    // month.
    clock.setLocal({2026, 12, 4, 31, 23, 59, 30, 250});  // Thursday
    clock.setUtcOffsetMinutes(90);
    // UTC is local time minus the offset: 23:59:30 less 90 minutes is 22:29:30 on the same day.
    EXPECT_EQ(clock.utcNow(), (store::DateTime{2026, 12, 4, 31, 22, 29, 30, 250}));

    clock.advanceSeconds(45);
    EXPECT_EQ(clock.localNow(), (store::DateTime{2027, 1, 5, 1, 0, 0, 15, 250}));  // Friday
    EXPECT_EQ(clock.utcNow(), (store::DateTime{2026, 12, 4, 31, 22, 30, 15, 250}));

    clock.advanceSeconds(-45);
    EXPECT_EQ(clock.localNow(), (store::DateTime{2026, 12, 4, 31, 23, 59, 30, 250}));

    clock.setUtcOffsetMinutes(-300);
    // A negative offset moves UTC ahead: 23:59:30 plus 300 minutes is 04:59:30 on 1 January, a
    // Friday.
    EXPECT_EQ(clock.utcNow(), (store::DateTime{2027, 1, 5, 1, 4, 59, 30, 250}));
}

}  // namespace
}  // namespace stashfolio::testing
