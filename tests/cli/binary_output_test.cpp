// The built program writing its outputs as a user's shell runs it: killed while it writes, it
// leaves nothing in the folder; a link another user planted in a shared folder is refused.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "support/file_contents.h"

namespace stashfolio::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Names = std::set<std::string>;

// The program started with these arguments and the password on a pipe as its input.
class Started {
public:
    Started(const std::vector<std::string>& args, const std::string& input, const std::string& errPath) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(pipeFds[0], 0);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(err, 2);
            ::close(pipeFds[1]);
            std::vector<char*> argv{const_cast<char*>(STASHFOLIO_CLI_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(STASHFOLIO_CLI_PATH, argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[0]);
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], input.data(), input.size());
        ::close(pipeFds[1]);
    }

    pid_t pid() const { return pid_; }

    // The exit status; -1 for a kill.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// True once the process holds a file open in the folder other than the ones named: the
// output it is writing, unnamed ("#inode (deleted)") or not.
bool writesInto(pid_t pid, const fs::path& folder, const Names& known) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error || target.parent_path() != folder) continue;
        if (!known.contains(target.filename().string())) return true;
    }
    return false;
}

class CliBinaryOutputTest : public CliTest {
protected:
    Names names() const {
        Names found;
        for (const auto& entry : fs::directory_iterator(folder.path())) found.insert(entry.path().filename().string());
        return found;
    }

    std::string errText() const { return fileContents(errPath); }

    const std::string errPath = folder.file("stderr.txt");
};

// Each writer is killed as soon as it has its output open, and again a little later, a few
// times over; whatever the moment, the folder holds afterwards what it held before.
TEST_F(CliBinaryOutputTest, AWriterKilledWhileItWritesLeavesNothingInTheFolder) {
    createWallet();
    addCategory("Cards");
    for (int i = 0; i < 40; ++i) {
        addCard("Cards", "500", "Card " + std::to_string(i), {"--notes", std::string(100000, 'n')});
    }
    const std::string picture = folder.file("scan.png");
    writeFile(picture, std::vector<std::uint8_t>(24 << 20, 0x5A));
    ASSERT_EQ(runWithPassword({"set", wallet, "Card 0", "--picture", picture, "--unchecked"}).code, 0);
    fs::remove(picture);

    const std::string out = folder.file("out.txt");
    const std::vector<std::vector<std::string>> commands = {
        {"export", wallet, out},
        {"copy", wallet, out},
        {"extract", wallet, "Card 0", "--picture", out},
        {"rebuild", wallet},
    };
    for (const auto& command : commands) {
        int kills = 0;
        for (int attempt = 0; attempt < 12 && kills < 4; ++attempt) {
            SCOPED_TRACE(command[0] + " attempt " + std::to_string(attempt));
            fs::remove(out);
            fs::remove(folder.file("home_new.stw"));
            std::ofstream(errPath).close();
            const Names before = names();
            std::vector<std::string> args{"--password-stdin"};
            args.insert(args.end(), command.begin(), command.end());
            Started program(args, std::string(kPassword) + "\n", errPath);
            ASSERT_GT(program.pid(), 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            bool caught = false;
            while (!caught && std::chrono::steady_clock::now() < deadline) {
                caught = writesInto(program.pid(), folder.path(), before);
                if (!caught && ::waitpid(program.pid(), nullptr, WNOHANG) != 0) break;
            }
            if (caught) {
                std::this_thread::sleep_for(std::chrono::milliseconds(attempt % 3 * 2));
                ::kill(program.pid(), SIGKILL);
            }
            const int code = program.wait();
            if (code == -1) {
                ++kills;
                EXPECT_EQ(names(), before);
            } else {
                EXPECT_EQ(code, 0) << errText();
            }
        }
        EXPECT_GT(kills, 0) << command[0] << " always ended before the kill";
    }
}

TEST_F(CliBinaryOutputTest, ALinkAnotherUserPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
    createWallet();
    addCategory("Cards");
    addCard("Cards", "500", "Visa", {"--notes", "the secret"});
    const std::string picture = folder.file("scan.png");
    writeFile(picture, {1, 2, 3, 4});
    ASSERT_EQ(runWithPassword({"set", wallet, "Visa", "--picture", picture, "--unchecked"}).code, 0);

    const std::string shared = folder.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = folder.file("victim.txt");
    const std::string planted = shared + "/out.txt";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"export", wallet, planted},
          std::vector<std::string>{"extract", wallet, "Visa", "--picture", planted}}) {
        SCOPED_TRACE(command[0]);
        writeFile(victim, {'m', 'i', 'n', 'e'});
        std::vector<std::string> args{"--password-stdin"};
        args.insert(args.end(), command.begin(), command.end());
        Started program(args, std::string(kPassword) + "\n", errPath);
        EXPECT_EQ(program.wait(), 6);
        EXPECT_EQ(errText(), "stashfolio-cli: cannot create a file for " + planted +
                                 ": it is a link in a shared folder that another user made, so it was not followed\n");
        EXPECT_EQ(fileBytes(victim), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
    }
    // The user's own link there is followed, as the kernel would.
    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    Started program({"--password-stdin", "export", wallet, planted}, std::string(kPassword) + "\n", errPath);
    EXPECT_EQ(program.wait(), 0) << errText();
    EXPECT_THAT(fileContents(victim), HasSubstr("the secret"));
}

}  // namespace
}  // namespace stashfolio::testing
