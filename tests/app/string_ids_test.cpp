// Every string id the program shows has a text in the resource library: the named constants of
// the code, the dialog layouts' text ids, the status help and tooltip tables and the predefined
// categories. A missing id shows the user an empty box or label.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/commands/command_tables.h"
#include "forms/predefined_categories.h"
#include "support/resource_texts.h"

namespace stashfolio::testing {
namespace {

namespace fs = std::filesystem;

struct UsedId {
    std::uint32_t id;
    std::string where;  // file and name, for the failure message
};

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> filesUnder(const fs::path& folder, const std::set<std::string>& extensions) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string())) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Named numbers of the code that are not string ids although their type or name would say so.
const std::set<std::string> kOtherNumbers = {
    "kNotes", "kPictureBytes", "kPictureFormat", "kPictureName", "kSoundBytes", "kSoundName",  // payload items
    "kFirstCustomFormId", "kDefaultForm", "kFallbackForm",                                     // form ids
};
// Short names that stand for something else in a namespace of their own.
const std::set<std::string> kLocalNumbers = {"card_painter.cpp kName"};  // a font number

// The command ids are numbers of their own, whatever their names say.
const std::set<std::string> kFilesOfOtherNumbers = {"command_ids.h"};

// A named decimal constant is taken as a string id when it is a std::uint32_t (the type of the
// program's string ids) or its name speaks of a text, unless the name ends as a control,
// dialog, menu or count does.
bool namesAString(const std::string& type, const std::string& name) {
    static const std::regex textWord("Caption|Message|Text|Title|String|Address|Description|Copyright|Name|"
                                     "Tip|Heading|Question|Header");
    static const std::regex otherEnding(".*(Control|Button|Edit|Link|List|Box|Id|Menu|Count|Length|Chars|"
                                        "Command|Ms|Width|Attempts|Icon|Levels|Padding|Number)$");
    if (kOtherNumbers.count(name) || std::regex_match(name, otherEnding)) return false;
    return type == "std::uint32_t" || std::regex_search(name, textWord);
}

std::vector<UsedId> namedConstants() {
    static const std::regex constant(R"(constexpr\s+(std::uint32_t|int)\s+(k\w+)\s*=\s*([0-9]+)\s*;)");
    std::vector<UsedId> ids;
    for (const fs::path& file : filesUnder(fs::path(STASHFOLIO_SOURCE_DIR) / "src", {".h", ".cpp"})) {
        if (kFilesOfOtherNumbers.count(file.filename().string())) continue;
        const std::string source = contentsOf(file);
        for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it) {
            const std::string name = (*it)[2];
            const auto id = static_cast<std::uint32_t>(std::stoul((*it)[3]));
            const std::string where = file.filename().string() + " " + name;
            if (id != 0 && namesAString((*it)[1], name) && !kLocalNumbers.count(where)) ids.push_back({id, where});
        }
    }
    return ids;
}

std::vector<UsedId> dialogTextIds() {
    static const std::regex textId(R"re(<property name="(?:textId|accessibleNameId|accessibleDescriptionId)"[^>]*>\s*<number>([0-9]+)</number>)re");
    std::vector<UsedId> ids;
    for (const fs::path& file : filesUnder(fs::path(STASHFOLIO_SOURCE_DIR) / "resources" / "dialogs", {".ui"})) {
        const std::string layout = contentsOf(file);
        for (std::sregex_iterator it(layout.begin(), layout.end(), textId), end; it != end; ++it) {
            ids.push_back({static_cast<std::uint32_t>(std::stoul((*it)[1])), file.filename().string()});
        }
    }
    return ids;
}

std::vector<UsedId> tableIds() {
    namespace c = ui::commands;
    std::vector<UsedId> ids;
    const auto add = [&ids](int id, const std::string& where) {
        if (id != 0) ids.push_back({static_cast<std::uint32_t>(id), where});
    };
    for (int command = 0; command <= 0xFFFF; ++command) {
        add(c::statusHelpString(command), "status help of " + std::to_string(command));
        add(c::tooltipString(command), "tooltip of " + std::to_string(command));
        add(c::systemMenuHelpString(command), "system menu help of " + std::to_string(command));
    }
    for (std::size_t i = 0; i < forms::kPredefinedCategoryCount; ++i) {
        if (const forms::PredefinedCategory* category = forms::predefinedCategoryAt(i)) {
            add(static_cast<int>(category->nameString), "predefined category " + std::to_string(i));
        }
    }
    return ids;
}

TEST(StringIdsTest, EveryIdTheProgramShowsHasAText) {
    std::vector<UsedId> used = namedConstants();
    // The scan finds the constants it should: the message ids of the shell and the store.
    const auto found = [&used](const std::string& where) {
        return std::any_of(used.begin(), used.end(), [&](const UsedId& u) { return u.where.ends_with(where); });
    };
    ASSERT_TRUE(found("wallet_access.h kNotAWallet"));
    ASSERT_TRUE(found("wallet_file.h kCopyFailedText"));
    ASSERT_TRUE(found("about_box.h kCaption"));
    ASSERT_FALSE(found("payload_buffer.h kNotes"));

    for (auto more : {dialogTextIds(), tableIds()}) used.insert(used.end(), more.begin(), more.end());
    for (const UsedId& u : used) {
        EXPECT_FALSE(resourceText(u.id).empty()) << "string " << u.id << " (" << u.where << ") has no text";
    }
}

// The letter after '&' in a text, lower case; 0 when it has none.
char mnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&' && text[i + 1] != '&') return static_cast<char>(std::tolower(text[i + 1]));
        if (text[i] == '&') ++i;  // "&&" is a plain ampersand
    }
    return 0;
}

// Every button and check box a dialog layout names has a mnemonic, and no two controls of one
// layout share a letter. OK and Cancel answer to Enter and Escape; the password prompt's
// keypad takes no focus and types digits itself.
TEST(StringIdsTest, EveryButtonOfADialogLayoutHasAMnemonicOfItsOwn) {
    static const std::regex control(R"re(<widget class="(QPushButton|QCheckBox|QRadioButton|QLabel)" name="(\w+)">)re");
    static const std::regex textId(R"re(<property name="textId"[^>]*>\s*<number>([0-9]+)</number>)re");
    for (const fs::path& file : filesUnder(fs::path(STASHFOLIO_SOURCE_DIR) / "resources" / "dialogs", {".ui"})) {
        const std::string layout = contentsOf(file);
        std::map<char, std::string> letters;
        for (std::sregex_iterator it(layout.begin(), layout.end(), control), end; it != end; ++it) {
            const auto from = static_cast<std::size_t>(it->position() + it->length());
            const std::string body = layout.substr(from, layout.find("</widget>", from) - from);
            std::smatch id;
            if (!std::regex_search(body, id, textId)) continue;
            const std::string text = resourceText(static_cast<std::uint32_t>(std::stoul(id[1])));
            const std::string where = file.filename().string() + " " + (*it)[2].str() + " \"" + text + "\"";
            const bool label = (*it)[1] == "QLabel";
            // A label "label<id>" names the control "c<id>" (the program makes it its buddy).
            const std::string name = (*it)[2];
            const bool namesControl = name.starts_with("label") &&
                                      layout.find("name=\"c" + name.substr(5) + "\"") != std::string::npos;
            if (label && !namesControl && body.find("name=\"buddy\"") == std::string::npos) continue;  // plain text
            const char letter = mnemonicOf(text);
            const bool exempt = text == "OK" || text == "Cancel" || body.find("Qt::NoFocus") != std::string::npos;
            if (letter == 0) {
                EXPECT_TRUE(exempt) << where << " has no mnemonic";
                continue;
            }
            const auto [first, fresh] = letters.emplace(letter, where);
            EXPECT_TRUE(fresh) << where << " takes the letter of " << first->second;
        }
    }
}

}  // namespace
}  // namespace stashfolio::testing
