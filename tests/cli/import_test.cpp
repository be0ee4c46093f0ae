// Moving in from another password manager: its exports, made by the program itself where it
// is installed, and small files written here for the mapping and for hostile input.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "cli_fixture.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A KeePass 2 XML database: nested groups, Unicode, custom attributes, an old version of an
// entry that must not come along, and a title longer than a wallet keeps.
const std::string kLongTitle = "A title of seventy characters, which is more than a card name holds!!";

// Builds an export with four groups (Root, Banking, Cartes € inside it, and Notes) and three
// entries. The extra text goes into the Notes group after its entry, so it may hold entries as
// well as child groups. No group here has the UUID that Meta names as the recycle bin; a test that
// wants a bin adds one with it.
std::string keePassXml(const std::string& extraEntry = {}) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<KeePassFile>
 <Meta><Generator>test</Generator><RecycleBinEnabled>True</RecycleBinEnabled>
  <RecycleBinUUID>AAAAAAAAAAAAAAAAAAAACQ==</RecycleBinUUID></Meta>
 <Root>
  <Group>
   <UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID>
   <Name>Root</Name>
   <Entry>
    <UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID>
    <String><Key>Title</Key><Value>Mail</Value></String>
    <String><Key>UserName</Key><Value>me@example.org</Value></String>
    <String><Key>Password</Key><Value>s3cret &amp; more</Value></String>
    <String><Key>URL</Key><Value>https://mail.example.org</Value></String>
    <String><Key>Notes</Key><Value>Grüße
zweite Zeile</Value></String>
    <String><Key>Recovery code</Key><Value>R-42</Value></String>
    <History><Entry><String><Key>Title</Key><Value>Old mail</Value></String></Entry></History>
   </Entry>
   <Group>
    <UUID>AAAAAAAAAAAAAAAAAAAAAg==</UUID>
    <Name>Banking</Name>
    <Group>
     <UUID>AAAAAAAAAAAAAAAAAAAAAw==</UUID>
     <Name>Cartes €</Name>
     <Entry>
      <UUID>AAAAAAAAAAAAAAAAAAAABA==</UUID>
      <String><Key>Title</Key><Value>Visa ü</Value></String>
      <String><Key>Password</Key><Value>1234</Value></String>
      <String><Key>CVC</Key><Value>987</Value></String>
     </Entry>
    </Group>
   </Group>
   <Group>
    <UUID>AAAAAAAAAAAAAAAAAAAABQ==</UUID>
    <Name>Notes</Name>
    <Entry>
     <UUID>AAAAAAAAAAAAAAAAAAAABg==</UUID>
     <String><Key>Title</Key><Value>)" + kLongTitle + R"(</Value></String>
     <String><Key>Notes</Key><Value>only notes</Value></String>
    </Entry>)" + extraEntry + R"(
   </Group>
  </Group>
 </Root>
</KeePassFile>
)";
}

// Shared by the hand-written files and the other program's exports: both come from keePassXml(),
// so one check, expectImported, fits both.
class CliImportTest : public CliTest {
protected:
    // CSV tests write to this path too, in spite of its extension: the import has to tell the
    // formats apart by content.
    std::string source = folder.file("export.xml");

    void SetUp() override { createWallet(); }

    // The file is truncated on opening and closed at the end of the statement, so a run that
    // follows reads exactly this text.
    void writeSource(const std::string& text, const std::string& path) { std::ofstream(path) << text; }

    // The card's JSON as show --reveal gives it.
    std::string shown(const std::string& card) {
        // The password is given each time because the card may be in a protected category, and
        // --reveal because hidden values are compared as well.
        const RunResult result = runWithPassword({"show", wallet, card, "--reveal", "--json"});
        EXPECT_EQ(result.code, 0) << card << ": " << result.err;
        return result.out;
    }

    // Every value of the XML above that an export can carry, found again.
    void expectImported(bool withAttributes) {
        // Listed without a password: names of categories and cards show even where the category is
        // protected.
        const std::string listing = run({"ls", wallet}).out;
        EXPECT_THAT(listing, HasSubstr("Banking/Cartes €  ["));
        // The match runs across the line break, which ties the mark to the category directly above
        // this card. Protecting Banking therefore has to cover the group nested in it.
        EXPECT_THAT(listing, HasSubstr("]  (protected)\n  Visa ü  ["));
        EXPECT_THAT(listing, HasSubstr("Root  ["));
        EXPECT_THAT(listing, Not(HasSubstr("Old mail")));
        const std::string mail = shown("Mail");
        // Label, kind, hidden and value are matched as one run of text, so they must belong to the
        // same field and not merely occur somewhere in the card.
        EXPECT_THAT(mail, HasSubstr("\"label\": \"Web address\",\n      \"kind\": \"url\",\n      \"hidden\": false,\n"
                                    "      \"value\": \"https://mail.example.org\""));
        EXPECT_THAT(mail, HasSubstr("\"value\": \"me@example.org\""));
        EXPECT_THAT(mail, HasSubstr("\"hidden\": true,\n      \"value\": \"s3cret & more\""));
        // An attribute without a field of its own is added to the notes after a blank line, as
        // 'Recovery code: R-42'. The doubled backslashes stand for the escapes that JSON puts in
        // place of line breaks.
        EXPECT_THAT(mail, HasSubstr(withAttributes ? "\"notes\": \"Grüße\\nzweite Zeile\\n\\nRecovery code: R-42\""
                                                   : "\"notes\": \"Grüße\\nzweite Zeile\""));
        const std::string visa = shown("Visa ü");
        EXPECT_THAT(visa, HasSubstr("\"protected\": true"));
        EXPECT_THAT(visa, HasSubstr("\"value\": \"1234\""));
        // This entry has no notes, so the attribute's line stands alone, with no blank line before
        // it.
        if (withAttributes) {
            EXPECT_THAT(visa, HasSubstr("\"notes\": \"CVC: 987\""));
        }
        // The card is found under the first 63 bytes of its title, the part that the wallet keeps.
        const std::string note = shown(kLongTitle.substr(0, 63));
        // The closing quote matters: without it the name of the category, Notes, would match too.
        EXPECT_THAT(note, HasSubstr("\"name\": \"Note\""));
        EXPECT_THAT(note, HasSubstr("\"notes\": \"only notes\""));
    }
};

TEST_F(CliImportTest, AKeePassXmlFileBecomesCategoriesAndCards) {
    writeSource(keePassXml(), source);
    const RunResult imported = runWithPassword({"import", wallet, source, "--protect", "Banking"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // The three cards are Mail, Visa ü and the long title. The four categories include Banking,
    // which has no entry of its own. The whole output is compared, so the old version in the
    // history must not be counted or listed as left out.
    EXPECT_EQ(imported.out, "imported 3 cards into 4 new categories\n"
                            "cut to fit the wallet:\n"
                            "  card '" + kLongTitle + "' is stored as '" + kLongTitle.substr(0, 63) + "'\n");
    expectImported(true);
}

TEST_F(CliImportTest, WhatNoFieldHoldsIsKeptOrListed) {
    // 300 bytes against a field's limit of 255, so the value must move to the notes rather than be
    // cut.
    const std::string longPassword(300, 'p');
    // Adds an entry with an attached file and, beside it, a group whose UUID is the one Meta gives
    // for the recycle bin.
    writeSource(keePassXml(R"(
    <Entry><String><Key>Title</Key><Value>Long</Value></String>
     <String><Key>Password</Key><Value>)" + longPassword + R"(</Value></String>
     <Binary><Key>scan.pdf</Key><Value Ref="0"/></Binary></Entry>
    <Group><UUID>AAAAAAAAAAAAAAAAAAAACQ==</UUID><Name>Recycle Bin</Name>
     <Entry><String><Key>Title</Key><Value>Deleted</Value></String></Entry></Group>)"), source);
    const RunResult imported = runWithPassword({"import", wallet, source});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_THAT(imported.out, HasSubstr("  card 'Long': the Password is longer than a field holds (255 bytes); "
                                        "it is in the notes\n"));
    EXPECT_THAT(imported.out, HasSubstr("not imported:\n  card 'Long': attached file 'scan.pdf'\n  the recycle bin\n"));
    // The notes hold all 300 characters behind the label, up to the closing quote, so nothing was
    // cut on the way.
    EXPECT_THAT(shown("Long"), HasSubstr("\"notes\": \"Password: " + longPassword + "\""));
    // Code 3 means that no such card was found: the bin's entry stayed out altogether.
    EXPECT_EQ(run({"show", wallet, "Deleted"}).code, 3);
}

// Groups of the same name as a category join it; the top group's entries go under its name.
TEST_F(CliImportTest, ACsvExportJoinsCategoriesOfTheSameName) {
    const std::uint32_t web = addCategory("Web");
    writeSource("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\"\n"
                "\"Root/Web\",\"Shop, online\",\"me\",\"a\"\"b\",\"\",\"two\nlines\",\"otpauth://x\",\"0\"\n"
                "\"Root\",\"Top\",\"\",\"\",\"\",\"\",\"\",\"0\"\n"
                "\"\",\"Loose\",\"\",\"\",\"\",\"\",\"\",\"0\"\n",
                source);
    const RunResult imported = run({"import", wallet, source, "--no-protect"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, "imported 3 cards into 2 new categories\n");
    EXPECT_THAT(run({"ls", wallet}).out, HasSubstr("Web  [" + std::to_string(web) + "]\n  Shop, online  ["));
    const std::string shop = shown("Shop, online");
    EXPECT_THAT(shop, HasSubstr("\"value\": \"a\\\"b\""));
    EXPECT_THAT(shop, HasSubstr("\"notes\": \"two\\nlines\\n\\nTOTP: otpauth://x\""));
    EXPECT_THAT(shown("Top"), HasSubstr("\"name\": \"Root\""));
    EXPECT_THAT(shown("Loose"), HasSubstr("\"name\": \"(no group)\""));
}

// One file to refuse, with the exit code and a part of the message that gives the reason. The name
// also becomes the test's name, where GoogleTest allows no spaces or punctuation.
struct Refused {
    const char* name;
    std::string text;
    int code;
    const char* message;
};

// GoogleTest finds this by the argument's namespace and uses it to print a parameter. Without it,
// a failure would show the bytes of the struct instead of the case's name.
void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from GoogleTest's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CliRefusedImportTest : public CliImportTest, public ::testing::WithParamInterface<Refused> {};

// Damaged and hostile files are refused with their reason; the wallet stays byte for byte.
TEST_P(CliRefusedImportTest, LeavesTheWalletAsItWas) {
    const Refused& c = GetParam();
    writeSource(c.text, source);
    const auto before = fileBytes(wallet);
    const RunResult result = run({"import", wallet, source});
    EXPECT_EQ(result.code, c.code);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fileBytes(wallet), before);
}

// Opens as many groups as asked but closes only the innermost. The depth limit has to stop the
// parser before it gets to the end, where the tags no longer match and the message would be
// another one.
std::string nested(std::size_t depth) {
    std::string text = "<KeePassFile><Root>";
    for (std::size_t i = 0; i < depth; ++i) text += "<Group>";
    return text + "</Group></Root></KeePassFile>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefusedImportTest,
    ::testing::Values(
        Refused{"EntityDeclarations",
                "<?xml version=\"1.0\"?><!DOCTYPE KeePassFile [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                "<KeePassFile><Root><Group><Name>&b;</Name></Group></Root></KeePassFile>",
                5, "it declares a document type"},
        Refused{"UndeclaredEntity", "<KeePassFile><Root><Group><Name>&x;</Name></Group></Root></KeePassFile>", 5,
                "(line 1)"},
        Refused{"HugeText",
                "<KeePassFile><Root><Group><Name>" + std::string((16 << 20) + 1, 'x') +
                    "</Name></Group></Root></KeePassFile>",
                5, "a text is longer than 16 MiB"},
        Refused{"DeepNesting", nested(200), 5, "nested too deeply"},
        Refused{"CutShort", keePassXml().substr(0, 600), 5, "cannot import"},
        Refused{"OtherXml", "<html><body/></html>", 5, "it is not a KeePass XML export"},
        Refused{"EncipheredValues",
                "<KeePassFile><Root><Group><Name>G</Name><Entry><String><Key>Password</Key>"
                "<Value Protected=\"True\">AAEC</Value></String></Entry></Group></Root></KeePassFile>",
                5, "its values are enciphered"},
        Refused{"CsvWithoutHeader", "a,b\nc,d\n", 5, "neither a KeePass XML export nor a CSV export"},
        Refused{"CsvRowOfOtherWidth", "\"Group\",\"Title\"\n\"Root\",\"x\",\"y\"\n", 5,
                "row 2 has 3 fields where the header has 2"},
        Refused{"CsvOpenQuote", "\"Group\",\"Title\"\n\"Root\",\"x\n", 5, "a quoted field is not closed"},
        Refused{"CsvHugeField", "\"Group\",\"Title\"\n\"Root\",\"" + std::string((16 << 20) + 1, 'x') + "\"\n", 5,
                "a text is longer than 16 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliImportTest, AGroupToProtectMustBeThereAndThePasswordRight) {
    writeSource(keePassXml(), source);
    const auto before = fileBytes(wallet);
    const RunResult unknown = run({"import", wallet, source, "--protect", "Bank"});
    EXPECT_EQ(unknown.code, 3);
    EXPECT_EQ(unknown.err, "stashfolio-cli: no group 'Bank' in " + source + "\n");
    const RunResult wrong = runWithPassword({"import", wallet, source}, "wrong");
    EXPECT_EQ(wrong.code, 4);
    EXPECT_EQ(fileBytes(wallet), before);
    EXPECT_EQ(run({"import", wallet, folder.file("missing.xml")}).code, 6);
    addCategory("Notes");
    const auto plain = fileBytes(wallet);
    const RunResult inTheClear = runWithPassword({"import", wallet, source, "--no-protect", "--protect", "Notes"});
    EXPECT_EQ(inTheClear.code, 1);
    EXPECT_EQ(inTheClear.err, "stashfolio-cli: category 'Notes' is in the wallet and not protected; protect it "
                              "first: stashfolio-cli set-category " + wallet + " 'Notes' --protected\n");
    EXPECT_EQ(fileBytes(wallet), plain);
}

// The other program's own export of the same database, when it is installed.
class CliPeerExportTest : public CliImportTest {
protected:
    // Skipping in SetUp keeps the test body from running, and the check comes first so that no
    // wallet is built for a skipped test. Otherwise the sample XML is turned into a database that
    // each test exports again.
    void SetUp() override {
        if (std::system("command -v keepassxc-cli >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "keepassxc-cli is not installed (Debian package keepassxc)";
        }
        CliImportTest::SetUp();
        writeSource(keePassXml(), source);
        database = folder.file("peer.kdbx");
        // The new database's password is entered twice, the second time to confirm it. A failed
        // assertion here also keeps the test body from running without a database.
        ASSERT_EQ(peer("import -q -p -t 100 '" + source + "' '" + database + "'", "pw\npw\n"), 0);
    }

    // Runs the program through the shell with its input taken from a file, which each call
    // overwrites. The paths stand in single quotes, so they must not contain one. The result is
    // the raw status from std::system, of use only for comparing with 0.
    int peer(const std::string& args, const std::string& input, const std::string& output = "/dev/null") {
        const std::string in = folder.file("peer-input.txt");
        std::ofstream(in) << input;
        return std::system(("keepassxc-cli " + args + " <'" + in + "' >'" + output + "' 2>/dev/null").c_str());
    }

    std::string database;
};

TEST_F(CliPeerExportTest, ItsXmlExportIsImportedWhole) {
    const std::string exported = folder.file("peer.xml");
    ASSERT_EQ(peer("export -q -f xml '" + database + "'", "pw\n", exported), 0);
    const RunResult imported = runWithPassword({"import", wallet, exported, "--protect", "Banking"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // Only a part is compared because the note about the shortened title follows it.
    EXPECT_THAT(imported.out, HasSubstr("imported 3 cards into 4 new categories\n"));
    expectImported(true);
}

// The CSV export has no columns for custom attributes.
TEST_F(CliPeerExportTest, ItsCsvExportIsImported) {
    const std::string exported = folder.file("peer.csv");
    ASSERT_EQ(peer("export -q -f csv '" + database + "'", "pw\n", exported), 0);
    const RunResult imported = runWithPassword({"import", wallet, exported, "--protect", "Banking"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // Custom attributes are lost in this format, so the notes are expected without them;
    // everything else must match the XML import.
    expectImported(false);
}

}  // namespace
}  // namespace stashfolio::testing
