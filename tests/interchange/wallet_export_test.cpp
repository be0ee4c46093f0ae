#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "forms/card_forms.h"
#include "interchange/wallet_export.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "store/wallet_fixture.h"
#include "store/wallet_records.h"
#include "support/faulty_file_system.h"
#include "support/single_faults.h"
#include "support/resource_texts.h"

namespace stashfolio::interchange {
namespace {

std::string tableText(std::uint32_t id) { return testing::resourceText(id); }

TEST(WriteLine, EndsLinesAndBlankLines) {
    struct Case {
        std::string text;
        bool blank;
        std::string written;
    };
    // Text gets its own line end unless it is empty; blank adds one more. So "abc" with blank
    // gives two line ends, "" with blank gives one, and "" without it writes nothing.
    const std::vector<Case> cases = {
        {"abc", false, "abc\r\n"}, {"abc", true, "abc\r\n\r\n"}, {"", true, "\r\n"}, {"", false, ""}};
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(writeLine([&](std::string_view bytes) { return out.append(bytes), true; }, c.text, c.blank));
        EXPECT_EQ(out, c.written) << c.text << c.blank;
    }
    EXPECT_FALSE(writeLine([](std::string_view) { return false; }, "abc", true));
}

// Every break becomes the one line end, also a CR LF that arrives in two pieces.
TEST(WithLineEnds, WritesEveryBreakTheSameWay) {
    struct Case {
        std::vector<std::string> pieces;
        std::string lf, crLf;
    };
    const std::vector<Case> cases = {
        {{"a\r\nb\nc\rd"}, "a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},
        {{"a\r", "\nb"}, "a\nb", "a\r\nb"},
        {{"a\r", "\r\n", "\n"}, "a\n\n\n", "a\r\n\r\n\r\n"},
        {{"\n\n", "", "x"}, "\n\nx", "\r\n\r\nx"},
    };
    for (const auto& c : cases) {
        for (const auto& [end, expected] : {std::pair{std::string("\n"), c.lf}, std::pair{std::string("\r\n"), c.crLf}}) {
            std::string out;
            const ExportSink collect = [&](std::string_view bytes) { return out.append(bytes), true; };
            const ExportSink sink = withLineEnds(end, collect);
            for (const auto& piece : c.pieces) EXPECT_TRUE(sink(piece));
            EXPECT_EQ(out, expected) << c.pieces[0];
        }
    }
    const ExportSink refusing = [](std::string_view) { return false; };
    EXPECT_FALSE(withLineEnds("\n", refusing)("a\nb"));
}

class WalletExportTest : public testing::WalletTest {
protected:
    forms::FormCatalog catalog;
    const std::string dashes = std::string(40, '-') + "\r\n";

    void SetUp() override {
        WalletTest::SetUp();
        createWallet();
        forms::CardForm custom;
        custom.id = 1000;
        custom.name = "Club";
        custom.icon = forms::kCustomFormIcon;
        // Exported lines follow this field order, 7 before 8, not the order in which a card stores
        // its values.
        custom.fields = {{7, 0, "Member", forms::FieldKind::Text, false}, {8, 0, "Code", forms::FieldKind::Text, true}};
        catalog.setCustomForms({custom});
    }

    std::uint32_t category(const std::string& name, bool isProtected = false) {
        store::WalletRecords records(*wallet, catalog);
        return records.addCategory(name, 512, isProtected ? 1 : 0, 1);
    }

    void card(std::uint32_t category, const std::string& name, std::uint32_t form,
              const std::vector<std::pair<std::uint32_t, std::string>>& values, const std::string& notes = "") {
        store::PayloadBuffer payload;
        for (const auto& [id, value] : values) payload.addText(id, value);
        // Added even when empty; a card such as Apple still counts as holding no values.
        payload.addLongText(store::item_id::kNotes, notes);
        store::CardRecord record;
        record.setCategory(category);
        record.setForm(form);
        record.setName(store::utf8ToUtf16(name));
        const auto data = payload.data();
        store::WalletRecords records(*wallet, catalog);
        // writeCard gives 0 on failure. ASSERT leaves this helper only, so the calling test runs
        // on with a recorded failure.
        ASSERT_NE(records.writeCard(record, {data.begin(), data.end()}), 0u);
    }

    std::string exported(ExportResult expected = ExportResult::Written) {
        std::string out;
        const auto result = exportWallet(*wallet, catalog, tableText, {"home", "Friday, 18 December 2026"},
                                         [&](std::string_view bytes) { return out.append(bytes), true; });
        EXPECT_EQ(result, expected);
        return out;
    }

    std::string heading() const { return "Stashfolio Pro wallet: home\r\nFriday, 18 December 2026\r\n\r\n"; }
};

TEST_F(WalletExportTest, AnEmptyCategoryGivesItsHeadingOnly) {
    // Without a category not even the heading is written.
    EXPECT_EQ(exported(ExportResult::NoCategory), "");
    category("Empty");
    EXPECT_EQ(exported(), heading() + dashes + "Empty (0 cards)\r\n" + dashes + "\r\n");
}

TEST_F(WalletExportTest, CategoriesAndCardsByNameWithTheirLines) {
    const std::uint32_t vault = category("vault", true);
    const std::uint32_t notes = category("Notes");
    card(vault, "Safe", 1000, {{8, "4711"}, {7, "M-1"}});
    card(notes, "zebra", 512, {{513, "Stripes"}, {515, "animals"}}, std::string(5000, 'n') + "\r\nend");
    card(notes, "Apple", 512, {});
    card(notes, "Mango", 4321, {{1, "lost form"}});
    const std::string expected =
        heading() + dashes + "Notes (3 cards)\r\n" + dashes + "\r\n" +
        "[Apple]\r\n(This card holds no values.)\r\n\r\n\r\n" +
        "[Mango]\r\n\r\n" +
        "[zebra]\r\nSubject: Stripes\r\nKeywords: animals\r\nNotes:\r\n" + std::string(5000, 'n') + "\r\nend\r\n\r\n" +
        dashes + "vault (1 card)\r\n" + dashes + "\r\n" + "[Safe]\r\nMember: M-1\r\nCode: 4711\r\n\r\n";
    EXPECT_EQ(exported(), expected);
}

TEST_F(WalletExportTest, NotesTakeTheExportsLineEndsWhateverTheyHold) {
    card(category("Notes"), "Mixed", 512, {}, "one\r\ntwo\nthree");
    for (const std::string end : {"\n", "\r\n"}) {
        std::string out;
        ASSERT_EQ(exportWallet(*wallet, catalog, tableText, {"home", "today", end},
                               [&](std::string_view bytes) { return out.append(bytes), true; }),
                  ExportResult::Written);
        std::string expected = "Stashfolio Pro wallet: home\ntoday\n\n" + std::string(40, '-') + "\nNotes (1 card)\n" +
                               std::string(40, '-') + "\n\n[Mixed]\nNotes:\none\ntwo\nthree\n\n";
        if (end == "\r\n") expected = std::regex_replace(expected, std::regex("\n"), "\r\n");
        EXPECT_EQ(out, expected);
    }
}

TEST_F(WalletExportTest, ProtectedCardsWithoutTheKeyGiveTheirNamesOnly) {
    const std::uint32_t vault = category("Vault", true);
    card(vault, "Safe", 1000, {{8, "4711"}});
    wallet->close();
    wallet = makeWallet();
    wallet->open(kPath, "");
    ASSERT_TRUE(wallet->isLocked());
    EXPECT_EQ(exported(), heading() + dashes + "Vault (1 card)\r\n" + dashes + "\r\n[Safe]\r\n");
}

TEST_F(WalletExportTest, AFailedWriteStopsTheExport) {
    card(category("Notes"), "Apple", 512, {});
    // Four writes succeed and the fifth fails; the count staying at 5 shows that nothing was
    // written after the failure.
    int writes = 0;
    const auto result = exportWallet(*wallet, catalog, tableText, {"home", "today"},
                                     [&](std::string_view) { return ++writes < 5; });
    EXPECT_EQ(result, ExportResult::WriteFailed);
    EXPECT_EQ(writes, 5);
}

// A read of the wallet that fails, or ends early, stops the export wherever it falls: every
// read is one the export needs, so none is made with a card or its values left out, and no
// file takes the target's place.
TEST_F(WalletExportTest, AReadThatFailsOrEndsEarlyStopsTheExport) {
    const std::uint32_t notes = category("Notes");
    card(notes, "Apple", 512, {{513, "red"}}, "crisp");
    card(notes, "Long", 512, {{513, "long"}}, std::string(700'000, 'n'));  // past the walk's first block
    card(notes, "Pear", 512, {{513, "green"}});
    files.clearFaults();
    exported();
    const int reads = files.readCount();
    ASSERT_GE(reads, 3);
    const std::string target = "/out/export.txt";
    const ExportHeading heading{"home", "Friday, 18 December 2026"};
    for (int failing = 1; failing <= reads; ++failing) {
        for (const bool early : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "read " << failing << (early ? " ends early" : " fails"));
            const auto fault = [&] {
                files.clearFaults();
                early ? files.cutReadsShortAt(failing) : files.failAtRead(failing);
            };
            fault();
            const auto result = exportWallet(*wallet, catalog, tableText, heading, [](std::string_view) { return true; });
            EXPECT_EQ(result, ExportResult::ReadFailed);
            EXPECT_EQ(wallet->lastError(), store::FileError::Io);

            files.setBytes(target, testing::bytesOf("old"));
            fault();
            EXPECT_EQ(exportWalletToFile(files, target, *wallet, catalog, tableText, heading),
                      ExportFileResult::ReadFailed);
            EXPECT_EQ(files.bytes(target), testing::bytesOf("old"));
        }
    }
}

// The export file takes the target's place whole, or the target stays as it was; any one call
// of the file layer failing alone, or a write cut short, is told.
TEST_F(WalletExportTest, TheFileReplacesTheTargetOnlyWhenAllIsOnDisk) {
    card(category("Notes"), "Apple", 512, {{513, "red"}});
    const std::string target = "/out/export.txt";
    const std::string text = exported();
    const std::vector<std::uint8_t> whole(text.begin(), text.end());
    testing::FaultyFileSystem faulty(files);
    const auto exportToTarget = [&] {
        return exportWalletToFile(faulty, target, *wallet, catalog, tableText, {"home", "Friday, 18 December 2026"}) ==
               ExportFileResult::Written;
    };
    ASSERT_TRUE(exportToTarget());
    EXPECT_EQ(files.bytes(target), whole);
    testing::forEachSingleFault(
        faulty, [&] { files.setBytes(target, testing::bytesOf("old")); }, exportToTarget,
        [&](const testing::SingleFault& fault, bool reported) {
            EXPECT_FALSE(reported);
            if (fault.call == testing::FaultyFileSystem::Call::SyncFolder) {
                EXPECT_EQ(files.bytes(target), whole) << "in place, but it may not last";
            } else {
                EXPECT_EQ(files.bytes(target), testing::bytesOf("old"));
            }
            EXPECT_EQ(files.paths().size(), 2u) << "the wallet and the target, nothing beside";
        });
}

}  // namespace
}  // namespace stashfolio::interchange
