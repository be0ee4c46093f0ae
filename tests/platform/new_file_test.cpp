// New files that take a target's place: unseen until placed, whole once placed, nothing left
// by a writer that dies, and only files and the links one may trust are replaced.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_place.h"
#include "platform/posix_file_system.h"
#include "support/file_contents.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using store::FileError;
using store::LinkAtTarget;
using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;
using Names = std::set<std::string>;

constexpr uid_t kOtherUser = 65534;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

Bytes readAll(store::File& file) {
    Bytes out(static_cast<std::size_t>(file.size().value_or(0)));
    out.resize(file.readAt(0, out).value_or(0));
    return out;
}

Names namesIn(const fs::path& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void writeText(const std::string& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::string textOf(const std::string& path) { return testing::fileContents(path); }

// The same contract on the disk, with unnamed files and with named temporaries, and on the
// in-memory double.
struct Unnamed {
    static constexpr const char* kName = "Unnamed";
    static constexpr bool kNamedWhileWritten = false;
    TempFolder folder;
    PosixFileSystem files;
    std::string path(const std::string& name) const { return folder.file(name); }
    Names names() const { return namesIn(folder.path()); }
    void makeSpecial(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
};

struct Named : Unnamed {
    static constexpr const char* kName = "Named";
    static constexpr bool kNamedWhileWritten = true;
    Named() { files.useNamedTemporaries(); }
};

struct InMemory {
    static constexpr const char* kName = "InMemory";
    static constexpr bool kNamedWhileWritten = false;
    testing::MemoryFileSystem files;
    std::string path(const std::string& name) const { return name; }
    Names names() const {
        const auto paths = files.paths();
        return {paths.begin(), paths.end()};
    }
    void makeSpecial(const std::string& path) { files.makeSpecial(path); }
};

struct SettingName {
    template <typename Setting>
    static std::string GetName(int) {
        return Setting::kName;
    }
};

template <typename Setting>
class NewFileContractTest : public ::testing::Test {
protected:
    Setting setting;
    store::FileSystem& files() { return setting.files; }

    void putOld(const std::string& path) {
        auto file = files().createNew(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->writeAt(0, bytesOf("old")));
    }
    Bytes contentOf(const std::string& path) {
        auto file = files().openShared(path);
        return file ? readAll(*file) : Bytes{};
    }
};

using Settings = ::testing::Types<Unnamed, Named, InMemory>;
TYPED_TEST_SUITE(NewFileContractTest, Settings, SettingName);

TYPED_TEST(NewFileContractTest, ANewFileIsSeenNowhereUntilPlacedAndThenTakesTheTargetWhole) {
    const std::string target = this->setting.path("out");
    this->putOld(target);
    auto made = this->files().createReplacement(target, LinkAtTarget::Follow);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->writeAt(0, bytesOf("new content")));
    ASSERT_TRUE(made->sync());
    EXPECT_EQ(this->contentOf(target), bytesOf("old"));
    EXPECT_EQ(this->setting.names().size(), TypeParam::kNamedWhileWritten ? 2u : 1u);

    ASSERT_TRUE(made->place());
    EXPECT_EQ(this->contentOf(target), Bytes{}) << "held exclusively while it lives";
    EXPECT_EQ(this->files().lastError(), FileError::InUse);
    EXPECT_EQ(readAll(*made), bytesOf("new content"));
    made.reset();
    EXPECT_EQ(this->contentOf(target), bytesOf("new content"));
    EXPECT_EQ(this->setting.names(), Names{"out"});
}

TYPED_TEST(NewFileContractTest, ANewFileDroppedUnplacedLeavesNothingAndTheTargetAsItWas) {
    const std::string target = this->setting.path("out");
    const std::string fresh = this->setting.path("fresh");
    this->putOld(target);
    for (const std::string& path : {target, fresh}) {
        SCOPED_TRACE(path);
        auto made = this->files().createReplacement(path, LinkAtTarget::Follow);
        ASSERT_TRUE(made);
        ASSERT_TRUE(made->writeAt(0, bytesOf("half of it")));
    }
    EXPECT_EQ(this->contentOf(target), bytesOf("old"));
    EXPECT_EQ(this->setting.names(), Names{"out"});
}

TYPED_TEST(NewFileContractTest, ASpecialFileAtTheTargetIsRefusedAndLeftAlone) {
    const std::string special = this->setting.path("special");
    this->setting.makeSpecial(special);
    for (const LinkAtTarget link : {LinkAtTarget::Follow, LinkAtTarget::Replace}) {
        EXPECT_FALSE(this->files().createReplacement(special, link));
        EXPECT_EQ(this->files().lastError(), FileError::NotAFile);
    }
    // One put there while the new file is written is refused when it is placed.
    const std::string later = this->setting.path("later");
    auto made = this->files().createReplacement(later, LinkAtTarget::Follow);
    ASSERT_TRUE(made);
    this->setting.makeSpecial(later);
    EXPECT_FALSE(made->place());
    EXPECT_EQ(made->lastError(), FileError::NotAFile);
    made.reset();
    EXPECT_EQ(this->setting.names(), (Names{"later", "special"}));
    EXPECT_FALSE(this->files().openShared(later));
    EXPECT_EQ(this->files().lastError(), FileError::NotAFile);
}

class PosixNewFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    PosixFileSystem files;

    bool write(const std::string& target, std::string_view text, LinkAtTarget link = LinkAtTarget::Follow) {
        auto made = files.createReplacement(target, link);
        return made && made->writeAt(0, bytesOf(text)) && made->sync() && made->place();
    }
};

TEST_F(PosixNewFileTest, ANewFileIsTheOwnersAloneWhateverTheMaskAndWhatItReplaces) {
    const std::string target = folder.file("out");
    writeText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const mode_t mask = ::umask(0);
    const bool written = write(target, "new");
    ::umask(mask);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(textOf(target), "new");
}

TEST_F(PosixNewFileTest, FoldersFifosAndLinksToThemAreRefusedWithoutBlocking) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder.file("link");
    fs::create_symlink(fifo, link);
    fs::create_directory(folder.file("sub"));
    for (const std::string& path : {fifo, link, folder.file("sub"), folder.file("sub/"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // Opening the FIFO would wait for a reader: the test would hang here.
        EXPECT_FALSE(files.createReplacement(path, LinkAtTarget::Follow));
        EXPECT_EQ(files.lastError(), FileError::NotAFile);
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(namesIn(folder.path()), (Names{"fifo", "link", "sub"}));
}

// The kernel's rule for links in shared folders, applied by the layer: a link another user
// planted in a world-writable sticky folder is not followed.
TEST_F(PosixNewFileTest, ALinkIsFollowedUnlessAStrangerPlantedItInASharedStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {
        {"stranger's link in a sticky shared folder", 01777, me, kOtherUser, false},
        {"own link in a sticky shared folder", 01777, me, me, true},
        {"the folder owner's link", 01777, kOtherUser, kOtherUser, true},
        {"stranger's link in a shared folder without the sticky bit", 0777, me, kOtherUser, true},
        {"stranger's link in a sticky folder others cannot write", 01755, me, kOtherUser, true},
    };
    const std::string victim = folder.file("victim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(victim, "keep me");
        const std::string shared = folder.file("shared");
        fs::remove_all(shared);
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        const std::string planted = shared + "/out.txt";
        fs::create_symlink(victim, planted);
        ASSERT_EQ(::lchown(planted.c_str(), c.linkOwner, 0), 0);

        EXPECT_EQ(write(planted, "plain text"), c.followed);
        EXPECT_EQ(textOf(victim), c.followed ? "plain text" : "keep me");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
        if (!c.followed) {
            EXPECT_EQ(files.lastError(), FileError::UntrustedLink);
        }
        // Told to replace a link, the layer never reads it.
        EXPECT_TRUE(write(planted, "in its place", LinkAtTarget::Replace));
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(planted)));
        EXPECT_EQ(textOf(planted), "in its place");
        EXPECT_EQ(namesIn(shared), Names{"out.txt"});
    }
}

TEST_F(PosixNewFileTest, LinksAreFollowedThroughRelativeAndChainedTargets) {
    fs::create_directory(folder.file("real"));
    const std::string victim = folder.file("real/file");
    writeText(victim, "old");
    fs::create_symlink("real/file", folder.file("first"));
    fs::create_symlink("first", folder.file("second"));
    ASSERT_TRUE(write(folder.file("second"), "new"));
    EXPECT_EQ(textOf(victim), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.file("first"))));
    EXPECT_EQ(namesIn(folder.file("real")), Names{"file"});

    fs::create_symlink("loop", folder.file("loop"));
    EXPECT_FALSE(files.createReplacement(folder.file("loop"), LinkAtTarget::Follow));
}

// Ages a file's modification time, as a temporary a writer left long ago has.
void age(const std::string& path) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(PosixNewFileTest, StaleTemporariesOfOursAreRemovedByTheNextWriteToTheFolder) {
    struct Leftover {
        const char* name;
        bool stale;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"wallet.stw.0a1b2c3d.new", true, true},
        {"export.txt.ffffffff.new", true, true},
        {"wallet.stw.0a1b2c3d.new.bak", true, false},  // not a name of ours
        {"wallet.stw.0a1b2c3.new", true, false},
        {"wallet.stw.0A1B2C3D.new", true, false},
        {".01234567.new", true, false},
        {"fresh.stw.01234567.new", false, false},  // may belong to a writer that has not locked it yet
    };
    for (const Leftover& leftover : leftovers) {
        writeText(folder.file(leftover.name), "plain text");
        if (leftover.stale) age(folder.file(leftover.name));
    }
    Names kept;
    for (const Leftover& leftover : leftovers) {
        if (!leftover.removed) kept.insert(leftover.name);
    }
    // One that a running writer holds, and one of another user's, are left too.
    PosixFileSystem named;
    named.useNamedTemporaries();
    auto running = named.createReplacement(folder.file("running"), LinkAtTarget::Follow);
    ASSERT_TRUE(running);
    Names beside = namesIn(folder.path());
    const auto held = std::find_if(beside.begin(), beside.end(),
                                   [](const std::string& name) { return name.starts_with("running."); });
    ASSERT_NE(held, beside.end());
    age(folder.file(*held));
    kept.insert(*held);
    if (::geteuid() == 0) {
        const std::string theirs = folder.file("theirs.stw.12345678.new");
        writeText(theirs, "theirs");
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        age(theirs);
        kept.insert("theirs.stw.12345678.new");
    }
    fs::create_directory(folder.file("folder.01234567.new"));
    age(folder.file("folder.01234567.new"));
    kept.insert("folder.01234567.new");

    ASSERT_TRUE(write(folder.file("out"), "new"));
    kept.insert("out");
    EXPECT_EQ(namesIn(folder.path()), kept);
}

// A writer killed while it writes: nothing of it is left with unnamed files; its named
// temporary goes with the next write once no one holds it.
TEST_F(PosixNewFileTest, AWriterKilledWhileItWritesLeavesNothingThatOutlivesTheNextWrite) {
    for (const bool namedTemporaries : {false, true}) {
        SCOPED_TRACE(namedTemporaries ? "named" : "unnamed");
        const std::string target = folder.file("export.txt");
        writeText(target, "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PosixFileSystem own;
            if (namedTemporaries) own.useNamedTemporaries();
            auto made = own.createReplacement(target, LinkAtTarget::Follow);
            const std::string text(1 << 20, 's');
            if (made) made->writeAt(0, bytesOf(text));
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(textOf(target), "old");
        Names left = namesIn(folder.path());
        EXPECT_EQ(left.size(), namedTemporaries ? 2u : 1u);
        for (const std::string& name : left) age(folder.file(name));

        ASSERT_TRUE(write(folder.file("other.txt"), "next"));
        EXPECT_EQ(namesIn(folder.path()), (Names{"export.txt", "other.txt"}));
        fs::remove(folder.file("other.txt"));
    }
}

TEST(OutputPlaceTest, TemporaryNamesAreRecognisedAndFresh) {
    const std::string first = temporaryName("wallet.stw");
    EXPECT_TRUE(isTemporaryName(first)) << first;
    EXPECT_TRUE(first.starts_with("wallet.stw."));
    EXPECT_NE(first, temporaryName("wallet.stw"));
    EXPECT_FALSE(isTemporaryName("wallet.stw"));
    EXPECT_FALSE(isTemporaryName("wallet.stw.new"));
}

}  // namespace
}  // namespace stashfolio::platform
