#include "platform/key_file_store.h"
#include "platform/keyring_key_store.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using State = SealKeyStore::State;
using testing::TempFolder;

// lstat reports on a link itself, not its target. The mask drops the file type, so a regular
// file's 0100600 becomes 0600. If lstat fails, the zeroed struct makes the result 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The mode is set by chmod after writing because the umask would alter the mode given at creation.
// An existing file is overwritten, which lets table rows reuse one path.
void writeBytes(const std::string& path, const std::string& bytes, mode_t mode) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

class KeyFileStoreTest : public ::testing::Test {
protected:
    std::string folder() const { return temp_.file("data/stashfolio"); }
    std::string path() const { return temp_.file("data/stashfolio/seal.key"); }

    TempFolder temp_;
};

TEST_F(KeyFileStoreTest, KeepsTheKeyPrivatelyAndReadsItBack) {
    KeyFileStore store(path());
    EXPECT_EQ(store.load().state, State::Absent);

    const SealKey key = SealKey::random();
    ASSERT_TRUE(store.save(key));
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(temp_.file("data")), 0700u) << "a missing parent is made private too";
    EXPECT_EQ(fs::file_size(path()), SealKey::kSize);
    EXPECT_FALSE(fs::exists(path() + ".tmp"));

    // A second store on the same path has to get the key from the disk, not from the object that
    // saved it.
    const auto answer = KeyFileStore(path()).load();
    ASSERT_EQ(answer.state, State::Found);
    EXPECT_EQ(answer.key.bytes(), key.bytes());
}

// The disk fills up while the key is written, at any of its bytes, the sync after the cut
// going through: the save fails and the key there before (or none) is what loads.
TEST_F(KeyFileStoreTest, AKeyCutShortAnywhereIsNotSavedAndTheOldOneStays) {
    for (const bool hadKey : {false, true}) {
        SCOPED_TRACE(hadKey ? "over a key" : "the first key");
        fs::remove_all(folder());
        KeyFileStore store(path());
        const SealKey old = SealKey::random();
        if (hadKey) {
            ASSERT_TRUE(store.save(old));
        }
        for (std::size_t room = 0; room < SealKey::kSize; ++room) {
            SCOPED_TRACE(room);
            {
                const testing::FileSizeLimit limit(room);
                EXPECT_FALSE(store.save(SealKey::random()));
            }
            const auto answer = KeyFileStore(path()).load();
            ASSERT_EQ(answer.state, hadKey ? State::Found : State::Absent);
            if (hadKey) {
                EXPECT_EQ(answer.key.bytes(), old.bytes());
            }
            EXPECT_FALSE(fs::exists(path() + ".tmp"));
        }
    }
}

TEST_F(KeyFileStoreTest, TakesOthersAccessAwayFromAnExistingFolder) {
    fs::create_directories(folder());
    ::chmod(folder().c_str(), 0755);
    ASSERT_TRUE(KeyFileStore(path()).save(SealKey::random()));
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(KeyFileStoreTest, RefusesAKeyFileOthersCanReachOrOfTheWrongSize) {
    struct Case {
        const char* name;
        std::size_t size;
        mode_t mode;
    };
    // Each row has a single fault: the first three have the right size with a wrong mode, the last
    // three mode 0600 with a wrong size.
    const Case cases[] = {
        {"readable by the group", SealKey::kSize, 0640},
        {"readable by all", SealKey::kSize, 0644},
        {"writable by others", SealKey::kSize, 0602},
        {"empty", 0, 0600},
        {"one byte short", SealKey::kSize - 1, 0600},
        {"one byte over", SealKey::kSize + 1, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), std::string(c.size, 'k'), c.mode);
        KeyFileStore store(path());
        EXPECT_EQ(store.load().state, State::Unavailable);
        EXPECT_EQ(fs::file_size(path()), c.size) << "a refused file stays as it was";
    }
}

TEST_F(KeyFileStoreTest, DoesNotFollowALinkInTheKeysPlace) {
    const std::string elsewhere = temp_.file("elsewhere.key");
    // The target has the right size and mode, so the link is the only reason left to refuse it.
    writeBytes(elsewhere, std::string(SealKey::kSize, 'k'), 0600);
    fs::create_directories(folder());
    fs::create_symlink(elsewhere, path());
    EXPECT_EQ(KeyFileStore(path()).load().state, State::Unavailable);
}

TEST(SealKeyFilePath, FollowsTheDataFolderRules) {
    XdgEnvironment environment;
    EXPECT_EQ(sealKeyFilePath(environment), std::nullopt);
    environment.home = "/home/someone";
    EXPECT_EQ(sealKeyFilePath(environment), "/home/someone/.local/share/stashfolio/seal.key");
    environment.dataHome = "relative/data";  // not absolute: ignored
    EXPECT_EQ(sealKeyFilePath(environment), "/home/someone/.local/share/stashfolio/seal.key");
    // An absolute data folder wins over home, and its trailing slash is not doubled in the result.
    environment.dataHome = "/srv/data/";
    EXPECT_EQ(sealKeyFilePath(environment), "/srv/data/stashfolio/seal.key");
}

// ---------------------------------------------------------------------------------------------
// Keyring, as far as it can be tried without a desktop session

TEST(KeyringKeyStore, WithoutASessionBusFailsAtOnce) {
    // If either call waited out the ten minutes given here, the test would hang that long.
    KeyringKeyStore keyring(false, std::chrono::minutes(10));
    EXPECT_EQ(keyring.load().state, State::Unavailable);
    EXPECT_FALSE(keyring.save(SealKey::random()));
}

TEST(HasSessionBus, NeedsAnAddressOrTheRuntimeFoldersSocket) {
    TempFolder runtime;
    XdgEnvironment environment;
    EXPECT_FALSE(hasSessionBus(environment));
    environment.sessionBus = "";
    EXPECT_FALSE(hasSessionBus(environment));

    environment.runtimeDir = runtime.path().string();
    EXPECT_FALSE(hasSessionBus(environment)) << "no socket there";
    writeBytes(runtime.file("bus"), "", 0600);
    EXPECT_FALSE(hasSessionBus(environment)) << "a plain file is no bus";
    // bind fails when its path already exists, so the plain file has to go first.
    fs::remove(runtime.file("bus"));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = runtime.file("bus");
    // Strictly less leaves room for the terminating zero, which the zeroed address already holds
    // after the copied path.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket file; nothing listens on it, so its presence alone must count as a
    // bus.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_TRUE(hasSessionBus(environment));
    ::close(fd);

    // A new environment without a runtime folder, so that only the address can give the answer.
    XdgEnvironment withAddress;
    withAddress.sessionBus = "unix:path=/run/user/1000/bus";
    EXPECT_TRUE(hasSessionBus(withAddress));
}

TEST(UserKeyStore, WithoutAKeyringKeepsTheKeyInTheDataFolder) {
    TempFolder temp;
    XdgEnvironment environment;
    environment.dataHome = temp.path().string();
    UserKeyStore store(environment);
    SecretSeal seal(store);
    const auto blob = seal.protect("secret");
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(modeOf(temp.file("stashfolio/seal.key")), 0600u);

    // A separate store for the same folder can open the blob only with the key kept in the file.
    UserKeyStore nextRun(environment);
    const auto opened = SecretSeal(nextRun).unprotect(*blob);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->view(), "secret");
}

TEST(UserKeyStore, WithNowhereToKeepAKeySealsNothing) {
    // With neither a bus nor a home or data folder there is no place for a key, and protect() must
    // return nothing.
    UserKeyStore store{XdgEnvironment{}};
    EXPECT_FALSE(SecretSeal(store).protect("secret").has_value());
}

}  // namespace
}  // namespace stashfolio::platform
