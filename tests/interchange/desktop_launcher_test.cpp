#include "interchange/desktop_launcher.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace stashfolio::interchange {
namespace {

// A stand-in for xdg-open that writes down its arguments and ends as the last line says.
std::string opener(const testing::TempFolder& folder, const std::string& name, const std::string& ending) {
    const std::string path = folder.file("opener-" + name);
    {
        std::ofstream out(path);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder.file("args") << "'\n"
            << ending << "\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopLauncherTest, TellsWhenNoProgramTookTheAddress) {
    testing::TempFolder folder;
    const QUrl url("http://example.org/a b?x=1&y=$(id)");
    const struct {
        const char* what;
        std::string program;
        bool reported;
    } cases[] = {
        {"taken", opener(folder, "0", "exit 0"), false},
        {"no program for it", opener(folder, "3", "exit 3"), true},
        {"the program failed", opener(folder, "4", "exit 4"), true},
        {"the opener crashed", opener(folder, "crash", "kill -SEGV $$"), true},
        {"no opener on the machine", folder.file("none/xdg-open"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.file("args"));
        std::vector<QUrl> notTaken;
        DesktopLauncher launcher([&notTaken](const QUrl& u) { notTaken.push_back(u); },
                                 QString::fromStdString(c.program));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(launcher.open(url));
        if (c.reported) {
            // Told as the opener ends, long before a deadline far away.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !notTaken.empty(); }, 30000));
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
            EXPECT_EQ(notTaken, std::vector<QUrl>{url});
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder.file("args")); }, 5000));
            QTest::qWait(100);
            EXPECT_TRUE(notTaken.empty());
        }
        if (std::filesystem::exists(folder.file("args"))) {
            // One argument, the address as it is encoded, with no shell in between.
            EXPECT_EQ(contentOf(folder.file("args")), url.toString(QUrl::FullyEncoded).toStdString() + "\n");
        }
    }
}

}  // namespace
}  // namespace stashfolio::interchange
