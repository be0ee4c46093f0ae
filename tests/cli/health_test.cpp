// stashfolio-cli health on wallets made for each case: what it names (never a value), its exit
// codes for scripts, the days ahead at their boundary, the offline breach list and the lists it
// refuses, damaged cards and protected ones.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "cli_fixture.h"
#include "health/breach_list.h"
#include "store/payload_buffer.h"
#include "support/hex.h"

namespace stashfolio::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kStrong = "x7$Kp2!qZr9@Lm";

std::string upperHexOf(const std::string& password) {
    std::string hex = toHex(health::sha1Of(password));
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
    return hex;
}

// The clock's today is 1 January 2026: Visa's 02/26 runs to 28 February, 58 days on.
class CliHealthTest : public CliTest {
protected:
    std::uint32_t visa = 0;

    void SetUp() override {
        createWallet();
        addCategory("Cards");
        addCategory("Vault", true);
        visa = addCard("Cards", "500", "Visa", {"--field", "PIN=1234", "--field", "Expires=02/26"});
        addCard("Cards", "500", "Amex", {"--field", "PIN=8351", "--field", "Expires=12/30"});
        addCard("Cards", "508", "Passport", {"--field", "Expires=when the moon is blue"});
        addCard("Vault", "535", "Mail", {"--field", "Password=password"});
        addCard("Vault", "535", "Shop", {"--field", std::string("Password=") + kStrong});
        addCard("Cards", "535", "Forum", {"--field", std::string("Password=") + kStrong});
    }

    RunResult health(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"health", wallet};
        args.insert(args.end(), extra.begin(), extra.end());
        return runWithPassword(args);
    }

    std::string writeList(const std::vector<std::string>& passwords, bool sorted = true) {
        std::vector<std::string> lines;
        for (const std::string& password : passwords) lines.push_back(upperHexOf(password) + ":" + std::to_string(password.size() * 1000));
        for (int i = 0; i < 30; ++i) lines.push_back(upperHexOf("filler" + std::to_string(i)) + ":3");
        std::sort(lines.begin(), lines.end());
        if (!sorted) std::swap(lines[3], lines[4]);
        const std::string path = folder.file("breached.txt");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) out << line << "\r\n";
        return path;
    }
};

TEST_F(CliHealthTest, NamesTheCardsOfEachFindingAndNeverAValue) {
    const RunResult report = health();
    EXPECT_EQ(report.code, 1) << report.err;
    EXPECT_EQ(report.err, "");
    EXPECT_THAT(report.out, HasSubstr("Expiring within 60 days: 2\n"
                                      "  Cards / Visa  [" + std::to_string(visa) + "]  Expires: expires 2026-02-28, in 58 day(s)\n"));
    EXPECT_THAT(report.out, HasSubstr("Cards / Passport  ["));
    EXPECT_THAT(report.out, HasSubstr("Expires: unreadable date\n"));
    EXPECT_THAT(report.out, HasSubstr("Weak: 2\n"));
    EXPECT_THAT(report.out, HasSubstr("/ Visa  [" + std::to_string(visa) + "]  PIN: a PIN of digits in a row\n"));
    EXPECT_THAT(report.out, HasSubstr("Vault / Mail  ["));
    EXPECT_THAT(report.out, HasSubstr("Password: a common password or word\n"));
    EXPECT_THAT(report.out, HasSubstr("Reused: 1\n  the same secret in 2 cards:\n    Vault / Shop  ["));
    EXPECT_THAT(report.out, HasSubstr("Breached: not checked (no --breached list)\n"));
    EXPECT_THAT(report.out, HasSubstr("Cards checked: 6; could not be read: 0\n"));
    for (const std::string& value : {std::string(kStrong), std::string("1234"), std::string("8351"), std::string("02/26"),
                                     std::string("moon")}) {
        EXPECT_THAT(report.out, Not(HasSubstr(value))) << value;
    }
}

TEST_F(CliHealthTest, CountsTheDaysAheadWithTheLastDayIn) {
    EXPECT_THAT(health({"--days", "58"}).out, HasSubstr("Expiring within 58 days: 2\n  Cards / Visa"));
    EXPECT_THAT(health({"--days", "57"}).out, HasSubstr("Expiring within 57 days: 1\n  Cards / Passport"));
    for (const char* wrong : {"-1", "3651", "soon", ""}) {
        const RunResult refused = health({"--days", wrong});
        EXPECT_EQ(refused.code, 2) << wrong;
        EXPECT_EQ(refused.out, "") << wrong;
    }
    EXPECT_EQ(health({"--days", "3650"}).code, 1);
}

TEST_F(CliHealthTest, JsonSaysTheSameForScripts) {
    const RunResult report = health({"--json"});
    EXPECT_EQ(report.code, 1);
    EXPECT_THAT(report.out, HasSubstr("\"name\": \"Visa\""));
    EXPECT_THAT(report.out, HasSubstr("\"state\": \"expiring\",\n      \"lastDay\": \"2026-02-28\",\n      \"daysLeft\": 58"));
    EXPECT_THAT(report.out, HasSubstr("\"state\": \"unreadable\""));
    EXPECT_THAT(report.out, HasSubstr("\"kind\": \"pin\""));
    EXPECT_THAT(report.out, HasSubstr("\"breached\": {\n    \"checked\": false"));
    EXPECT_THAT(report.out, Not(HasSubstr(kStrong)));
}

TEST_F(CliHealthTest, AWalletWithNothingToSayExitsZero) {
    wallet = folder.file("clean.stw");
    createWallet();
    addCategory("Cards");
    addCard("Cards", "500", "Visa", {"--field", "PIN=8351", "--field", "Expires=12/30"});
    addCard("Cards", "535", "Bank", {"--field", "Password=Vq9#mT2!rX7$kLp4"});
    const RunResult report = health();
    EXPECT_EQ(report.code, 0) << report.err;
    EXPECT_THAT(report.out, HasSubstr("Expiring within 60 days: 0\nWeak: 0\nReused: 0\n"));
}

TEST_F(CliHealthTest, ChecksPasswordsAgainstAnOfflineBreachList) {
    const RunResult report = health({"--breached", writeList({"password", kStrong, "1234"})});
    EXPECT_EQ(report.code, 1) << report.err;
    EXPECT_THAT(report.out, HasSubstr("Breached: 3\n"));
    EXPECT_THAT(report.out, HasSubstr("Vault / Mail  ["));
    EXPECT_THAT(report.out, HasSubstr("Password: seen 8000 times\n"));
    EXPECT_THAT(report.out, HasSubstr("Password: seen 14000 times\n"));
    EXPECT_THAT(report.out, Not(HasSubstr("PIN: seen")));  // PINs are short by design, not looked up
}

TEST_F(CliHealthTest, RefusesABreachListItCannotTrustAndReportsNothing) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(folder.file("ntlm.txt")) << "8846F7EAEE8FB117AD06BDD830B7586C:9\r\n";
    struct Case {
        std::string list;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {writeList({"password"}, false), 5, "not sorted by hash (at byte "},
        {folder.file("ntlm.txt"), 5, "not a breach list of SHA1HEX:COUNT lines (at byte 0)"},
        {folder.file("missing.txt"), 6, "cannot be opened: No such file or directory"},
        {fifo, 6, "not a regular file"},
        {folder.path().string(), 6, "not a regular file"},
    };
    for (const Case& c : cases) {
        const RunResult refused = health({"--breached", c.list});
        EXPECT_EQ(refused.code, c.code) << c.list;
        EXPECT_EQ(refused.out, "") << c.list;
        EXPECT_THAT(refused.err, HasSubstr(c.says)) << c.list;
    }
}

TEST_F(CliHealthTest, ADamagedCardIsCountedAndTheRestReported) {
    {
        auto direct = openDirect();
        // An item whose length runs past the end of the payload.
        std::vector<std::uint8_t> payload = {0xFA, 0x01, 0, 0, 100, 0, 0, 0, 'x', 0, 0, 0};
        store::CardRecord card;
        card.setCategory(direct->records.listCategories().front().id());
        card.setForm(500);
        card.setName(u"Broken");
        card.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
        ASSERT_NE(direct->records.writeCard(card, payload), 0u);
    }
    const RunResult report = health();
    EXPECT_EQ(report.code, 1);
    EXPECT_THAT(report.out, HasSubstr("Cards checked: 6; could not be read: 1\n"));
    EXPECT_THAT(report.out, HasSubstr("Cards / Visa"));
    EXPECT_EQ(report.err, "stashfolio-cli: 1 card(s) could not be read and were left out\n");
}

TEST_F(CliHealthTest, TheWrongPasswordReportsNothing) {
    const RunResult refused = runWithPassword({"health", wallet}, "not it");
    EXPECT_EQ(refused.code, 4);
    EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace stashfolio::testing
