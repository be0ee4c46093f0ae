// The desktop program itself, copied alone into an empty folder, started on a virtual X
// display as a user starts it: without its resource library it must still start, say what is
// missing and end with exit code 0 once the box is answered.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace stashfolio::testing {
namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramBinaryTest, WithoutItsResourceLibraryItShowsTheMissingLibraryBoxAndEndsWithZero) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (scripts/setup)";
    TempFolder folder;
    const std::filesystem::path program = folder.path() / "alone" / "stashfolio";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(STASHFOLIO_PROGRAM_PATH, program);

    // The user's part: wait for the box titled "Error", then press Enter on it.
    const std::string script = folder.file("user.sh");
    const std::string report = folder.file("report.txt");
    std::ofstream(script) << "cd '" << program.parent_path().string() << "'\n"
                          << "HOME='" << folder.path().string() << "' XDG_CONFIG_HOME='" << folder.file("config")
                          << "' ./stashfolio & program=$!\n"
                          << "box=$(timeout 30 xdotool search --sync --name '^Error$' | head -n 1)\n"
                          << "if [ -z \"$box\" ]; then kill $program; fi\n"
                          << "xdotool windowfocus --sync \"$box\" key Return\n"
                          << "wait $program; code=$?\n"
                          << "echo \"box=${box:+shown} code=$code\" >'" << report << "'\n";
    const std::string command = "timeout 90 xvfb-run -a -s '-screen 0 1024x768x24' sh '" + script + "' >'" +
                                folder.file("log.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(folder.file("log.txt"));
    EXPECT_EQ(slurp(report), "box=shown code=0\n") << slurp(folder.file("log.txt"));
}

}  // namespace
}  // namespace stashfolio::testing
