#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstdlib>

#include "cli/texts.h"
#include "cli_fixture.h"
#include "forms/custom_forms_file.h"
#include "interchange/wallet_export.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "support/custom_forms_setting.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;

// The magic line, then one form named "Club card" with id 1000 and two fields, each with id,
// keyword and label. The SFF_PIN field is the one that "forms" lists as hidden. Lines end in CRLF.
const std::string kClubForms = std::string(forms::kCustomFormsMagic) +
                               "\r\n<MyForm>\r\nClub card\r\n1000\r\n0\r\n1001 SFF_DEFAULT Member\r\n"
                               "1002 SFF_PIN Door code\r\n<EndForm>\r\n";

class CliSearchExportTest : public CliTest {
protected:
    // The members are initialised in this order: formsFolder is built from dataHome, so it has to
    // stay below it.
    std::string dataHome = folder.file("data");
    std::string formsFolder = dataHome + "/stashfolio/forms";
    std::string savedDataHome;

    void SetUp() override {
        // Copied into a string at once, since the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv("XDG_DATA_HOME")) savedDataHome = old;
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        std::filesystem::create_directories(formsFolder);
        createWallet();
        // Ids count up from 53249: Bank, Plain 53250, VISA 53251, Shop 53252, Empty 53253. A card
        // added in between would shift the ones the tests expect.
        addCategory("Bank", true);
        addCategory("Plain");
        addCard("Bank", "500", "VISA", {"--notes", "my card"});
        addCard("Plain", "512", "Shop", {"--field", "513=visa debit", "--notes", "two  spaces"});
        addCard("Plain", "512", "Empty");
    }
    void TearDown() override {
        // An empty string means that there was no value to restore, so the variable is removed.
        if (savedDataHome.empty()) {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        }
    }

    // The wallet names Club.ccd and holds a card of its form in Plain.
    void useClubForms() {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(formsFolder + "/Club.ccd", std::ios::binary) << kClubForms;
        auto direct = openDirect();
        const store::CustomFormsSetting custom = customFormsNaming(u"Club.ccd");
        ASSERT_TRUE(direct->file.setSettings(nullptr, nullptr, &custom));
        store::PayloadBuffer payload;
        // The ids must be those of the form's fields, or the values would have no label to appear
        // under.
        payload.addText(1001, "M-7");
        payload.addText(1002, "4711");
        store::CardRecord record;
        // 53250 is Plain, the second category created.
        record.setCategory(53250);
        record.setForm(1000);
        record.setName(u"Golf");
        const auto data = payload.data();
        // An id of 0 means that the card was not written.
        ASSERT_NE(direct->records.writeCard(record, {data.begin(), data.end()}), 0u);
    }
};

TEST_F(CliSearchExportTest, SearchListsHitsWithCategoryAndFormAfterThePassword) {
    struct Case {
        std::string text;
        std::string out;
    };
    // Case is ignored, and names, field values and notes are all searched: "visa" finds one card
    // by name, the other by "visa debit". Spaces in the search text count: "two " occurs in "two
    // spaces", but nothing follows "spaces" in that note. No hit is still exit code 0.
    const std::vector<Case> cases = {
        {"visa", "Bank  /  VISA  [53251]  Credit card\nPlain  /  Shop  [53252]  Note\n"},
        {"MY CARD", "Bank  /  VISA  [53251]  Credit card\n"},
        {"two ", "Plain  /  Shop  [53252]  Note\n"},
        {"spaces  ", ""},
    };
    for (const auto& c : cases) {
        const RunResult found = runWithPassword({"search", wallet, c.text});
        EXPECT_EQ(found.code, 0) << found.err;
        EXPECT_EQ(found.out, c.out) << c.text;
    }
    EXPECT_EQ(runWithPassword({"search", wallet, "visa"}, "wrong").code, 4);

    const RunResult json = runWithPassword({"search", wallet, "card", "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"name\": \"VISA\""));
    EXPECT_THAT(json.out, HasSubstr("\"categoryName\": \"Bank\""));
    EXPECT_THAT(json.out, HasSubstr("\"formName\": \"Credit card\""));
}

TEST_F(CliSearchExportTest, CustomFormsComeFromTheFormsFolder) {
    useClubForms();
    EXPECT_EQ(runWithPassword({"search", wallet, "golf"}).out, "Plain  /  Golf  [53254]  Club card\n");
    const RunResult exported = runWithPassword({"export", wallet, "-"});
    EXPECT_THAT(exported.out, HasSubstr("[Golf]\nMember: M-7\nDoor code: 4711\n\n"));

    std::filesystem::remove(formsFolder + "/Club.ccd");
    const RunResult unknown = runWithPassword({"search", wallet, "golf"});
    EXPECT_EQ(unknown.out, "Plain  /  Golf  [53254]  Unknown custom card\n");
    EXPECT_THAT(unknown.err, HasSubstr("The custom forms file " + formsFolder + "/Club.ccd could not be read."));
    EXPECT_THAT(runWithPassword({"export", wallet, "-"}).out, HasSubstr("[Golf]\n\n"));
}

// Listing, showing, changing and adding cards find the wallet's custom forms as search does.
TEST_F(CliSearchExportTest, EveryCardCommandKnowsTheCustomForms) {
    useClubForms();
    const RunResult listed = runWithPassword({"ls", wallet, "--category", "Plain"});
    EXPECT_THAT(listed.out, HasSubstr("Club card"));
    EXPECT_THAT(listed.out, ::testing::Not(HasSubstr("unknown form")));
    EXPECT_EQ(runWithPassword({"set", wallet, "Golf", "--field", "Door code=1234"}).code, 0);
    const RunResult shown = runWithPassword({"show", wallet, "Golf", "--reveal"});
    EXPECT_THAT(shown.out, HasSubstr("Form:     Club card  [1000]\n\nMember:    M-7\nDoor code: 1234\n"));
    addCard("Plain", "1000", "Tennis", {"--field", "1001=T-9"});
    EXPECT_THAT(runWithPassword({"show", wallet, "Tennis"}).out, HasSubstr("Form:     Club card  [1000]\n\nMember: T-9\n"));
    addCard("Plain", "Club card", "Squash");
}

TEST_F(CliSearchExportTest, ExportWritesWhatTheProgramWritesIntoAPrivateFile) {
    // Lines end in LF unless --crlf asks for CR LF, the desktop program's ending.
    const RunResult streamed = runWithPassword({"export", wallet, "-"});
    ASSERT_EQ(streamed.code, 0) << streamed.err;
    const auto dateStart = streamed.out.find('\n') + 1;
    const std::string date = streamed.out.substr(dateStart, streamed.out.find('\n', dateStart) - dateStart);
    EXPECT_EQ(date.find("  "), std::string::npos) << date;
    const auto exportOf = [&](const std::string& lineEnd) {
        std::string text;
        auto direct = openDirect();
        interchange::exportWallet(direct->file, direct->forms, cli::resourceText, {"home", date, lineEnd},
                                  [&](std::string_view bytes) { return text.append(bytes), true; });
        return text;
    };
    const std::string expected = exportOf("\n");
    EXPECT_EQ(streamed.out, expected);
    EXPECT_EQ(streamed.out.find('\r'), std::string::npos);
    EXPECT_THAT(expected, HasSubstr("Stashfolio Pro wallet: home\n"));
    EXPECT_THAT(expected, HasSubstr("Bank (1 card)\n"));
    EXPECT_THAT(expected, HasSubstr("[VISA]\nNotes:\nmy card\n\n"));
    EXPECT_EQ(runWithPassword({"export", wallet, "-", "--crlf"}).out, exportOf("\r\n"));

    const std::string target = folder.file("export.txt");
    writeFile(target, {'o', 'l', 'd'});
    const RunResult written = runWithPassword({"export", wallet, target});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(fileBytes(target), std::vector<std::uint8_t>(expected.begin(), expected.end()));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);  // wallet, data, export

    const RunResult nowhere = runWithPassword({"export", wallet, folder.file("no/such/folder.txt")});
    EXPECT_EQ(nowhere.code, 6);
}

TEST_F(CliSearchExportTest, FormsChecksAFormsFile) {
    const std::string good = folder.file("club.ccd");
    std::ofstream(good, std::ios::binary) << kClubForms;
    const RunResult listed = run({"forms", "--file", good});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "result 0: 1 form(s) accepted\n"
              "1000  Club card\n"
              "    1001  Member     text\n"
              "    1002  Door code  text, hidden\n");
    EXPECT_THAT(run({"forms", "--file", good, "--json"}).out, HasSubstr("\"name\": \"Club card\""));

    const std::string noMagic = folder.file("plain.ccd");
    std::ofstream(noMagic, std::ios::binary) << "<MyForm>\r\n";
    const std::string broken = folder.file("broken.ccd");
    // A good form followed by a bad one: the whole file is refused, and the good form is not
    // listed either.
    std::ofstream(broken, std::ios::binary) << kClubForms << "<MyForm>\r\nX\r\n1001\r\n0\r\nno keyword\r\n<EndForm>\r\n";
    struct Case {
        std::string path;
        int code;
        std::string message;
    };
    // A file that cannot be read gives exit code 6; one that can be read but has wrong content
    // gives 5.
    for (const Case& c : std::vector<Case>{{folder.file("missing.ccd"), 6, "result 1"},
                                           {noMagic, 5, "result 2"},
                                           {broken, 5, "result 3"}}) {
        const RunResult checked = run({"forms", "--file", c.path});
        EXPECT_EQ(checked.code, c.code) << c.path;
        EXPECT_THAT(checked.err, HasSubstr(c.message));
        EXPECT_EQ(checked.out, "");
    }
}

}  // namespace
}  // namespace stashfolio::testing
