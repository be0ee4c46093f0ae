// How clip reaches the clipboard: which program the session offers, and the holding program's
// life as clip sees it. Here a shell stands in for the clipboard program, keeping "the
// clipboard" in a file; the real xclip on a virtual display is tried by clip_under_xvfb.sh.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/clipboard_holder.h"
#include "support/temp_folder.h"

namespace stashfolio::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(ClipboardChoiceTest, WaylandWithItsToolsElseX11ElseNoDisplay) {
    testing::TempFolder withTools;
    testing::TempFolder withoutTools;
    for (const char* tool : {"wl-copy", "wl-paste"}) {
        std::ofstream(withTools.file(tool)) << "#!/bin/sh\n";
        ::chmod(withTools.file(tool).c_str(), 0755);
    }
    const std::string tools = withTools.path().string();
    const std::string none = withoutTools.path().string();
    const std::string both = none + ":" + tools;
    const struct {
        const char* wayland;
        const char* x11;
        const char* path;
        bool display;
        const char* program;  // "": none
    } cases[] = {
        {"wayland-0", ":0", both.c_str(), true, "wl-copy"},
        {"wayland-0", nullptr, tools.c_str(), true, "wl-copy"},
        {"wayland-0", ":0", none.c_str(), true, "xclip"},  // XWayland, without wl-clipboard
        {nullptr, ":0", tools.c_str(), true, "xclip"},
        {"wayland-0", nullptr, none.c_str(), true, ""},
        {"", "", tools.c_str(), false, ""},
        {nullptr, nullptr, nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " + (c.x11 ? c.x11 : "-") + " " +
                     (c.path ? c.path : "-"));
        const ClipboardChoice choice = clipboardProgramFor(c.wayland, c.x11, c.path);
        EXPECT_EQ(choice.display, c.display);
        EXPECT_EQ(choice.program ? choice.program->name : "", c.program);
    }
}

class ClipboardHolderTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    const std::string board = folder.file("board");
    const std::string argsSeen = folder.file("args");

    // Holds "the clipboard" by writing its standard input to the board and staying until the
    // board is emptied or it is ended; it writes down its command line too.
    ClipboardProgram fakeProgram(const std::string& stay = "while [ -s \"$1\" ]; do sleep 0.05; done") {
        return {"fakeclip",
                {"sh", "-c", "echo \"$@\" > '" + argsSeen + "'; cat > \"$1\"; " + stay, "fakeclip", board},
                {"cat", board}};
    }

    std::string contentsOf(const std::string& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(ClipboardHolderTest, TheValueGoesInOnStandardInputAndIsTakenOffAtTheTime) {
    ClipboardHolder holder(fakeProgram());
    const Status held = holder.hold("s3cr3t value");
    ASSERT_TRUE(held.ok()) << held.failure().message;
    EXPECT_EQ(contentsOf(board), "s3cr3t value");
    EXPECT_THAT(contentsOf(argsSeen), ::testing::Not(HasSubstr("s3cr3t")));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(holder.wait(300ms), HoldEnd::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

TEST_F(ClipboardHolderTest, AProgramThatLetsGoEndsTheWaitAtOnce) {
    ClipboardHolder holder(fakeProgram());
    ASSERT_TRUE(holder.hold("4321").ok());
    std::ofstream(board, std::ios::trunc).close();  // another program took the clipboard
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(holder.wait(60s), HoldEnd::Replaced);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

// The holding program dying, while the value goes in or while it is held, is noticed as it
// dies: each answer arrives long before a deadline far away.
TEST_F(ClipboardHolderTest, AHoldingProgramThatDiesIsNoticedAtOnce) {
    const auto started = std::chrono::steady_clock::now();
    ClipboardHolder starting({"fakeclip", {"sh", "-c", "head -c 2 >/dev/null; kill -KILL $$"}, {"cat", board}});
    const Status held = starting.hold("4321", 30s);
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.failure().code, ExitCode::NoDisplay);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    ClipboardHolder holding(fakeProgram("sleep 1; kill -KILL $$"));
    ASSERT_TRUE(holding.hold("4321").ok());
    const auto waiting = std::chrono::steady_clock::now();
    EXPECT_EQ(holding.wait(30s), HoldEnd::Replaced);
    EXPECT_LT(std::chrono::steady_clock::now() - waiting, 5s);
}

TEST_F(ClipboardHolderTest, FailuresToHoldAreSaid) {
    const struct {
        const char* name;
        ClipboardProgram program;
        ExitCode code;
        const char* message;
    } cases[] = {
        {"missing", {"nosuchclip", {"stashfolio-no-such-clip"}, {"cat", board}}, ExitCode::Failure,
         "nosuchclip is not installed; clip needs it to reach the clipboard"},
        {"no display", {"fakeclip", {"sh", "-c", "cat >/dev/null; exit 1"}, {"cat", board}}, ExitCode::NoDisplay,
         "fakeclip could not put the value on the clipboard (it ended with 1): the display cannot be reached"},
        {"never there", {"fakeclip", {"sh", "-c", "cat >/dev/null; sleep 30"}, {"cat", board}}, ExitCode::Failure,
         "fakeclip did not take the clipboard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHolder holder(c.program);
        const Status held = holder.hold("4321", 500ms);
        ASSERT_FALSE(held.ok());
        EXPECT_EQ(held.failure().code, c.code);
        EXPECT_EQ(held.failure().message, c.message);
    }
}

}  // namespace
}  // namespace stashfolio::cli
