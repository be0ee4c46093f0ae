// The built program itself, run as a user's shell runs it: the wiring from main() to the
// commands, real standard streams and exit codes, and the lock seen from another process.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
        const std::string outPath = folder.file("stdout.txt");
        const std::string errPath = folder.file("stderr.txt");
        std::ofstream(inPath) << input;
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
    EXPECT_THAT(help.out, HasSubstr("Usage: stashfolio-cli [--password-stdin] COMMAND WALLET [ARGS]"));
    EXPECT_THAT(help.out, HasSubstr("  4  wrong, missing or mismatched password"));
    EXPECT_EQ(runProgram("frobnicate").code, 2);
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

TEST_F(CliBinaryTest, AWalletHeldByAnotherProcessIsInUse) {
    const std::string path = folder.file("held.stw");
    ASSERT_EQ(runProgram("--password-stdin create '" + path + "' --no-default-categories", "pw\n").code, 0);
    platform::PosixFileSystem files;
    const auto held = files.openExclusive(path);
    ASSERT_TRUE(held);
    const ProgramRun listed = runProgram("ls '" + path + "'");
    EXPECT_EQ(listed.code, 6);
    EXPECT_THAT(listed.err, HasSubstr("in use"));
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

}  // namespace
}  // namespace stashfolio::testing
