/*
 * Tests the disk file layer and the system clock against the real operating system. A typed suite
 * first runs one set of tests through the FileSystem interface, once on a temporary folder and
 * once on the in-memory double. Tests for the disk alone then cover links, file modes, special
 * files, a file swapped during an open, and locks seen from a second process. The clock tests run
 * under several time zones. A handle holds its lock until it is destroyed, so many tests depend on
 * exactly where a handle or a temporary goes away.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "support/temp_folder.h"
#include "support/unix_socket.h"
#include "support/memory_file_system.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Sizes the buffer from the file and then cuts it to what was read. A failed size or read gives an
// empty result, the same as an empty file does.
Bytes readAll(store::File& file) {
    Bytes out(static_cast<std::size_t>(file.size().value_or(0)));
    const auto read = file.readAt(0, out);
    out.resize(read.value_or(0));
    return out;
}


// The contract every FileSystem keeps, run on the disk and on the in-memory double, so the
// double the store's tests rely on behaves as the real layer does.
struct OnDisk {
    static constexpr const char* kName = "OnDisk";
    TempFolder folder;
    PosixFileSystem files;
    std::string path(const std::string& name) const { return folder.file(name); }
};

// The prefix is just part of the name here: no folder has to be made before a file is created
// under it.
struct InMemory {
    static constexpr const char* kName = "InMemory";
    testing::MemoryFileSystem files;
    std::string path(const std::string& name) const { return "/wallets/" + name; }
};

// Puts a special file (a FIFO on disk) at the path.
void makeSpecial(OnDisk&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
// The overloads are picked by the type of the setting, so a typed test can ask for a special file
// without knowing which file system it runs on.
void makeSpecial(InMemory& setting, const std::string& path) { setting.files.makeSpecial(path); }

struct SettingName {
    template <typename Setting>
    static std::string GetName(int) {
        // Puts the setting's name into the test names in place of a bare type index.
        return Setting::kName;
    }
};

template <typename Setting>
class FileSystemContractTest : public ::testing::Test {
protected:
    Setting setting;
    // Returned as the interface, so the tests can use just what FileSystem offers and can call it
    // through member pointers.
    store::FileSystem& files() { return setting.files; }
    std::string path(const std::string& name) const { return setting.path(name); }
};

using Settings = ::testing::Types<OnDisk, InMemory>;
TYPED_TEST_SUITE(FileSystemContractTest, Settings, SettingName);

// "hello" fills bytes 0 to 4 and "world" bytes 8 to 12, so the size is 13 and bytes 5 to 7 are the
// gap. "EL" then overwrites bytes 1 and 2 without changing the size.
TYPED_TEST(FileSystemContractTest, WritesReadBackAndReadsStopAtTheEnd) {
    const std::string wallet = this->path("wallet");
    auto file = this->files().createNew(wallet);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);

    ASSERT_TRUE(file->writeAt(0, bytesOf("hello")));
    ASSERT_TRUE(file->writeAt(8, bytesOf("world")));  // past the end: the gap reads as zeros
    ASSERT_TRUE(file->writeAt(1, bytesOf("EL")));
    EXPECT_EQ(file->size(), 13u);
    EXPECT_EQ(readAll(*file), bytesOf(std::string_view("hELlo\0\0\0world", 13)));

    // From offset 10 there are 3 of the 13 bytes left, so a buffer of 10 is filled in part. The
    // rest of the buffer is not compared.
    Bytes tail(10, 0xEE);
    EXPECT_EQ(file->readAt(10, tail), 3u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 3), bytesOf("rld"));
    // 13 is exactly the end and 14 is just past it. Both must give a count of 0, which is
    // different from the empty optional of a failed read.
    for (const std::uint64_t offset : {13u, 14u, 1000u}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(file->readAt(offset, tail), 0u);
    }
    // An empty buffer is a success that moves nothing, for reading and for writing.
    Bytes nothing;
    EXPECT_EQ(file->readAt(0, nothing), 0u);
    EXPECT_TRUE(file->writeAt(0, nothing));

    // The creating handle excludes other opens, so it has to go before the file can be opened
    // again.
    file.reset();
    auto again = this->files().openExclusive(wallet);
    ASSERT_TRUE(again);
    EXPECT_EQ(readAll(*again), bytesOf(std::string_view("hELlo\0\0\0world", 13)));
}

TYPED_TEST(FileSystemContractTest, TruncateCutsAndZeroExtends) {
    auto file = this->files().createNew(this->path("wallet"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writeAt(0, bytesOf("abcdef")));
    ASSERT_TRUE(file->truncate(3));
    EXPECT_EQ(readAll(*file), bytesOf("abc"));
    // The bytes cut off before must not come back: growing from 3 to 6 adds zeros, not "def".
    ASSERT_TRUE(file->truncate(6));
    EXPECT_EQ(readAll(*file), (Bytes{'a', 'b', 'c', 0, 0, 0}));
    EXPECT_TRUE(file->sync());
}

TYPED_TEST(FileSystemContractTest, AWriterExcludesEveryOtherOpenAndReadersOnlyWriters) {
    const std::string wallet = this->path("wallet");
    // The temporary handle closes at the end of this statement, so the file exists and is free
    // when the cases start.
    ASSERT_TRUE(this->files().createNew(wallet));
    using Open = std::unique_ptr<store::File> (store::FileSystem::*)(const std::string&);
    const Open writer = &store::FileSystem::openExclusive;
    const Open reader = &store::FileSystem::openShared;
    const Open maker = &store::FileSystem::createNew;
    struct Case {
        const char* name;
        Open first;
        Open second;
        bool secondOpens;
    };
    // Two readers are the one pair that may hold a file together. createNew holds its file as a
    // writer does.
    const Case cases[] = {
        {"writer, writer", writer, writer, false},
        {"writer, reader", writer, reader, false},
        {"reader, writer", reader, writer, false},
        {"reader, reader", reader, reader, true},
        {"new file, reader", maker, reader, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // createNew refuses a name that exists, so its row needs a path of its own. The file stays
        // behind, so a second row starting with maker would need another name.
        const std::string path = c.first == maker ? this->path("fresh") : wallet;
        auto first = (this->files().*c.first)(path);
        ASSERT_TRUE(first);
        // The second handle is a temporary that closes within this statement, so it cannot hold
        // the file during the later checks.
        EXPECT_EQ(static_cast<bool>((this->files().*c.second)(path)), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(this->files().lastError(), store::FileError::InUse);
            // Closing the descriptor of a refused attempt could drop the first holder's lock under
            // some kinds of lock. A second attempt shows whether that happened.
            EXPECT_FALSE((this->files().*c.second)(path)) << "a refused open must not free the hold";
        }
        first.reset();
        // Opening as a writer needs the file to be wholly free, so this also shows that the
        // refused attempts left no lock behind.
        EXPECT_TRUE(this->files().openExclusive(path));
    }
}

TYPED_TEST(FileSystemContractTest, AFileOpenedForReadingRefusesChanges) {
    const std::string wallet = this->path("wallet");
    // The writing handle is a temporary and is gone before openShared, which it would otherwise
    // block.
    ASSERT_TRUE(this->files().createNew(wallet)->writeAt(0, bytesOf("data")));
    auto reader = this->files().openShared(wallet);
    ASSERT_TRUE(reader);
    EXPECT_EQ(readAll(*reader), bytesOf("data"));
    EXPECT_FALSE(reader->writeAt(0, bytesOf("x")));
    EXPECT_FALSE(reader->truncate(0));
    EXPECT_EQ(readAll(*reader), bytesOf("data"));
}

TYPED_TEST(FileSystemContractTest, OpeningNeverCreatesAndTakesOnlyRegularFiles) {
    const std::string missing = this->path("missing");
    const std::string special = this->path("special");
    makeSpecial(this->setting, special);
    using Open = std::unique_ptr<store::File> (store::FileSystem::*)(const std::string&);
    // Each error is read straight after the open it belongs to, before another call can replace
    // it.
    for (const Open open : {&store::FileSystem::openExclusive, &store::FileSystem::openShared}) {
        EXPECT_FALSE((this->files().*open)(missing));
        EXPECT_EQ(this->files().lastError(), store::FileError::NotFound);
        // The interface tested here is asked for existence through sameFile: a path compared with
        // itself is the same file if it names something, and not if it names nothing.
        EXPECT_FALSE(this->files().sameFile(missing, missing)) << "nothing was created";
        EXPECT_FALSE((this->files().*open)(special));
        EXPECT_EQ(this->files().lastError(), store::FileError::NotAFile);
        EXPECT_TRUE(this->files().sameFile(special, special)) << "the special file is left alone";
    }
}

TYPED_TEST(FileSystemContractTest, CreateNewMakesAFileButNeverTakesATakenName) {
    const std::string wallet = this->path("wallet");
    const std::string special = this->path("special");
    makeSpecial(this->setting, special);
    {
        // The block closes this handle, so the openExclusive at the end of the test is not refused
        // by it.
        auto file = this->files().createNew(wallet);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), 0u);
        ASSERT_TRUE(file->writeAt(0, bytesOf("old content")));
    }
    // The taken names cover a regular file and a special one. In both cases the reason is the
    // name, so the error is AlreadyExists and not NotAFile.
    for (const std::string& taken : {wallet, special}) {
        SCOPED_TRACE(taken);
        EXPECT_FALSE(this->files().createNew(taken));
        EXPECT_EQ(this->files().lastError(), store::FileError::AlreadyExists);
    }
    auto reopened = this->files().openExclusive(wallet);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(readAll(*reopened), bytesOf("old content"));
}

TYPED_TEST(FileSystemContractTest, RemoveFreesThePathWhileAnOpenFileKeepsItsBytes) {
    const std::string wallet = this->path("wallet");
    auto file = this->files().createNew(wallet);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writeAt(0, bytesOf("old")));

    EXPECT_TRUE(this->files().remove(wallet));
    // The name went with the first call, so a second remove has nothing to take away and reports
    // failure.
    EXPECT_FALSE(this->files().remove(wallet));
    EXPECT_FALSE(this->files().sameFile(wallet, wallet));
    // The open handle still reaches the old content although no path leads to it any more.
    EXPECT_EQ(readAll(*file), bytesOf("old"));

    auto fresh = this->files().createNew(wallet);
    // The old handle is still open here. A lock kept by path would refuse the new file.
    ASSERT_TRUE(fresh) << "the lock belongs to the removed file, not to its path";
    EXPECT_EQ(fresh->size(), 0u);
}

TYPED_TEST(FileSystemContractTest, SameFileTellsFilesApart) {
    const std::string a = this->path("a");
    const std::string b = this->path("b");
    ASSERT_TRUE(this->files().createNew(a));
    ASSERT_TRUE(this->files().createNew(b));
    EXPECT_TRUE(this->files().sameFile(a, a));
    EXPECT_FALSE(this->files().sameFile(a, b));
    EXPECT_FALSE(this->files().sameFile(a, this->path("missing")));
    EXPECT_FALSE(this->files().sameFile(this->path("missing"), a));
}

// The wallet path is built from the folder, so the folder has to be declared before it: members
// are initialised in the order they are declared.
class PosixFileSystemTest : public ::testing::Test {
protected:
    TempFolder folder;
    PosixFileSystem files;
    const std::string wallet = folder.file("wallet");
};

TEST_F(PosixFileSystemTest, SameFileFollowsLinks) {
    ASSERT_TRUE(files.createNew(wallet));
    ASSERT_TRUE(files.createNew(folder.file("other")));
    ASSERT_EQ(::link(wallet.c_str(), folder.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink(wallet.c_str(), folder.file("soft").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("missing").c_str(), folder.file("dangling").c_str()), 0);

    struct Case {
        const char* name;
        bool same;
    };
    // "missing" was never created, and "dangling" points at it. Both orders of the arguments are
    // tried, so an unresolvable path must give false on either side.
    for (const Case c : {Case{"hard", true}, Case{"soft", true}, Case{"other", false},
                         Case{"missing", false}, Case{"dangling", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.sameFile(wallet, folder.file(c.name)), c.same);
        EXPECT_EQ(files.sameFile(folder.file(c.name), wallet), c.same);
    }
}

TEST_F(PosixFileSystemTest, TheLockHoldsTheFileWhateverPathReachesIt) {
    ASSERT_TRUE(files.createNew(wallet));
    ASSERT_EQ(::link(wallet.c_str(), folder.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink(wallet.c_str(), folder.file("soft").c_str()), 0);
    // Held for the rest of the test, so the opens below are refused because of this one handle.
    const auto held = files.openExclusive(wallet);
    ASSERT_TRUE(held);
    for (const char* name : {"hard", "soft"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.openExclusive(folder.file(name)));
    }
    // Another instance of the file layer is refused too: the lock needs no shared table.
    PosixFileSystem elsewhere;
    EXPECT_FALSE(elsewhere.openExclusive(wallet));
}

// Restores the process's file mode mask when the test ends.
class UmaskScope {
public:
    // umask sets the new mask and returns the old one, so one call both saves and changes it.
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    // A copy would restore the mask a second time, at a moment nobody chose.
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

// A mask of 0277 takes the owner's write bit too: 0600 asked for at creation would become 0400.
// The mode has to be 0600 all the same, so passing it to the creating call is not enough.
TEST_F(PosixFileSystemTest, NewFilesAreReadableByTheOwnerOnlyWhateverTheMask) {
    for (const mode_t mask : {0000, 0022, 0277}) {
        SCOPED_TRACE(mask);
        // Lives for one round of the loop, so the old mask is back before the next one is set.
        const UmaskScope scope(mask);
        const std::string path = folder.file("new" + std::to_string(mask));
        ASSERT_TRUE(files.createNew(path));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // Masking with 07777 drops the file type bits but keeps the set-id and sticky bits, so a
        // stray one of those would show.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST_F(PosixFileSystemTest, SpecialFilesAndLinksToThemAreLeftAlone) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder.file("socket");
    const testing::BoundSocket listener(socketPath);
    ASSERT_TRUE(listener.bound());
    const std::string link = folder.file("link-to-fifo");
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);

    // The list ends with the folder itself, which must be refused like the FIFO, the socket and
    // the link.
    for (const std::string& path : {fifo, socketPath, link, folder.path().string()}) {
        SCOPED_TRACE(path);
        // Opening a FIFO for reading would wait for a writer: the test would hang here.
        EXPECT_FALSE(files.openShared(path));
        EXPECT_EQ(files.lastError(), store::FileError::NotAFile);
        EXPECT_FALSE(files.openExclusive(path));
        EXPECT_EQ(files.lastError(), store::FileError::NotAFile);
    }
    struct stat st {};
    // lstat looks at the name itself. With stat, the link below would be reported as the FIFO it
    // points to.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A link takes the name whether or not its target exists, so createNew must answer AlreadyExists
// for both. Following "planted" would reach the victim's content, and following "dangling" would
// create "nowhere".
TEST_F(PosixFileSystemTest, NewFilesAreNeverMadeThroughALink) {
    const std::string victim = folder.file("victim");
    ASSERT_TRUE(files.createNew(victim)->writeAt(0, bytesOf("keep")));
    ASSERT_EQ(::symlink(victim.c_str(), folder.file("planted").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("nowhere").c_str(), folder.file("dangling").c_str()), 0);
    for (const char* name : {"planted", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.createNew(folder.file(name)));
        EXPECT_EQ(files.lastError(), store::FileError::AlreadyExists);
    }
    EXPECT_EQ(readAll(*files.openShared(victim)), bytesOf("keep"));
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
}

TEST_F(PosixFileSystemTest, AFileReplacedBetweenOpenAndLockIsOpenedAgain) {
    ASSERT_TRUE(files.createNew(wallet)->writeAt(0, bytesOf("old")));
    const std::string fresh = folder.file("fresh");
    ASSERT_TRUE(files.createNew(fresh)->writeAt(0, bytesOf("new")));
    // Another program's rewrite puts its new file in place just after this open.
    int calls = 0;
    // The hook runs after an open and before the lock. On the first call the rename puts the new
    // file under the path, so the descriptor already open belongs to a file that has lost its
    // name.
    PosixFileSystem racing([&](const std::string& path) {
        if (calls++ == 0) {
            ASSERT_EQ(::rename(fresh.c_str(), path.c_str()), 0);
        }
    });
    auto file = racing.openExclusive(wallet);
    ASSERT_TRUE(file);
    // The first open found the replaced file and the second the new one. The second hook call
    // changes nothing, so the loop ends there.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readAll(*file), bytesOf("new"));
    // Had the lock stayed on the old file, this open of the path would succeed.
    EXPECT_FALSE(files.openShared(wallet)) << "the lock is on the file the path names";
}

TEST_F(PosixFileSystemTest, PathsThatCannotBeFilesGiveNone) {
    // One path lies in a folder that does not exist and the other has an empty file name. Neither
    // open, create nor remove may succeed on them.
    for (const std::string& path : {folder.file("no-such-folder/wallet"), folder.file("")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.openExclusive(path));
        EXPECT_FALSE(files.createNew(path));
        EXPECT_FALSE(files.remove(path));
    }
}

// Exit codes of a child process that tries to open the wallet.
constexpr int kChildOpened = 10;
// These codes differ from 0 and 1, the usual exit statuses, and from the -1 used below for a child
// that gave no answer.
constexpr int kChildRefused = 11;

// Forks a process that tries openExclusive on path; its exit code says what it got.
int openInAnotherProcess(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        PosixFileSystem files;
        const bool opened = files.openExclusive(path) != nullptr;
        ::_exit(opened ? kChildOpened : kChildRefused);  // no test framework teardown in the child
    }
    if (child < 0) return -1;
    int status = 0;
    // A child killed by a signal has no exit code. It becomes -1, which matches neither expected
    // answer, so the test fails and does not take it for a refusal.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(PosixFileSystemTest, AnotherProcessIsRefusedWhileThisOneHoldsTheWallet) {
    auto held = files.createNew(wallet);
    ASSERT_TRUE(held);
    // The child inherits the parent's open handle, yet its own open is a new one and must be
    // refused. The parent waits for the child to end, so no inherited copy is left when the handle
    // is released below.
    EXPECT_EQ(openInAnotherProcess(wallet), kChildRefused);
    held.reset();
    EXPECT_EQ(openInAnotherProcess(wallet), kChildOpened);
}

// Runs with TZ set to the zone given, or as the machine has it for none, and puts it back.
class SystemClockTest : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    // The old value is copied before setenv, because the pointer from getenv may not survive the
    // change. tzset then makes the C library read the zone anew.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        if (GetParam()) ::setenv("TZ", GetParam()->c_str(), 1);
        ::tzset();
    }
    // Restoring tells an unset TZ from an empty one: it is removed if it was not there before. The
    // second tzset keeps the test's zone from lasting into later tests.
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty means that TZ was not set when the test began.
    std::optional<std::string> saved_;
};

// A file time counts in units of 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// The seconds from the start of 1601, where file times begin, to the start of 1970, where Unix
// time begins.
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11'644'473'600;

// The clock is read in three separate calls, so the values may lie a moment apart. The comparisons
// allow for that with tolerances of one or two seconds.
TEST_P(SystemClockTest, LocalAndUtcAreValidAndApartByTheZoneOffset) {
    const SystemClock clock;
    const store::DateTime local = clock.localNow();
    const store::DateTime utc = clock.utcNow();
    const std::time_t unixNow = std::time(nullptr);

    const auto localTicks = store::toFileTime(local);
    const auto utcTicks = store::toFileTime(utc);
    ASSERT_TRUE(localTicks);
    ASSERT_TRUE(utcTicks);
    // The weekday is worked out again from the ticks, so a field that does not fit its date is
    // caught.
    EXPECT_EQ(local.dayOfWeek, store::fromFileTime(*localTicks).dayOfWeek);
    EXPECT_EQ(utc.dayOfWeek, store::fromFileTime(*utcTicks).dayOfWeek);
    EXPECT_NEAR(static_cast<double>(*utcTicks / kTicksPerSecond - kUnixEpochInFileTimeSeconds),
                static_cast<double>(unixNow), 2.0);

    std::tm zone{};
    ASSERT_TRUE(::localtime_r(&unixNow, &zone));
    // In the zone named East0530 the local ticks are ahead by 19800 seconds, which is also what
    // tm_gmtoff holds there.
    const double apart = static_cast<double>(*localTicks - *utcTicks) / kTicksPerSecond;
    EXPECT_NEAR(apart, static_cast<double>(zone.tm_gmtoff), 1.0);
}

// The names are looked up by position, so they must follow the order of the values below. A zone
// added there needs a name here, or the index runs past the array.
std::string zoneName(const ::testing::TestParamInfo<std::optional<std::string>>& info) {
    constexpr const char* kNames[] = {"Machine", "Utc", "East0530", "West0330"};
    return kNames[info.index];
}

// The TZ notation counts hours west of Greenwich, so its sign is the reverse of the usual one:
// "<+0530>-5:30" lies east. The empty optional leaves the machine's own zone in place.
INSTANTIATE_TEST_SUITE_P(Zones, SystemClockTest,
                         ::testing::Values(std::nullopt, "UTC0", "<+0530>-5:30", "<-0330>3:30"),
                         zoneName);

}  // namespace
}  // namespace stashfolio::platform
