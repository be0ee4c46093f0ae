// The built program itself, run as a user's shell runs it: the wiring from main() to the
// commands, real standard streams and exit codes, and the lock seen from another process.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <cstring>

#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CliBinaryTest : public ::testing::Test {
protected:
    TempFolder folder;
    // What the program keeps of the test's wallets stays in the test's folder.
    CliBinaryTest() { ::setenv("XDG_DATA_HOME", folder.file("data-home").c_str(), 1); }

    std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the program with these arguments (already quoted for the shell) and this input.
    // The paths of the temporary folder hold no characters the shell would read.
    ProgramRun runProgram(const std::string& args, const std::string& input = {},
                          const std::string& program = STASHFOLIO_CLI_PATH) {
        const std::string inPath = folder.file("stdin.txt");
        std::ofstream(inPath) << input;
        return runProgramReading(args, inPath, program);
    }

    // As runProgram, with standard input opened from this path.
    ProgramRun runProgramReading(const std::string& args, const std::string& inPath,
                                 const std::string& program = STASHFOLIO_CLI_PATH) {
        const std::string outPath = folder.file("stdout.txt");
        const std::string errPath = folder.file("stderr.txt");
        const std::string command = "'" + program + "' " + args + " <'" + inPath +
                                    "' >'" + outPath + "' 2>'" + errPath + "'";
        const int status = std::system(command.c_str());
        ProgramRun result;
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(outPath);
        result.err = slurp(errPath);
        return result;
    }
};

TEST_F(CliBinaryTest, HelpListsTheCommandsAndExitCodes) {
    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: stashfolio-cli [--password-stdin] [--wait SECONDS] COMMAND WALLET [ARGS]"));
    EXPECT_THAT(help.out, HasSubstr("  4  wrong, missing or mismatched password"));
    EXPECT_EQ(runProgram("frobnicate").code, 2);
}

TEST_F(CliBinaryTest, GeneratePrintsOnlyTheNewSecret) {
    const ProgramRun password = runProgram("generate --length 32 --classes lower,digits --avoid 01l");
    ASSERT_EQ(password.code, 0) << password.err;
    EXPECT_TRUE(password.err.empty());
    EXPECT_THAT(password.out, ::testing::MatchesRegex("[a-km-z2-9]{32}\n"));
    EXPECT_NE(runProgram("generate").out, runProgram("generate").out);

    const ProgramRun phrase = runProgram("generate --words 6 --separator .");
    ASSERT_EQ(phrase.code, 0) << phrase.err;
    EXPECT_THAT(phrase.out, ::testing::MatchesRegex("([a-z]+\\.){5}[a-z]+\n"));

    for (const char* wrong : {"generate --length 3", "generate --length 129", "generate --words 0", "generate --words 21",
                              "generate --classes lower,emoji", "generate --words 3 --length 10",
                              "generate --separator x", "generate --classes digits --avoid 0123456789", "generate extra"}) {
        const ProgramRun refused = runProgram(wrong);
        EXPECT_EQ(refused.code, 2) << wrong;
        EXPECT_TRUE(refused.out.empty()) << wrong;
        EXPECT_FALSE(refused.err.empty()) << wrong;
    }
}

// As cron runs it: exit 1 with the findings when there are any, 0 when there are none.
TEST_F(CliBinaryTest, HealthExitsOneWhenItFindsSomethingAndNeverPrintsAValue) {
    const std::string wallet = "'" + folder.file("w.stw") + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Logins --protected").code, 0);
    ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Logins --form 535 --name Mail "
                         "--field 'Password=Vq9#mT2!rX7$kLp4'",
                         "pw\n").code,
              0);
    const ProgramRun clean = runProgram("--password-stdin health " + wallet, "pw\n");
    EXPECT_EQ(clean.code, 0) << clean.err;
    EXPECT_THAT(clean.out, HasSubstr("Weak: 0\n"));
    ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Logins --form 535 --name Shop "
                         "--field Password=letmein",
                         "pw\n").code,
              0);
    const ProgramRun found = runProgram("--password-stdin health " + wallet, "pw\n");
    EXPECT_EQ(found.code, 1) << found.err;
    EXPECT_THAT(found.out, HasSubstr("Logins / Shop  ["));
    EXPECT_THAT(found.out, ::testing::Not(HasSubstr("letmein")));
    EXPECT_TRUE(found.err.empty()) << found.err;
}

TEST_F(CliBinaryTest, CreateAddAndShowThroughThePipe) {
    const std::string wallet = "'" + folder.file("w.stw") + "'";
    const ProgramRun created = runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n");
    ASSERT_EQ(created.code, 0) << created.err;
    ASSERT_EQ(runProgram("add-category " + wallet + " Vault --protected").code, 0);
    const ProgramRun added = runProgram("--password-stdin add-card " + wallet +
                                            " --category Vault --form 500 --name Visa --field PIN=4321",
                                        "pw\n");
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "53250\n");

    const ProgramRun shown = runProgram("--password-stdin show " + wallet + " Visa --reveal --json", "pw\n");
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("\"label\": \"PIN\",\n      \"kind\": \"text\",\n      \"hidden\": true,\n"
                                     "      \"value\": \"4321\"\n"));
    EXPECT_EQ(runProgram("--password-stdin show " + wallet + " Visa", "nope\n").code, 4);
}

// What the README shows a new user: the PIN stored in a common category is not in the file
// for `strings -e l` to find, nor is what an import brings; set-category undoes and redoes it.
TEST_F(CliBinaryTest, WhatTheToolMakesKeepsItsSecretsOutOfTheFileUnlessTold) {
    if (std::system("command -v strings >/dev/null 2>&1") != 0) GTEST_SKIP() << "strings (binutils) is not installed";
    const std::string wallet = "'" + folder.file("home.stw") + "'";
    const auto readable = [&](const std::string& value) {
        const ProgramRun found = runProgram("-e l " + wallet, {}, "strings");
        EXPECT_EQ(found.code, 0) << found.err;
        return found.out.find(value) != std::string::npos;
    };
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --default-categories", "pw\n").code, 0);
    const ProgramRun added = runProgram("--password-stdin add-card " + wallet +
                                            " --category Banking --form 500 --name Visa --field-stdin PIN",
                                        "pw\n4321\n");
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_TRUE(readable("Visa"));  // names are never enciphered
    EXPECT_FALSE(readable("4321"));

    const ProgramRun plain = runProgram("--password-stdin set-category " + wallet + " Banking --unprotected", "pw\n");
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "'Banking' is not protected: its 1 card is stored unenciphered\n");
    EXPECT_TRUE(readable("4321"));
    ASSERT_EQ(runProgram("--password-stdin set-category " + wallet + " Banking --protected", "pw\n").code, 0);
    EXPECT_FALSE(readable("4321"));

    const std::string source = folder.file("export.csv");
    std::ofstream(source) << "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                             "\"Root/Mail\",\"Inbox\",\"me\",\"Hunter2pass\",\"\",\"\"\n";
    const ProgramRun imported = runProgram("--password-stdin import " + wallet + " '" + source + "'", "pw\n");
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_FALSE(readable("Hunter2pass"));
    EXPECT_THAT(runProgram("ls " + wallet).out, HasSubstr("Mail  [53254]  (protected)\n  Inbox  ["));
}

// Without a graphical session clip says so before it asks for a password, and exits 7; the
// timeout is checked at its limits first. The copy itself is tried under a virtual display by
// clip_under_xvfb.sh.
TEST_F(CliBinaryTest, ClipWithoutADisplaySaysSoAndAsksNothing) {
    const std::string wallet = "'" + folder.file("w.stw") + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Vault --protected").code, 0);
    ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Vault --form 500 --name Visa --field PIN=4321",
                         "pw\n").code, 0);
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const struct {
        const char* timeout;
        int code;
    } cases[] = {{"", 7}, {" --timeout 1", 7}, {" --timeout 86400", 7}, {" --timeout 0", 2},
                 {" --timeout 86401", 2}, {" --timeout 1.5", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        // No password on standard input: a command that asked for one would fail with 4.
        const ProgramRun run = runProgram("--password-stdin clip " + wallet + " Visa" + c.timeout);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.code == 7 ? "no display: clip needs a graphical session" : "--timeout"));
        EXPECT_THAT(run.err, ::testing::Not(HasSubstr("4321")));
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

// With a display named but not there, clip still finds the value first: what it cannot copy
// is said with its own code, and the copy itself fails for the display.
TEST_F(CliBinaryTest, ClipSaysWhatItCannotCopy) {
    const std::string wallet = "'" + folder.file("w.stw") + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Vault --protected").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Plain").code, 0);
    ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Vault --form 500 --name Visa --field PIN=4321",
                         "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-card " + wallet + " --category Plain --form 502 --name Open --field 503=Northbank").code, 0);
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":1999", 1);
    const struct {
        const char* args;
        const char* input;
        int code;
        const char* message;
    } cases[] = {
        {" Visa", "pw\n", 7, "the display cannot be reached"},
        {" Visa", "nope\n", 4, "password"},
        {" Visa 501", "pw\n", 3, "is empty"},
        {" Visa Nosuchfield", "pw\n", 3, "Nosuchfield"},
        {" Open", "pw\n", 3, "card 'Open' has no hidden field with a value; name a FIELD"},
        {" Nobody", "pw\n", 3, "Nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ProgramRun run = runProgram("--password-stdin clip " + wallet + c.args, c.input);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr("4321")));
    }
    if (display.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", display.c_str(), 1);
    }
}

// Broken bytes behind the first category hide the card behind them: the listing exits 0 as
// before and the warning reaches the real standard error.
TEST_F(CliBinaryTest, DamageThatHidesCardsIsWarnedOfOnStandardError) {
    const std::string path = folder.file("w.stw");
    const std::string wallet = "'" + path + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Home").code, 0);
    ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Home --form 500 --name Door", "pw\n").code, 0);
    const std::uintmax_t card = store::format::kHeaderSize + store::format::kRecordSize;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(card));
        file.put('\0');
    }
    const std::uintmax_t hidden = std::filesystem::file_size(path) - card;

    const ProgramRun listed = runProgram("ls " + wallet);
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "Home  [53249]\n");
    EXPECT_EQ(listed.err, "stashfolio-cli: warning: " + path + ": " + std::to_string(hidden) + " bytes after offset " +
                              std::to_string(card) + " could not be read; cards there are hidden; run rebuild\n");
}

// Without --wait a wallet held by another process is refused at once, saying what to do;
// with it the command waits until the wallet is let go.
TEST_F(CliBinaryTest, AWalletHeldByAnotherProcessIsInUseOrWaitedFor) {
    const std::string path = folder.file("held.stw");
    ASSERT_EQ(runProgram("--password-stdin create '" + path + "' --no-default-categories", "pw\n").code, 0);
    platform::PosixFileSystem files;
    auto held = files.openExclusive(path);
    ASSERT_TRUE(held);
    // It still holds the wallet when this returns: the refusal did not wait.
    const ProgramRun listed = runProgram("ls '" + path + "'");
    EXPECT_EQ(listed.code, 6);
    EXPECT_EQ(listed.err, "stashfolio-cli: cannot open " + path +
                              ": it is in use by another program; close it in the desktop program or the other "
                              "command, or let this one wait with --wait SECONDS\n");
    const ProgramRun waitedInVain = runProgram("ls '" + path + "' --wait 1");
    EXPECT_EQ(waitedInVain.code, 6);
    EXPECT_THAT(waitedInVain.err, HasSubstr("close it in the desktop program or the other command (waited 1 second)"));

    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        held.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun waited = runProgram("--wait 300 add-category '" + path + "' Later");
    const auto took = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(waited.code, 0) << waited.err;
    EXPECT_LT(took, std::chrono::seconds(150));
    EXPECT_THAT(runProgram("ls '" + path + "'").out, HasSubstr("Later"));
}

// A standard input that cannot be read (a folder gives EISDIR) is no empty input: nothing is
// added, and the user is told.
TEST_F(CliBinaryTest, AStandardInputThatCannotBeReadAddsNothing) {
    const std::string path = folder.file("w.stw");
    const std::string wallet = "'" + path + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Plain").code, 0);
    const std::string add = "add-card " + wallet + " --category Plain --form 500 --name Visa";
    for (const std::string& args : {add + " --notes-stdin", "--password-stdin " + add}) {
        SCOPED_TRACE(args);
        const ProgramRun added = runProgramReading(args, "/");
        EXPECT_EQ(added.code, 6);
        EXPECT_EQ(added.err, "stashfolio-cli: cannot read standard input\n");
        EXPECT_EQ(added.out, "");
    }
    EXPECT_THAT(runProgram("ls " + wallet).out, ::testing::Not(HasSubstr("Visa")));
}

// In a child just forked: becomes the program with these arguments, or ends.
[[noreturn]] void execProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(STASHFOLIO_CLI_PATH)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(STASHFOLIO_CLI_PATH, argv.data());
    ::_exit(127);
}

// A terminal of its own for one run of the program: the program's /dev/tty is the far end,
// and this end reads what it shows.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        farName_ = ::ptsname(master_);
        // Held open here too, so the terminal's settings can be read after the program ends.
        far_ = ::open(farName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PseudoTerminal() {
        if (far_ >= 0) ::close(far_);
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return far_ >= 0; }

    // Starts the program in a new session whose controlling terminal is this one.
    pid_t start(const std::vector<std::string>& args) const {
        const pid_t child = ::fork();
        if (child != 0) return child;
        ::setsid();
        const int terminal = ::open(farName_.c_str(), O_RDWR);  // becomes the controlling terminal
        const int nothing = ::open("/dev/null", O_RDWR);
        if (terminal < 0 || nothing < 0) ::_exit(127);
        ::dup2(nothing, 0);
        ::dup2(nothing, 1);
        ::dup2(nothing, 2);
        execProgram(args);
    }

    // Typed at the keyboard.
    void type(const std::string& keys) const { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    // Waits (at most about ten seconds) until the program has turned echo off to read.
    bool waitUntilSilent() const {
        for (int i = 0; i < 200 && echoes(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !echoes();
    }

    bool echoes() const {
        termios settings{};
        return ::tcgetattr(far_, &settings) == 0 && (settings.c_lflag & ECHO) != 0 &&
               (settings.c_lflag & ICANON) != 0;
    }

    // What the program showed until the text appeared; the reading gives up after `limit`
    // so that a program that never prompts fails the test instead of hanging it.
    std::string waitFor(const std::string& text, std::chrono::seconds limit) const {
        std::string shown;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) break;
            shown.append(chunk, static_cast<std::size_t>(n));
        }
        return shown;
    }

private:
    int master_ = -1;
    int far_ = -1;
    std::string farName_;
};

std::string limitsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program ended at the password prompt by a signal puts the terminal back as it found it
// (echo on) and still ends by that signal, as a shell or a service manager expects.
TEST_F(CliBinaryTest, ASignalAtThePasswordPromptLeavesTheTerminalEchoing) {
    const std::string path = folder.file("w.stw");
    ASSERT_EQ(runProgram("--password-stdin create '" + path + "' --no-default-categories", "pw\n").code, 0);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        PseudoTerminal terminal;
        ASSERT_TRUE(terminal.ready());
        ASSERT_TRUE(terminal.echoes());
        const pid_t program = terminal.start({"passwd", path});
        ASSERT_GT(program, 0);
        EXPECT_THAT(terminal.waitFor("Password for ", std::chrono::seconds(20)), HasSubstr("Password for "));
        // The prompt is shown before echo goes off; wait for the second step too.
        EXPECT_TRUE(terminal.waitUntilSilent());
        // A crash here would leave no core file with the password in it.
        EXPECT_THAT(limitsOf(program), ::testing::ContainsRegex("Max core file size +0 +0 "));

        ASSERT_EQ(::kill(program, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(terminal.echoes());
    }
}

// Secret values reach the wallet without a trace in the process list: through the pipe after
// the password, or typed on the terminal without echo.
TEST_F(CliBinaryTest, FieldValuesFromThePipeAndFromTheTerminal) {
    const std::string path = folder.file("w.stw");
    const std::string wallet = "'" + path + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + wallet + " Vault --protected").code, 0);
    const ProgramRun piped = runProgram("--password-stdin add-card " + wallet +
                                            " --category Vault --form 500 --name Visa --field-stdin PIN --notes-stdin",
                                        "pw\n4321\nkeep it safe\n");
    ASSERT_EQ(piped.code, 0) << piped.err;
    const ProgramRun shown = runProgram("--password-stdin show " + wallet + " Visa --reveal", "pw\n");
    EXPECT_THAT(shown.out, HasSubstr("\nPIN: 4321\n\nNotes:\n  keep it safe\n"));

    // Typed on the terminal, for a card of a plain category: no password is asked.
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ready());
    int status = 0;
    ASSERT_EQ(runProgram("add-category " + wallet + " Plain").code, 0);
    ASSERT_EQ(runProgram("add-card " + wallet + " --category Plain --form 500 --name Shop").code, 0);
    const pid_t asking = terminal.start({"set", path, "Shop", "--field-ask", "PIN"});
    ASSERT_GT(asking, 0);
    std::string screen = terminal.waitFor("Type the value of field 'PIN': ", std::chrono::seconds(20));
    ASSERT_TRUE(terminal.waitUntilSilent());
    terminal.type("8642\n");
    screen += terminal.waitFor("Repeat the value of field 'PIN': ", std::chrono::seconds(20));
    ASSERT_TRUE(terminal.waitUntilSilent());
    terminal.type("8642\n");
    ASSERT_EQ(::waitpid(asking, &status, 0), asking);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    screen += terminal.waitFor("\n", std::chrono::seconds(1));
    EXPECT_THAT(screen, ::testing::Not(HasSubstr("8642")));
    EXPECT_TRUE(terminal.echoes());
    EXPECT_THAT(runProgram("show " + wallet + " Shop --reveal").out, HasSubstr("\nPIN: 8642\n"));
}

// The program started with a pipe as its standard input that the test holds: it waits at its
// password prompt until the test writes to the pipe.
class PipedRun {
public:
    PipedRun(const std::vector<std::string>& args, const std::string& errPath) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int nothing = ::open("/dev/null", O_WRONLY);
            if (err < 0 || nothing < 0) ::_exit(127);
            ::dup2(ends[0], 0);
            ::dup2(nothing, 1);
            ::dup2(err, 2);
            execProgram(args);
        }
        ::close(ends[0]);
        input_ = ends[1];
    }
    ~PipedRun() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;

    pid_t pid() const { return pid_; }
    // Writes the input, ends it and gives the exit code.
    int finish(const std::string& input) {
        const bool written = ::write(input_, input.data(), input.size()) == static_cast<ssize_t>(input.size());
        ::close(input_);
        input_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return written && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Whether the process has the file open, as its list of descriptors shows.
bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(path, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == wanted) return true;
    }
    return false;
}

// Waits until the process holds the file; gives how long that took, or none after the deadline.
std::optional<std::chrono::milliseconds> waitUntilHeld(pid_t pid, const std::string& path,
                                                       std::chrono::seconds deadline) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < deadline) {
        if (holdsOpen(pid, path)) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// A sync tool renames its copy over the wallet while the program waits for the password: the
// change is refused with its own message and exit code, the copy stays as it came, and no file
// of the program is left beside it.
class ReplacedWhileWaitingTest : public CliBinaryTest {
protected:
    std::string path;
    std::string theirs;

    void SetUp() override {
        path = folder.file("w.stw");
        theirs = folder.file("theirs.tmp");
        const std::string wallet = "'" + path + "'";
        ASSERT_EQ(runProgram("--password-stdin create " + wallet + " --no-default-categories", "pw\n").code, 0);
        ASSERT_EQ(runProgram("add-category " + wallet + " Vault --protected").code, 0);
        ASSERT_EQ(runProgram("add-category " + wallet + " Plain").code, 0);
        ASSERT_EQ(runProgram("--password-stdin add-card " + wallet + " --category Vault --form 500 --name Visa", "pw\n")
                      .code, 0);
        ASSERT_EQ(runProgram("add-card " + wallet + " --category Plain --form 500 --name Shop").code, 0);
        std::filesystem::copy_file(path, theirs);
        ASSERT_EQ(runProgram("add-category '" + theirs + "' 'From the other machine'").code, 0);
    }

    void replace() { ASSERT_EQ(std::rename(theirs.c_str(), path.c_str()), 0); }

    void expectRefusedAndUntouched(int code, const std::string& err, const std::string& replacement) {
        EXPECT_EQ(code, 6);
        EXPECT_EQ(err, "stashfolio-cli: " + path +
                           " was replaced or changed by another program since it was opened; nothing was changed\n");
        EXPECT_EQ(slurp(path), replacement);
        std::vector<std::string> besideWallet;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("w.stw")) besideWallet.push_back(name);
        }
        EXPECT_EQ(besideWallet, std::vector<std::string>{"w.stw"}) << "no new file of the program beside it";
    }
};

TEST_F(ReplacedWhileWaitingTest, AtThePasswordReadFromAPipe) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {{"--password-stdin", "passwd", path}, "pw\nnew\n"},
        {{"--password-stdin", "set", path, "Visa", "--field", "PIN=1234"}, "pw\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        if (!std::filesystem::exists(theirs)) std::filesystem::copy_file(path, theirs);
        const std::string replacement = slurp(theirs);
        const std::string errPath = folder.file("stderr.txt");
        PipedRun run(c.args, errPath);
        ASSERT_GT(run.pid(), 0);
        const auto held = waitUntilHeld(run.pid(), path, std::chrono::seconds(60));
        ASSERT_TRUE(held);
        EXPECT_LT(*held, std::chrono::seconds(10));
        replace();
        const int code = run.finish(c.input);
        expectRefusedAndUntouched(code, slurp(errPath), replacement);
    }
}

// A change of a plain card needs no password; the program waits for the value typed on the
// terminal instead, and the replacement lands then.
TEST_F(ReplacedWhileWaitingTest, AtAValueTypedOnTheTerminal) {
    const std::string replacement = slurp(theirs);
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ready());
    const pid_t asking = terminal.start({"set", path, "Shop", "--field-ask", "PIN"});
    ASSERT_GT(asking, 0);
    const std::string screen = terminal.waitFor("Type the value of field 'PIN': ", std::chrono::seconds(60));
    ASSERT_TRUE(terminal.waitUntilSilent());
    replace();
    terminal.type("8642\n");
    terminal.waitFor("Repeat the value of field 'PIN': ", std::chrono::seconds(60));
    ASSERT_TRUE(terminal.waitUntilSilent());
    terminal.type("8642\n");
    int status = 0;
    ASSERT_EQ(::waitpid(asking, &status, 0), asking);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 6) << "status " << status;
    EXPECT_EQ(slurp(path), replacement);
    EXPECT_THAT(runProgram("ls '" + path + "'").out, HasSubstr("From the other machine"));
}

// The tool runs where no desktop is installed: nothing it links may pull in Qt's GUI, and it
// loads the resource library itself when it starts, so a missing library is reported instead
// of refused by the loader.
TEST_F(CliBinaryTest, TheProgramLinksNeitherQtGuiNorTheResourceLibrary) {
    const std::string listing = folder.file("ldd.txt");
    const std::string command = std::string("ldd '") + STASHFOLIO_CLI_PATH + "' >'" + listing + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string libraries = slurp(listing);
    EXPECT_THAT(libraries, ::testing::Not(HasSubstr("libstashfolioprores")));
    EXPECT_THAT(libraries, ::testing::Not(HasSubstr("libQt6Gui")));
    EXPECT_THAT(libraries, ::testing::Not(HasSubstr("libQt6Widgets")));
}

// The program copied into a folder of its own, with the resource library beside it, in the
// lib/stashfolio folder of an installed layout, or nowhere.
TEST_F(CliBinaryTest, FindsItsResourceLibraryBesideItOrInTheInstalledLayoutAndSaysWhenItIsMissing) {
    namespace fs = std::filesystem;
    const fs::path built(STASHFOLIO_CLI_PATH);
    const fs::path library = built.parent_path() / "libstashfolioprores.so";
    struct Layout {
        const char* name;
        const char* programFolder;
        const char* libraryFolder;  // null: no library anywhere near
    };
    const Layout layouts[] = {
        {"beside", "beside", "beside"},
        {"installed", "installed/bin", "installed/lib/stashfolio"},
        {"alone", "alone", nullptr},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const fs::path program = fs::path(folder.file(layout.programFolder)) / built.filename();
        fs::create_directories(program.parent_path());
        fs::copy_file(built, program);
        if (layout.libraryFolder) {
            const fs::path libraryFolder = folder.file(layout.libraryFolder);
            fs::create_directories(libraryFolder);
            fs::copy_file(library, libraryFolder / library.filename());
        }
        const ProgramRun listed = runProgram("forms", {}, program.string());
        if (layout.libraryFolder) {
            EXPECT_EQ(listed.code, 0) << listed.err;
            EXPECT_THAT(listed.out, HasSubstr("500  Credit card\n"));
        } else {
            EXPECT_EQ(listed.code, 1);
            EXPECT_EQ(listed.out, "");
            EXPECT_EQ(listed.err, "stashfolio-cli: Unable to load required Stashfolio Pro resource library "
                                  "<libstashfolioprores.so>.\n\nPlease re-install Stashfolio Pro.\n");
        }
    }
}

TEST_F(CliBinaryTest, ACardASyncToolOverwroteIsToldOfAndRecoveredAndEarlierVersionsRestored) {
    const std::string wallet = folder.file("synced.stw");
    const std::string quoted = "'" + wallet + "'";
    ASSERT_EQ(runProgram("--password-stdin create " + quoted + " --no-default-categories", "pw\n").code, 0);
    ASSERT_EQ(runProgram("add-category " + quoted + " Bank").code, 0);
    std::filesystem::copy_file(wallet, folder.file("sync-tool-copy"));
    ASSERT_EQ(runProgram("add-card " + quoted + " --category Bank --form 500 --name Visa").code, 0);
    std::filesystem::rename(folder.file("sync-tool-copy"), wallet);

    const ProgramRun listed = runProgram("ls " + quoted);
    EXPECT_EQ(listed.code, 0);
    EXPECT_THAT(listed.err, HasSubstr("1 card written on this computer is missing from " + wallet +
                                      "; a sync tool probably overwrote it"));
    const ProgramRun recovered = runProgram("recover " + quoted);
    ASSERT_EQ(recovered.code, 0) << recovered.err;
    EXPECT_EQ(recovered.out, "put back card 53250  Visa\n");
    EXPECT_THAT(runProgram("ls " + quoted).out, HasSubstr("Visa"));

    const ProgramRun versions = runProgram("backups " + quoted);
    ASSERT_EQ(versions.code, 0);
    EXPECT_THAT(versions.out, HasSubstr("1  "));
    EXPECT_THAT(versions.out, HasSubstr(folder.file("data-home/stashfolio/backups/synced-")));
    ASSERT_EQ(runProgram("restore " + quoted + " 1").code, 0);
    EXPECT_THAT(runProgram("ls " + quoted).out, ::testing::Not(HasSubstr("Visa")));
}

}  // namespace
}  // namespace stashfolio::testing
