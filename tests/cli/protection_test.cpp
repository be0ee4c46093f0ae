// What the tool makes is protected unless the user says otherwise: the common categories of a
// new wallet, the categories an import makes, and a category protected after the fact with
// set-category, whose cards are then enciphered in the file.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

#include "cli_fixture.h"
#include "store/text.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;

// The text as the wallet stores values: UTF-16LE, as `strings -e l` finds it.
std::vector<std::uint8_t> utf16le(std::string_view ascii) {
    std::vector<std::uint8_t> bytes;
    for (const char c : ascii) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

class CliProtectionTest : public CliTest {
protected:
    // Each category's name and whether it is protected, from the file.
    std::map<std::string, bool> protection() {
        auto direct = openDirect();
        std::map<std::string, bool> result;
        for (const auto& category : direct->records.listCategories()) {
            result[store::utf16ToUtf8(category.name())] = category.isProtected();
        }
        return result;
    }

    // Whether every card of the category is enciphered in the file.
    bool cardsEnciphered(const std::string& name) {
        auto direct = openDirect();
        for (const auto& category : direct->records.listCategories()) {
            if (store::utf16ToUtf8(category.name()) != name) continue;
            const auto cards = direct->records.listCardRecords(category.id());
            return !cards.empty() && std::all_of(cards.begin(), cards.end(), [](const store::CardRecord& card) {
                return card.enciphered() == 1;
            });
        }
        return false;
    }

    bool fileHolds(std::string_view value) {
        const auto bytes = fileBytes(wallet);
        const auto text = utf16le(value);
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }
};

struct CreateCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> answers;  // typed on the terminal to the questions
    int code;
    const char* message;     // on standard error; empty for none
    int categories;          // -1: no wallet
    int protectedCategories;
};

void PrintTo(const CreateCase& c, std::ostream* out) { *out << c.name; }

class CliCreateDefaultsTest : public CliProtectionTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CliCreateDefaultsTest, ProtectsTheCommonCategoriesUnlessTold) {
    const CreateCase& c = GetParam();
    std::vector<std::string> args{"create", wallet};
    args.insert(args.end(), c.options.begin(), c.options.end());
    terminal.lines.assign(c.answers.begin(), c.answers.end());
    const RunResult created = runWithPassword(args);
    EXPECT_EQ(created.code, c.code) << created.err;
    EXPECT_THAT(created.err, HasSubstr(c.message));
    if (c.categories < 0) {
        EXPECT_FALSE(std::filesystem::exists(wallet));
        return;
    }
    const auto categories = protection();
    EXPECT_EQ(static_cast<int>(categories.size()), c.categories);
    EXPECT_EQ(std::count_if(categories.begin(), categories.end(), [](const auto& entry) { return entry.second; }),
              c.protectedCategories);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CliCreateDefaultsTest,
    ::testing::Values(
        CreateCase{"DefaultCategories", {"--default-categories"}, {}, 0, "", 4, 4},
        CreateCase{"ProtectDefaultsStillAccepted", {"--default-categories", "--protect-defaults"}, {}, 0, "", 4, 4},
        CreateCase{"UnprotectedDefaults", {"--default-categories", "--unprotected-defaults"}, {}, 0, "", 4, 0},
        CreateCase{"NoDefaultCategories", {"--no-default-categories"}, {}, 0, "", 0, 0},
        CreateCase{"AskedAndEnterTakesProtection", {}, {"y", ""}, 0, "", 4, 4},
        CreateCase{"AskedAndAnsweredNo", {}, {"y", "n"}, 0, "", 4, 0},
        CreateCase{"UnprotectedWithoutDefaults", {"--unprotected-defaults"}, {}, 2,
                   "--unprotected-defaults needs --default-categories", -1, 0},
        CreateCase{"BothWays", {"--default-categories", "--protect-defaults", "--unprotected-defaults"}, {}, 2,
                   "--protect-defaults and --unprotected-defaults exclude each other", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Three groups: "Banking" with a subgroup "Banking/Cards", and "Notes".
const char kSource[] =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\"\n"
    "\"Root/Banking\",\"Visa\",\"\",\"1234\",\"\",\"\",\"\",\"0\"\n"
    "\"Root/Banking/Cards\",\"Amex\",\"\",\"5678\",\"\",\"\",\"\",\"0\"\n"
    "\"Root/Notes\",\"Mail\",\"me\",\"s3cret\",\"\",\"\",\"\",\"0\"\n";

struct ImportCase {
    const char* name;
    std::vector<std::string> options;
    bool notesInTheWallet;  // an unprotected category "Notes" is there before the import
    int code;
    const char* message;
    std::set<std::string> protectedCategories;  // after the import
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

class CliImportProtectionTest : public CliProtectionTest, public ::testing::WithParamInterface<ImportCase> {
protected:
    std::string source = folder.file("export.csv");

    void SetUp() override {
        createWallet();
        std::ofstream(source) << kSource;
    }
};

TEST_P(CliImportProtectionTest, ProtectsEveryCategoryItMakesUnlessTold) {
    const ImportCase& c = GetParam();
    if (c.notesInTheWallet) addCategory("Notes");
    const auto before = fileBytes(wallet);
    std::vector<std::string> args{"import", wallet, source};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult imported = runWithPassword(args);
    EXPECT_EQ(imported.code, c.code) << imported.err;
    EXPECT_THAT(imported.err, HasSubstr(c.message));
    if (c.code != 0) {
        EXPECT_EQ(fileBytes(wallet), before);
        return;
    }
    std::set<std::string> protectedNames;
    for (const auto& [name, isProtected] : protection()) {
        if (isProtected) protectedNames.insert(name);
    }
    EXPECT_EQ(protectedNames, c.protectedCategories);
    for (const std::string& name : c.protectedCategories) EXPECT_TRUE(cardsEnciphered(name)) << name;
    EXPECT_EQ(fileHolds("s3cret"), c.protectedCategories.count("Notes") == 0);
    EXPECT_EQ(fileHolds("1234"), c.protectedCategories.count("Banking") == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CliImportProtectionTest,
    ::testing::Values(
        ImportCase{"Default", {}, false, 0, "", {"Banking", "Banking/Cards", "Notes"}},
        ImportCase{"ProtectStillAccepted", {"--protect", "Banking"}, false, 0, "",
                   {"Banking", "Banking/Cards", "Notes"}},
        ImportCase{"NoProtect", {"--no-protect"}, false, 0, "", {}},
        ImportCase{"NoProtectButOneGroup", {"--no-protect", "--protect", "Banking"}, false, 0, "",
                   {"Banking", "Banking/Cards"}},
        ImportCase{"IntoAnUnprotectedCategory", {}, true, 1,
                   "category 'Notes' is in the wallet and not protected; protect it first: stashfolio-cli "
                   "set-category ",
                   {}},
        ImportCase{"IntoAnUnprotectedCategoryNamedToProtect", {"--no-protect", "--protect", "Notes"}, true, 1,
                   " 'Notes' --protected\n", {}},
        ImportCase{"IntoAnUnprotectedCategoryWithNoProtect", {"--no-protect", "--protect", "Banking"}, true, 0, "",
                   {"Banking", "Banking/Cards"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal names the command that lets the import go ahead, and it does.
TEST_F(CliImportProtectionTest, TheCommandTheRefusalNamesLetsTheImportGoAhead) {
    addCategory("Notes");
    const RunResult refused = runWithPassword({"import", wallet, source});
    ASSERT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "stashfolio-cli: category 'Notes' is in the wallet and not protected; protect it first: "
                           "stashfolio-cli set-category " + wallet + " 'Notes' --protected (or import with "
                           "--no-protect)\n");
    const RunResult protect = runWithPassword({"set-category", wallet, "Notes", "--protected"});
    ASSERT_EQ(protect.code, 0) << protect.err;
    const RunResult imported = runWithPassword({"import", wallet, source});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, "imported 3 cards into 2 new categories\n");
    EXPECT_TRUE(cardsEnciphered("Notes"));
}

class CliSetCategoryTest : public CliProtectionTest {
protected:
    void SetUp() override {
        createWallet();
        addCategory("Cards");
        addCard("Cards", "500", "Visa", {"--field", "PIN=4321"});
        addCard("Cards", "500", "Amex", {"--field", "PIN=8765"});
    }
};

TEST_F(CliSetCategoryTest, ProtectingEnciphersTheCardsInTheFileAndUnprotectingDeciphersThem) {
    ASSERT_TRUE(fileHolds("4321"));
    const RunResult protect = runWithPassword({"set-category", wallet, "Cards", "--protected"});
    ASSERT_EQ(protect.code, 0) << protect.err;
    EXPECT_EQ(protect.out, "'Cards' is protected: its 2 cards are enciphered\n");
    EXPECT_TRUE(cardsEnciphered("Cards"));
    EXPECT_FALSE(fileHolds("4321"));
    EXPECT_FALSE(fileHolds("8765"));
    EXPECT_THAT(runWithPassword({"show", wallet, "Visa", "--reveal"}).out, HasSubstr("4321"));

    const RunResult again = runWithPassword({"set-category", wallet, "Cards", "--protected"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "");  // nothing changed, nothing said

    const RunResult unprotect = runWithPassword({"set-category", wallet, "Cards", "--unprotected"});
    ASSERT_EQ(unprotect.code, 0) << unprotect.err;
    EXPECT_EQ(unprotect.out, "'Cards' is not protected: its 2 cards are stored unenciphered\n");
    EXPECT_TRUE(fileHolds("4321"));
    EXPECT_EQ(protection(), (std::map<std::string, bool>{{"Cards", false}}));
}

// Protection is changed only with the password, whichever way it goes; a wrong one changes nothing.
TEST_F(CliSetCategoryTest, AChangeOfProtectionNeedsThePassword) {
    const auto before = fileBytes(wallet);
    const RunResult wrong = runWithPassword({"set-category", wallet, "Cards", "--protected"}, "wrong");
    EXPECT_EQ(wrong.code, 4);
    terminal.present = false;
    const RunResult none = run({"set-category", wallet, "Cards", "--protected"});
    EXPECT_EQ(none.code, 4);
    EXPECT_THAT(none.err, HasSubstr("a password is needed"));
    EXPECT_EQ(fileBytes(wallet), before);
}

TEST_F(CliSetCategoryTest, NameFormAndIconChangeWithoutTouchingTheCards) {
    const RunResult changed = run({"set-category", wallet, "Cards", "--name", "Payment cards", "--form", "502",
                                   "--icon", "7"});
    ASSERT_EQ(changed.code, 0) << changed.err;
    auto direct = openDirect();
    const auto categories = direct->records.listCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(store::utf16ToUtf8(categories[0].name()), "Payment cards");
    EXPECT_EQ(categories[0].defaultForm(), 502u);
    EXPECT_EQ(categories[0].icon(), 7u);
    EXPECT_FALSE(categories[0].isProtected());
    EXPECT_EQ(direct->records.countCardsInCategory(categories[0].id()), 2u);
}

}  // namespace
}  // namespace stashfolio::testing
