// The guide F1 opens: the Guide setting first, else the guide that comes with the program,
// found from the program's folder in an installation and in a build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "app/guide_location.h"
#include "support/temp_folder.h"

namespace stashfolio::app {
namespace {

using testing::TempFolder;

QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The parent folders come first because an output stream does not create them. The temporary
// stream closes at the end of its statement, so the file is complete on return.
void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "<html></html>";
}

TEST(GuideLocationTest, TheSettingWinsAndTheBundledGuideIsFoundBesideTheProgram) {
    TempFolder folder;
    const auto prefix = folder.path() / "prefix";
    const auto installed = prefix / "share/stashfolio/guide/index.html";
    const auto buildTree = folder.path() / "build";
    const auto built = buildTree / "guide/index.html";
    touch(installed);
    touch(built);
    std::filesystem::create_directories(prefix / "bin");
    // Never created on disk, so the first case shows that a setting is returned without a check
    // that its file exists.
    const std::string chosen = (folder.path() / "mine.html").string();

    struct Case {
        const char* what;
        // No value and an empty string both fall back to the bundled guide.
        std::optional<std::string> setting;
        std::filesystem::path programFolder;
        QString expected;
    };
    // The last program folder has no guide near it, yet a path is still expected: elsewhere/bin
    // gives elsewhere/share/stashfolio/guide/index.html.
    const Case cases[] = {
        {"setting, even a missing file", chosen, prefix / "bin", QString::fromStdString(chosen)},
        {"installed, no setting", std::nullopt, prefix / "bin", qs(installed)},
        {"installed, empty setting", std::string(), prefix / "bin", qs(installed)},
        {"build tree", std::nullopt, buildTree, qs(built)},
        {"nowhere: the installed place", std::nullopt, folder.path() / "elsewhere/bin",
         qs(folder.path() / "elsewhere/share/stashfolio/guide/index.html")},
    };
    for (const Case& c : cases) {
        // The paths are compared as text, so a result that still held "bin/../share" would fail.
        EXPECT_EQ(guideDocumentPath(c.setting, qs(c.programFolder)), c.expected) << c.what;
    }
}

// The guide shows its pictures from files beside it, the way it is installed and copied into
// the build tree, never from a path that leads out of its folder into the source tree.
TEST(GuideLocationTest, EveryPictureOfTheGuideLiesBesideIt) {
    const std::filesystem::path guide = std::filesystem::path(STASHFOLIO_BUILD_DIR) / "guide";
    std::ifstream in(guide / "index.html");
    ASSERT_TRUE(in) << guide;
    std::stringstream page;
    page << in.rdbuf();
    const std::string html = page.str();
    static const std::regex picture(R"re(<img src="([^"]+)")re");
    int pictures = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), picture), end; it != end; ++it, ++pictures) {
        const std::string name = (*it)[1];
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(guide / name)) << name;
    }
    EXPECT_GE(pictures, 3);
}

}  // namespace
}  // namespace stashfolio::app
