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
#include "support/memory_file_system.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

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

struct InMemory {
    static constexpr const char* kName = "InMemory";
    testing::MemoryFileSystem files;
    std::string path(const std::string& name) const { return "/wallets/" + name; }
};

struct SettingName {
    template <typename Setting>
    static std::string GetName(int) {
        return Setting::kName;
    }
};

template <typename Setting>
class FileSystemContractTest : public ::testing::Test {
protected:
    Setting setting;
    store::FileSystem& files() { return setting.files; }
    std::string path(const std::string& name) const { return setting.path(name); }
};

using Settings = ::testing::Types<OnDisk, InMemory>;
TYPED_TEST_SUITE(FileSystemContractTest, Settings, SettingName);

TYPED_TEST(FileSystemContractTest, WritesReadBackAndReadsStopAtTheEnd) {
    const std::string wallet = this->path("wallet");
    auto file = this->files().openExclusive(wallet);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);

    ASSERT_TRUE(file->writeAt(0, bytesOf("hello")));
    ASSERT_TRUE(file->writeAt(8, bytesOf("world")));  // past the end: the gap reads as zeros
    ASSERT_TRUE(file->writeAt(1, bytesOf("EL")));
    EXPECT_EQ(file->size(), 13u);
    EXPECT_EQ(readAll(*file), bytesOf(std::string_view("hELlo\0\0\0world", 13)));

    Bytes tail(10, 0xEE);
    EXPECT_EQ(file->readAt(10, tail), 3u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 3), bytesOf("rld"));
    for (const std::uint64_t offset : {13u, 14u, 1000u}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(file->readAt(offset, tail), 0u);
    }
    Bytes nothing;
    EXPECT_EQ(file->readAt(0, nothing), 0u);
    EXPECT_TRUE(file->writeAt(0, nothing));

    file.reset();
    auto again = this->files().openExclusive(wallet);
    ASSERT_TRUE(again);
    EXPECT_EQ(readAll(*again), bytesOf(std::string_view("hELlo\0\0\0world", 13)));
}

TYPED_TEST(FileSystemContractTest, TruncateCutsAndZeroExtends) {
    auto file = this->files().openExclusive(this->path("wallet"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writeAt(0, bytesOf("abcdef")));
    ASSERT_TRUE(file->truncate(3));
    EXPECT_EQ(readAll(*file), bytesOf("abc"));
    ASSERT_TRUE(file->truncate(6));
    EXPECT_EQ(readAll(*file), (Bytes{'a', 'b', 'c', 0, 0, 0}));
    EXPECT_TRUE(file->sync());
}

TYPED_TEST(FileSystemContractTest, SecondOpenIsRefusedUntilTheFirstFileIsGone) {
    const std::string wallet = this->path("wallet");
    auto first = this->files().openExclusive(wallet);
    ASSERT_TRUE(first);
    EXPECT_FALSE(this->files().openExclusive(wallet));
    EXPECT_FALSE(this->files().openExclusive(wallet)) << "a refused open must not free the lock";
    first.reset();
    EXPECT_TRUE(this->files().openExclusive(wallet));
}

TYPED_TEST(FileSystemContractTest, CreateAnewEmptiesAnExistingFileOrMakesANewOne) {
    const std::string wallet = this->path("wallet");
    {
        auto file = this->files().openExclusive(wallet);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->writeAt(0, bytesOf("old content")));
    }
    auto created = this->files().createAnew(wallet);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->size(), 0u);
    ASSERT_TRUE(created->writeAt(0, bytesOf("new")));
    EXPECT_EQ(readAll(*created), bytesOf("new"));
    created.reset();

    auto reopened = this->files().openExclusive(wallet);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(readAll(*reopened), bytesOf("new"));

    const std::string copy = this->path("copy");
    EXPECT_FALSE(this->files().sameFile(copy, copy));
    ASSERT_TRUE(this->files().createAnew(copy));
    EXPECT_TRUE(this->files().sameFile(copy, copy));
}

TYPED_TEST(FileSystemContractTest, RemoveFreesThePathWhileAnOpenFileKeepsItsBytes) {
    const std::string wallet = this->path("wallet");
    auto file = this->files().openExclusive(wallet);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writeAt(0, bytesOf("old")));

    EXPECT_TRUE(this->files().remove(wallet));
    EXPECT_FALSE(this->files().remove(wallet));
    EXPECT_FALSE(this->files().sameFile(wallet, wallet));
    EXPECT_EQ(readAll(*file), bytesOf("old"));

    auto fresh = this->files().openExclusive(wallet);
    ASSERT_TRUE(fresh) << "the lock belongs to the removed file, not to its path";
    EXPECT_EQ(fresh->size(), 0u);
}

TYPED_TEST(FileSystemContractTest, SameFileTellsFilesApart) {
    const std::string a = this->path("a");
    const std::string b = this->path("b");
    ASSERT_TRUE(this->files().createAnew(a));
    ASSERT_TRUE(this->files().createAnew(b));
    EXPECT_TRUE(this->files().sameFile(a, a));
    EXPECT_FALSE(this->files().sameFile(a, b));
    EXPECT_FALSE(this->files().sameFile(a, this->path("missing")));
    EXPECT_FALSE(this->files().sameFile(this->path("missing"), a));
}

class PosixFileSystemTest : public ::testing::Test {
protected:
    TempFolder folder;
    PosixFileSystem files;
    const std::string wallet = folder.file("wallet");
};

TEST_F(PosixFileSystemTest, SameFileFollowsLinks) {
    ASSERT_TRUE(files.createAnew(wallet));
    ASSERT_TRUE(files.createAnew(folder.file("other")));
    ASSERT_EQ(::link(wallet.c_str(), folder.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink(wallet.c_str(), folder.file("soft").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("missing").c_str(), folder.file("dangling").c_str()), 0);

    struct Case {
        const char* name;
        bool same;
    };
    for (const Case c : {Case{"hard", true}, Case{"soft", true}, Case{"other", false},
                         Case{"missing", false}, Case{"dangling", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.sameFile(wallet, folder.file(c.name)), c.same);
        EXPECT_EQ(files.sameFile(folder.file(c.name), wallet), c.same);
    }
}

TEST_F(PosixFileSystemTest, TheLockHoldsTheFileWhateverPathReachesIt) {
    ASSERT_TRUE(files.createAnew(wallet));
    ASSERT_EQ(::link(wallet.c_str(), folder.file("hard").c_str()), 0);
    ASSERT_EQ(::symlink(wallet.c_str(), folder.file("soft").c_str()), 0);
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
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

TEST_F(PosixFileSystemTest, NewFilesAreReadableByTheOwnerOnly) {
    const UmaskScope noMask(0);  // so the mode seen is the one asked for, not the mask's
    using Open = std::function<std::unique_ptr<store::File>(const std::string&)>;
    struct Case {
        const char* name;
        Open open;
    };
    const Case cases[] = {
        {"openExclusive", [this](const std::string& p) { return files.openExclusive(p); }},
        {"createAnew", [this](const std::string& p) { return files.createAnew(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        ASSERT_TRUE(c.open(path));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST_F(PosixFileSystemTest, PathsThatCannotBeFilesGiveNone) {
    for (const std::string& path : {folder.file("no-such-folder/wallet"), folder.file("")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.openExclusive(path));
        EXPECT_FALSE(files.createAnew(path));
        EXPECT_FALSE(files.remove(path));
    }
}

// Exit codes of a child process that tries to open the wallet.
constexpr int kChildOpened = 10;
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
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(PosixFileSystemTest, AnotherProcessIsRefusedWhileThisOneHoldsTheWallet) {
    auto held = files.openExclusive(wallet);
    ASSERT_TRUE(held);
    EXPECT_EQ(openInAnotherProcess(wallet), kChildRefused);
    held.reset();
    EXPECT_EQ(openInAnotherProcess(wallet), kChildOpened);
}

// Runs with TZ set to the zone given, or as the machine has it for none, and puts it back.
class SystemClockTest : public ::testing::TestWithParam<std::optional<std::string>> {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        if (GetParam()) ::setenv("TZ", GetParam()->c_str(), 1);
        ::tzset();
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11'644'473'600;

TEST_P(SystemClockTest, LocalAndUtcAreValidAndApartByTheZoneOffset) {
    const SystemClock clock;
    const store::DateTime local = clock.localNow();
    const store::DateTime utc = clock.utcNow();
    const std::time_t unixNow = std::time(nullptr);

    const auto localTicks = store::toFileTime(local);
    const auto utcTicks = store::toFileTime(utc);
    ASSERT_TRUE(localTicks);
    ASSERT_TRUE(utcTicks);
    EXPECT_EQ(local.dayOfWeek, store::fromFileTime(*localTicks).dayOfWeek);
    EXPECT_EQ(utc.dayOfWeek, store::fromFileTime(*utcTicks).dayOfWeek);
    EXPECT_NEAR(static_cast<double>(*utcTicks / kTicksPerSecond - kUnixEpochInFileTimeSeconds),
                static_cast<double>(unixNow), 2.0);

    std::tm zone{};
    ASSERT_TRUE(::localtime_r(&unixNow, &zone));
    const double apart = static_cast<double>(*localTicks - *utcTicks) / kTicksPerSecond;
    EXPECT_NEAR(apart, static_cast<double>(zone.tm_gmtoff), 1.0);
}

std::string zoneName(const ::testing::TestParamInfo<std::optional<std::string>>& info) {
    constexpr const char* kNames[] = {"Machine", "Utc", "East0530", "West0330"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Zones, SystemClockTest,
                         ::testing::Values(std::nullopt, "UTC0", "<+0530>-5:30", "<-0330>3:30"),
                         zoneName);

}  // namespace
}  // namespace stashfolio::platform
