#include "support/temp_folder.h"
#include "platform/registry_store.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/text.h"

namespace stashfolio::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

// The backslashes separate three levels. The comma, dot and spaces belong to the names.
constexpr std::string_view kProgramKey = "SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro";

using testing::TempFolder;

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Looks at the name itself and not through a link. It returns 0 on failure, which equals none of
// the modes the tests expect.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// A file replaced by a rename gets another inode, so an unchanged number shows that the file was
// not replaced.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_ino;
}

RegistryValue text(std::string value) { return RegistryValue::ofText(std::move(value)); }
RegistryValue dword(std::uint32_t value) { return RegistryValue::ofDword(value); }
RegistryValue binary(Bytes value) { return RegistryValue::ofBinary(std::move(value)); }

// "k\k\...\k" with `depth` names.
std::string pathOfDepth(std::size_t depth) {
    // The first name is there from the start, so the loop adds depth minus one: a depth of 3 gives
    // "k\k\k". The depth must be at least 1.
    std::string path = "k";
    for (std::size_t i = 1; i < depth; ++i) path += "\\k";
    return path;
}

Bytes allByteValues() {
    Bytes bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// What every registry does, in memory and in a file.

struct InMemory {
    static constexpr const char* kName = "InMemory";
    MemoryRegistry registry;
};

// The folder is declared first because the registry's path is built from it, and it is destroyed
// last. The two folders inside the path do not exist yet, so the first createKey has to make them.
struct InFile {
    static constexpr const char* kName = "InFile";
    TempFolder folder;
    FileRegistry registry{folder.file("config/stashfolio/registry.reg"),
                          FileRegistry::Access::ReadWrite};
};

struct KindName {
    template <typename Kind>
    static std::string GetName(int) {
        return Kind::kName;
    }
};

template <typename Kind>
class RegistryContractTest : public ::testing::Test {
protected:
    Kind kind;
    // Returned as the base type, so the shared tests cannot lean on anything that one kind alone
    // offers.
    Registry& registry() { return kind.registry; }
};

using Kinds = ::testing::Types<InMemory, InFile>;
TYPED_TEST_SUITE(RegistryContractTest, Kinds, KindName);

TYPED_TEST(RegistryContractTest, ValuesNeedAnExistingKey) {
    Registry& registry = this->registry();
    EXPECT_FALSE(registry.keyExists(kProgramKey));
    EXPECT_FALSE(registry.writeValue(kProgramKey, "MRU1", text("/a.stw")));
    EXPECT_FALSE(registry.keyExists(kProgramKey)) << "a write must not create the key";
    EXPECT_FALSE(registry.readValue(kProgramKey, "MRU1"));

    // One call makes the three levels of the path, as the checks on the parents below show.
    ASSERT_TRUE(registry.createKey(kProgramKey));
    EXPECT_TRUE(registry.createKey(kProgramKey)) << "creating an existing key succeeds";
    EXPECT_TRUE(registry.keyExists("SOFTWARE"));
    EXPECT_TRUE(registry.keyExists("SOFTWARE\\Quoll Systems, Inc."));
    // A key is matched by its full name: the beginning of an existing name is not enough.
    EXPECT_FALSE(registry.keyExists("SOFTWARE\\Quoll Systems"));
    EXPECT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/a.stw")));
    EXPECT_EQ(registry.readValue(kProgramKey, "MRU1"), text("/a.stw"));
    EXPECT_FALSE(registry.readValue("SOFTWARE", "MRU1")) << "values belong to one key only";
}

TYPED_TEST(RegistryContractTest, KeyAndValueNamesIgnoreCase) {
    Registry& registry = this->registry();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU1Pass", binary({1, 2, 3})));

    struct Spelling {
        std::string_view key;
        std::string_view name;
    };
    for (const Spelling& spelling : {
             Spelling{"software\\quoll systems, inc.\\stashfolio pro", "mru1pass"},
             Spelling{"SOFTWARE\\QUOLL SYSTEMS, INC.\\STASHFOLIO PRO", "MRU1PASS"},
             Spelling{"Software\\Quoll Systems, Inc.\\Stashfolio Pro", "Mru1Pass"},
         }) {
        SCOPED_TRACE(std::string(spelling.key) + " / " + std::string(spelling.name));
        EXPECT_TRUE(registry.keyExists(spelling.key));
        EXPECT_EQ(registry.readValue(spelling.key, spelling.name), binary({1, 2, 3}));
    }

    // Writing under another spelling must replace the value. Had it added a second one, the read
    // below could still find the old bytes.
    ASSERT_TRUE(registry.writeValue(kProgramKey, "mru1pass", binary({9})));
    EXPECT_EQ(registry.readValue(kProgramKey, "MRU1Pass"), binary({9}))
        << "another spelling names the same value";
    // Folding goes beyond ASCII: accented Latin and Cyrillic letters match their capitals too.
    ASSERT_TRUE(registry.createKey("Software\\Ünïcode\\Ключ"));
    EXPECT_TRUE(registry.keyExists("SOFTWARE\\ÜNÏCODE\\КЛЮЧ"));
}

TYPED_TEST(RegistryContractTest, AWriteReplacesTheValueWhateverItsType) {
    Registry& registry = this->registry();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "PasswordCaching", text("1")));
    // The type changes along with the content. The text accessor must then give null, so nothing
    // of the old value remains beside the new one.
    ASSERT_TRUE(registry.writeValue(kProgramKey, "PasswordCaching", dword(1)));
    const auto value = registry.readValue(kProgramKey, "PasswordCaching");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type(), ValueType::Dword);
    EXPECT_EQ(value->asDword(), 1u);
    EXPECT_EQ(value->asText(), nullptr);
    EXPECT_EQ(value->asBinary(), nullptr);
}

TYPED_TEST(RegistryContractTest, DeleteRemovesOnlyThatValue) {
    Registry& registry = this->registry();
    EXPECT_FALSE(registry.deleteValue(kProgramKey, "MRU1")) << "no key";
    ASSERT_TRUE(registry.createKey(kProgramKey));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/a.stw")));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU2", text("/b.stw")));

    // Deleting ignores case like reading does, so this removes MRU1 and the next call finds
    // nothing.
    EXPECT_TRUE(registry.deleteValue(kProgramKey, "mru1"));
    EXPECT_FALSE(registry.deleteValue(kProgramKey, "MRU1")) << "already gone";
    EXPECT_FALSE(registry.readValue(kProgramKey, "MRU1"));
    EXPECT_EQ(registry.readValue(kProgramKey, "MRU2"), text("/b.stw"));
    EXPECT_TRUE(registry.keyExists(kProgramKey)) << "an empty key stays";
}

TYPED_TEST(RegistryContractTest, InvalidNamesAreRefused) {
    Registry& registry = this->registry();
    // The bad paths are an empty one, a separator at the start, at the end or doubled, control
    // characters, a byte that is not UTF-8, and a name one character too long.
    for (const std::string& path : {""s, "\\SOFTWARE"s, "SOFTWARE\\"s, "SOFTWARE\\\\Quoll"s,
                                    "SOFT\nWARE"s, "SOFT\tWARE"s, "bad \xff byte"s,
                                    std::string(256, 'k')}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(registry.createKey(path));
        // Asking for a bad path must answer no, just like asking for a key that is not there.
        EXPECT_FALSE(registry.keyExists(path));
    }
    EXPECT_TRUE(registry.createKey(std::string(255, 'k'))) << "255 is the longest key name";
    // The limit is on the number of levels: 512 one-letter names with their 511 separators make
    // 1023 characters.
    EXPECT_TRUE(registry.createKey(pathOfDepth(512))) << "512 levels is the deepest path";
    EXPECT_FALSE(registry.createKey(pathOfDepth(513)));

    ASSERT_TRUE(registry.createKey(kProgramKey));
    // The byte C3 starts a two-byte character, but a space follows it, so the name is not valid
    // UTF-8.
    EXPECT_FALSE(registry.writeValue(kProgramKey, "bad \xc3 name", dword(1)));
    // A value name may have 16383 characters, far more than the 255 of a key name.
    EXPECT_FALSE(registry.writeValue(kProgramKey, std::string(16384, 'v'), dword(1)));
    EXPECT_TRUE(registry.writeValue(kProgramKey, std::string(16383, 'v'), dword(1)));
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(RegistryNames, FoldAsTheRegistryComparesThem) {
    struct Case {
        std::string_view lower;
        std::string_view upper;
    };
    for (const Case& c : {
             // The pairs include letters whose capital lies in another block, such as the y with
             // two dots, and the two small sigmas, which share one capital.
             Case{"mru1pass", "MRU1PASS"},
             Case{"quoll systems, inc.", "QUOLL SYSTEMS, INC."},
             Case{"äöüéñ", "ÄÖÜÉÑ"},
             Case{"ÿ", "Ÿ"},
             Case{"łőžčŷ", "ŁŐŽČŶ"},
             Case{"αβγσς", "ΑΒΓΣΣ"},
             Case{"άέώ", "ΆΈΏ"},
             Case{"жёїґ", "ЖЁЇҐ"},
             Case{"ａｚ", "ＡＺ"},
         }) {
        SCOPED_TRACE(c.lower);
        EXPECT_EQ(foldNameCase(c.lower), foldNameCase(c.upper));
        // The capitals must come back unchanged, so folding goes towards upper case and folding
        // twice is the same as folding once.
        EXPECT_EQ(foldNameCase(c.upper), c.upper);
    }
    EXPECT_NE(foldNameCase("ß"), foldNameCase("SS")) << "no folds that change the length";
    // The literals are split because a hex escape takes as many hex digits as follow it, and the
    // letter after it would be read as one.
    EXPECT_EQ(foldNameCase("\xff" "a\xc3"), "\xff" "A\xc3") << "stray bytes stay as they are";
}

TEST(RegistryNames, FirstSpellingIsKept) {
    RegistryHive hive;
    ASSERT_TRUE(hive.createKey("Software\\Quoll"));
    // The first two levels exist already under another spelling, so this adds one level and must
    // not rename the others.
    ASSERT_TRUE(hive.createKey("SOFTWARE\\QUOLL\\Stashfolio Pro"));
    ASSERT_TRUE(hive.writeValue("software\\quoll\\stashfolio pro", "MyFont", text("Tahoma")));
    ASSERT_TRUE(hive.writeValue("SOFTWARE\\QUOLL\\STASHFOLIO PRO", "MYFONT", text("Verdana")));

    std::vector<std::string> paths;
    std::vector<std::string> names;
    hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
        paths.emplace_back(path);
        // The map's key is the folded name, used for looking up. The spelling to show and to write
        // is kept in the entry.
        for (const auto& [folded, entry] : key.values) names.push_back(entry.name);
    });
    // Parents are visited before their subkeys, with the spelling they were first created with.
    EXPECT_EQ(paths, (std::vector<std::string>{"Software", "Software\\Quoll",
                                               "Software\\Quoll\\Stashfolio Pro"}));
    // The second write changed the content but not the spelling, so one name is left.
    EXPECT_EQ(names, std::vector<std::string>{"MyFont"});
    EXPECT_EQ(hive.readValue("Software\\Quoll\\Stashfolio Pro", "MyFont"), text("Verdana"));
}

// ---------------------------------------------------------------------------------------------
// The text form

TEST(RegistryText, WritesTheDocumentedForm) {
    RegistryHive hive;
    ASSERT_TRUE(hive.createKey(kProgramKey));
    ASSERT_TRUE(hive.createKey("SOFTWARE\\Empty"));
    ASSERT_TRUE(hive.writeValue(kProgramKey, "MyFont", text("Tahoma")));
    ASSERT_TRUE(hive.writeValue(kProgramKey, "PasswordCaching", dword(0x2A)));
    ASSERT_TRUE(hive.writeValue(kProgramKey, "MRU1Pass", binary({0x00, 0x7F, 0xFF})));
    ASSERT_TRUE(hive.writeValue(kProgramKey, "MRU1", text("/home/me/\"my\" wallet\\1.stw\n")));
    // The value with the empty name is written as @, without quotes.
    ASSERT_TRUE(hive.writeValue(kProgramKey, "", text("")));
    ASSERT_TRUE(hive.writeValue(kProgramKey, "Nothing", binary({})));

    // Keys and values come out sorted and not in the order they were made: Empty goes before the
    // program key, and MRU1 before MyFont. The parent SOFTWARE gets no line of its own, since the
    // lines of its subkeys imply it. A dword has eight hex digits, so 0x2A becomes 0000002a.
    EXPECT_EQ(formatRegistryText(hive),
              "; Stashfolio Pro registry. Each [key] line is followed by its values.\n"
              "\n"
              "[SOFTWARE\\Empty]\n"
              "\n"
              "[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"
              "@=sz:\"\"\n"
              "\"MRU1\"=sz:\"/home/me/\\\"my\\\" wallet\\\\1.stw\\n\"\n"
              "\"MRU1Pass\"=hex:00,7f,ff\n"
              "\"MyFont\"=sz:\"Tahoma\"\n"
              "\"Nothing\"=hex:\n"
              "\"PasswordCaching\"=dword:0000002a\n");
}

// Pairs a name with its value in a list, so a test can go through the same set when writing and
// when reading.
struct NamedValue {
    std::string name;
    RegistryValue value;
};

// Values that a careless writer or reader gets wrong.
std::vector<NamedValue> awkwardValues() {
    std::string longText;
    // Gives a text of many thousand characters whose 2000 line breaks must be written as escapes
    // on a single line.
    for (int i = 0; i < 2000; ++i) longText += "line " + std::to_string(i) + "\n";
    return {
        {"Empty", text("")},
        {"Quotes", text("say \"hi\" \"")},
        {"Backslashes", text("C:\\Wallets\\private.stw\\")},
        {"OneBackslash", text("\\")},
        {"Newlines", text("one\ntwo\r\nthree\r")},
        {"Tab", text("a\tb")},
        {"Utf8", text("Zürich – €, Ключ, 𝄞")},
        {"Controls", text("\x01\x1f\x7f")},
        {"NotUtf8", text("\xff\xfe \xc3 \xed\xa0\x80 \xf4\x90\x80\x80")},
        {"Nul", text("before\0after"s)},
        {"LooksLikeSyntax", text("]\n[SOFTWARE]\n\"x\"=dword:1\n@=")},
        {"Long", text(longText)},
        {"", text("unnamed")},
        {"na\"me", dword(7)},
        {"back\\slash", dword(8)},
        {"new\nline name", dword(9)},
        {"Ünïcödé name", dword(10)},
        {"[not a key]", dword(11)},
        {"@", dword(12)},
        {"Zero", dword(0)},
        {"One", dword(1)},
        {"HighBit", dword(0x80000000u)},
        {"AllBits", dword(0xFFFFFFFFu)},
        {"NoBytes", binary({})},
        {"OneByte", binary({0x0A})},
        {"EveryByte", binary(allByteValues())},
    };
}

RegistryHive hiveOf(const std::vector<NamedValue>& values) {
    RegistryHive hive;
    hive.createKey(kProgramKey);
    // The brackets, quotes, equals sign, semicolon and hash mean something in the file format, so
    // as part of a key name they must not confuse the reader.
    hive.createKey("SOFTWARE\\Key [with] \"odd\" = characters; #");
    // The results are not looked at here. A caller that depends on the whole list compares the
    // value count.
    for (const auto& [name, value] : values) hive.writeValue(kProgramKey, name, value);
    return hive;
}

TEST(RegistryText, EveryValueRoundTrips) {
    const RegistryHive hive = hiveOf(awkwardValues());
    // Catches a value that was refused and two names that fold to the same one. Either would make
    // the rest of the test weaker without failing it.
    ASSERT_EQ(hive.valueCount(), awkwardValues().size());
    const std::string formatted = formatRegistryText(hive);
    const ParsedRegistry parsed = parseRegistryText(formatted);
    EXPECT_TRUE(parsed.skipped.empty());
    // Comparing whole hives finds extra keys or values too, which the lookups below would miss.
    EXPECT_EQ(parsed.hive, hive);
    for (const auto& [name, value] : awkwardValues()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parsed.hive.readValue(kProgramKey, name), value);
    }
}

TEST(RegistryText, WrittenTextIsUtf8WithOneItemPerLine) {
    const std::string formatted = formatRegistryText(hiveOf(awkwardValues()));
    std::istringstream lines(formatted);
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line.substr(0, 60));
        // The conversion to UTF-16 and back changes a line that is not valid UTF-8. The values
        // with stray bytes must therefore have been written with escapes.
        EXPECT_EQ(store::utf16ToUtf8(store::utf8ToUtf16(line)), line) << "not valid UTF-8";
        // getline has taken the line feed, so a raw tab, carriage return or other control
        // character would be caught here. The cast matters where char is signed: bytes from 0x80
        // up would be negative and count as below 0x20.
        for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    }
}

TEST(RegistryText, ReadsHandWrittenVariants) {
    // The text has a byte order mark, CRLF line ends, both comment signs, blanks around items and
    // type names in either case. None of these may lead to a skipped line.
    const std::string file =
        "\xEF\xBB\xBF; written by hand\r\n"
        "# another comment\r\n"
        "\r\n"
        "  [SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]  \r\n"
        "\"MyFont\" = SZ: \"Verdana\"\r\n"
        "\"PasswordCaching\"=DWORD:1\r\n"
        "\"Padded\"=dword:000000000000002A\r\n"
        "\"Windows\"=HEX: 0A , Ff,00\r\n"
        "\"Escapes\"=sz:\"\\x41\\x4a\\t\"\r\n"
        "\"myfont\"=sz:\"Arial\"\r\n"
        "[software\\QUOLL SYSTEMS, INC.\\stashfolio pro]\r\n"
        "\"Guide\"=sz:\"/usr/share/doc/guide.pdf\"\r\n";
    const ParsedRegistry parsed = parseRegistryText(file);
    EXPECT_TRUE(parsed.skipped.empty());
    const RegistryHive& hive = parsed.hive;
    // Both lines fold to the same name, so the second one replaces the text of the first.
    EXPECT_EQ(hive.readValue(kProgramKey, "MyFont"), text("Arial")) << "the later line wins";
    EXPECT_EQ(hive.readValue(kProgramKey, "PasswordCaching"), dword(1));
    // Leading zeros beyond eight digits do no harm, since the number still fits in 32 bits.
    EXPECT_EQ(hive.readValue(kProgramKey, "Padded"), dword(0x2A));
    EXPECT_EQ(hive.readValue(kProgramKey, "Windows"), binary({0x0A, 0xFF, 0x00}));
    // The hex escapes 41 and 4a are the letters A and J.
    EXPECT_EQ(hive.readValue(kProgramKey, "Escapes"), text("AJ\t"));
    EXPECT_EQ(hive.readValue(kProgramKey, "Guide"), text("/usr/share/doc/guide.pdf"))
        << "a repeated key line adds to the key";
}

// One bad line between two good ones: the bad one is skipped, the others are kept.
TEST(RegistryText, SkipsBadLinesAndKeepsTheRest) {
    // The label names the row when a check fails. The line is put into a small file of its own,
    // and the problem is the one the reader must report for it.
    struct Case {
        std::string_view what;
        std::string line;
        LineProblem problem;
    };
    // The problem tells how far the reader got: the name, then the type, then the content. A line
    // without an equals sign is an UnknownLine, while a good name with a strange type is an
    // UnknownType. Rows with a zero byte need a std::string literal or a separate character, as a
    // plain C string would end there.
    const Case cases[] = {
        {"text cut short", "\"t\"=sz:\"no closing quote", LineProblem::BadText},
        {"unknown escape", "\"t\"=sz:\"bad \\q escape\"", LineProblem::BadText},
        {"short hex escape", "\"t\"=sz:\"\\x4\"", LineProblem::BadText},
        {"escape at the end", "\"t\"=sz:\"\\", LineProblem::BadText},
        {"raw control character", "\"t\"=sz:\"a\x01z\"", LineProblem::BadText},
        {"raw NUL", "\"t\"=sz:\"a"s + '\0' + "z\"", LineProblem::BadText},
        {"text after the quote", "\"t\"=sz:\"x\" and more", LineProblem::BadText},
        {"text unquoted", "\"t\"=sz:plain", LineProblem::BadText},
        {"no digits", "\"t\"=dword:", LineProblem::BadNumber},
        {"nine digits", "\"t\"=dword:123456789", LineProblem::BadNumber},
        {"huge number", "\"t\"=dword:ffffffffffffffffffffffffffff", LineProblem::BadNumber},
        {"negative number", "\"t\"=dword:-1", LineProblem::BadNumber},
        {"decimal text", "\"t\"=dword:12 34", LineProblem::BadNumber},
        {"not hex", "\"t\"=dword:0x10", LineProblem::BadNumber},
        {"bad hex digit", "\"t\"=hex:0g", LineProblem::BadBytes},
        {"one digit", "\"t\"=hex:1", LineProblem::BadBytes},
        {"three digits", "\"t\"=hex:123", LineProblem::BadBytes},
        {"empty byte", "\"t\"=hex:01,,02", LineProblem::BadBytes},
        {"trailing comma", "\"t\"=hex:01,", LineProblem::BadBytes},
        {"continued line", "\"t\"=hex:01,02,\\", LineProblem::BadBytes},
        {"unknown type", "\"t\"=qword:0000000000000001", LineProblem::UnknownType},
        {"typed hex", "\"t\"=hex(7):41,00", LineProblem::UnknownType},
        {"no type", "\"t\"=\"text\"", LineProblem::UnknownType},
        {"no equals sign", "\"t\" sz:\"x\"", LineProblem::UnknownLine},
        {"name alone", "\"t\"", LineProblem::UnknownLine},
        {"unquoted name", "t=sz:\"x\"", LineProblem::UnknownLine},
        {"name cut short", "\"t=sz:x", LineProblem::BadValueName},
        {"name not UTF-8", "\"\\xff\"=sz:\"x\"", LineProblem::BadValueName},
        {"binary garbage", "\x00\xff\xfe\x80 garbage \x1b[0m"s, LineProblem::UnknownLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "[SOFTWARE\\Test]\n\"before\"=sz:\"kept\"\n" + c.line +
                                 "\n\"after\"=dword:00000002\n";
        const ParsedRegistry parsed = parseRegistryText(file);
        EXPECT_EQ(parsed.skipped, (std::vector<SkippedLine>{{3, c.problem}}));
        EXPECT_EQ(parsed.hive.readValue("SOFTWARE\\Test", "before"), text("kept"));
        EXPECT_EQ(parsed.hive.readValue("SOFTWARE\\Test", "after"), dword(2));
        // A bad line must not leave part of a value behind, such as a number cut to the digits
        // that fit.
        EXPECT_FALSE(parsed.hive.readValue("SOFTWARE\\Test", "t"));
        // The count also finds a value that was stored under a name other than "t".
        EXPECT_EQ(parsed.hive.valueCount(), 2u);
    }
}

TEST(RegistryText, ValuesBelowABadKeyLineGoNowhere) {
    // The bad key lines lack the closing bracket, hold an empty or malformed path, or have text
    // after the bracket.
    for (const std::string& keyLine :
         {"[SOFTWARE\\Unclosed"s, "[]"s, "[SOFTWARE\\\\Twice]"s, "[SOFTWARE\\]"s,
          "[\\SOFTWARE]"s, "[SOFT\x01WARE]"s, "[SOFTWARE] trailing"s, "[SOFTWARE\\\xff]"s}) {
        SCOPED_TRACE(keyLine);
        const std::string file = "[SOFTWARE\\Good]\n\"a\"=dword:1\n" + keyLine +
                                 "\n\"b\"=dword:2\n[SOFTWARE\\Next]\n\"c\"=dword:3\n";
        const ParsedRegistry parsed = parseRegistryText(file);
        EXPECT_EQ(parsed.skipped, (std::vector<SkippedLine>{{3, LineProblem::BadKeyPath},
                                                            {4, LineProblem::ValueWithoutKey}}));
        EXPECT_FALSE(parsed.hive.readValue("SOFTWARE\\Good", "b"))
            << "must not land in the key before";
        EXPECT_EQ(parsed.hive.readValue("SOFTWARE\\Good", "a"), dword(1));
        // The next good key line ends the skipping.
        EXPECT_EQ(parsed.hive.readValue("SOFTWARE\\Next", "c"), dword(3));
    }
    // The same holds before the first key line: the value is dropped and the key after it is still
    // read.
    const ParsedRegistry parsed = parseRegistryText("\"early\"=dword:1\n[K]\n");
    EXPECT_EQ(parsed.skipped, (std::vector<SkippedLine>{{1, LineProblem::ValueWithoutKey}}));
}

// A key line makes its parents too; only keys with values, and empty leaves, are written.
TEST(RegistryText, ParentsComeFromTheirSubkeysLines) {
    RegistryHive hive;
    // A chain of 512 keys is made by one call. The reader must rebuild it from very few lines.
    ASSERT_TRUE(hive.createKey(pathOfDepth(512)));
    ASSERT_TRUE(hive.writeValue("k\\k", "v", dword(1)));
    const std::string formatted = formatRegistryText(hive);
    std::size_t keyLines = 0;
    // Counts lines that start with a bracket. The first key line is found too, because the header
    // comment stands before it.
    for (std::size_t at = formatted.find("\n["); at != std::string::npos;
         at = formatted.find("\n[", at + 1)) {
        ++keyLines;
    }
    // The second level has a value and the last level is an empty leaf, so these two need lines.
    // The other 510 keys follow from the path of the deepest.
    EXPECT_EQ(keyLines, 2u) << "the key with the value and the deepest key";
    EXPECT_EQ(parseRegistryText(formatted).hive, hive);

    const ParsedRegistry tooDeep = parseRegistryText("[" + pathOfDepth(100000) + "]\n");
    EXPECT_EQ(tooDeep.skipped, (std::vector<SkippedLine>{{1, LineProblem::BadKeyPath}}));
    // The path is refused as a whole, so not even its first level may be left behind.
    EXPECT_FALSE(tooDeep.hive.keyExists("k"));
}

// A file cut at any length gives a part of what it held: never a shortened or changed value.
TEST(RegistryText, AFileCutAnywhereKeepsOnlyWholeValues) {
    auto values = awkwardValues();
    // The text is parsed once for each possible length, so the work grows with the square of its
    // size.
    std::erase_if(values, [](const NamedValue& v) { return v.name == "Long"; });  // for speed
    const RegistryHive whole = hiveOf(values);
    const std::string formatted = formatRegistryText(whole);
    // Starts with an empty file and ends with the full one, so cuts inside names, escapes and
    // numbers are covered.
    for (std::size_t length = 0; length <= formatted.size(); ++length) {
        const auto parsed = parseRegistryText(std::string_view(formatted).substr(0, length));
        parsed.hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
            // Checks one way only: what was read must be in the whole hive, while what is missing
            // is expected after a cut.
            EXPECT_TRUE(whole.keyExists(path)) << "cut at " << length;
            for (const auto& [folded, entry] : key.values) {
                EXPECT_EQ(whole.readValue(path, entry.name), entry.value)
                    << "cut at " << length << ", value " << entry.name;
            }
        });
        // The checks in the callback do not stop the loop, and one fault would be repeated for
        // thousands of lengths.
        if (HasFailure()) return;
        // A cut after a line end leaves whole lines, so nothing may be skipped. A cut inside a
        // line can spoil that line alone, so one skipped line is the most.
        const bool endsAtLineEnd = length == 0 || formatted[length - 1] == '\n';
        ASSERT_LE(parsed.skipped.size(), endsAtLineEnd ? 0u : 1u) << "cut at " << length;
    }
    EXPECT_EQ(parseRegistryText(formatted).hive, whole);
}

TEST(RegistryText, ALastLineWithoutItsLineEndIsSkipped) {
    // The last line reads as a valid number, but without its line end nobody can tell whether more
    // digits followed. It is therefore skipped and reported as cut short.
    const ParsedRegistry parsed = parseRegistryText("[K]\n\"a\"=dword:1\n\"b\"=dword:0000002");
    EXPECT_EQ(parsed.skipped, (std::vector<SkippedLine>{{3, LineProblem::CutShort}}));
    EXPECT_EQ(parsed.hive.readValue("K", "a"), dword(1));
    EXPECT_FALSE(parsed.hive.readValue("K", "b"));
    EXPECT_TRUE(parseRegistryText("[K]\n  ").skipped.empty()) << "trailing blanks are no line";
}

// Garbage never crashes the reader, and whatever it read writes back to the same hive.
TEST(RegistryText, RandomBytesReadToAHiveThatRoundTrips) {
    // The seed is fixed, so a failing round can be run again with the same bytes.
    std::mt19937 random(20260101);
    // Mostly characters that mean something in the format, with the line feed three times to get
    // many short lines. The last bytes are a valid two-byte character and a stray byte.
    const std::string alphabet = "[]\"@=:\\,;#x0fAz \t\r\n\n\n\xc3\xa4\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) {
            // One byte in four is taken from the full range. The others come from the alphabet, so
            // that some lines come close to being valid.
            c = (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                    : alphabet[random() % alphabet.size()];
        }
        // The odd rounds begin with a key, so values that happen to be valid have a place to go.
        const std::string prefix = round % 2 ? "[K]\n" : "";
        const ParsedRegistry parsed = parseRegistryText(prefix + bytes);
        const ParsedRegistry again = parseRegistryText(formatRegistryText(parsed.hive));
        // What the writer produces must be free of bad lines, however strange the names and values
        // that came out of the garbage.
        ASSERT_TRUE(again.skipped.empty()) << "round " << round;
        ASSERT_EQ(again.hive, parsed.hive) << "round " << round;
    }
}

// ---------------------------------------------------------------------------------------------
// The file

class RegistryFileTest : public ::testing::Test {
protected:
    // Neither of the two folders in this path exists at first. A test that needs them without a
    // registry write makes them itself.
    std::string path() const { return folder.file("config/stashfolio/registry.reg"); }
    FileRegistry writable() const { return FileRegistry(path(), FileRegistry::Access::ReadWrite); }
    // Puts a file in place as an earlier run (or a hand) left it.
    void placeFile(std::string_view content) const {
        // The folders have to be made by hand, since no registry has run yet to create them.
        fs::create_directories(fs::path(path()).parent_path());
        writeFile(path(), content);
    }

    TempFolder folder;
};

TEST_F(RegistryFileTest, WhatOneInstanceWritesTheNextReads) {
    {
        // Lives in a block of its own, so that nothing but the file carries the values over to the
        // next instance.
        FileRegistry registry = writable();
        ASSERT_TRUE(registry.createKey(kProgramKey));
        for (const auto& [name, value] : awkwardValues()) {
            ASSERT_TRUE(registry.writeValue(kProgramKey, name, value)) << name;
        }
    }
    const FileRegistry nextRun = writable();
    for (const auto& [name, value] : awkwardValues()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(nextRun.readValue(kProgramKey, name), value);
    }
    EXPECT_EQ(nextRun.read().state, FileRegistry::FileState::Read);
    // Nothing may be skipped on reading, as a skipped line would be lost for good at the next
    // write.
    EXPECT_TRUE(nextRun.read().parsed.skipped.empty());
}

TEST_F(RegistryFileTest, TwoInstancesSeeEachOthersChanges) {
    FileRegistry first = writable();
    FileRegistry second = writable();
    ASSERT_TRUE(first.createKey(kProgramKey));
    // The second instance was made before the key existed, so its write works only if it looks at
    // the file again.
    ASSERT_TRUE(second.writeValue(kProgramKey, "MRU1", text("/b.stw")));
    // The first instance must start from the file as it is now. Writing back what it knew from its
    // own last change would drop MRU1.
    ASSERT_TRUE(first.writeValue(kProgramKey, "MRU2", text("/a.stw")));
    EXPECT_EQ(second.readValue(kProgramKey, "MRU2"), text("/a.stw"));
    EXPECT_EQ(first.readValue(kProgramKey, "MRU1"), text("/b.stw")) << "no update is lost";
}

TEST_F(RegistryFileTest, ReadingAMissingFileFindsNothingAndCreatesNothing) {
    const FileRegistry registry = writable();
    EXPECT_FALSE(registry.keyExists(kProgramKey));
    EXPECT_FALSE(registry.readValue(kProgramKey, "Windows"));
    EXPECT_EQ(registry.read().state, FileRegistry::FileState::Absent);
    // Not even the folder may appear, so merely starting the program leaves no trace.
    EXPECT_FALSE(fs::exists(fs::path(path()).parent_path()));
}

TEST_F(RegistryFileTest, TheFileIsPrivateToItsOwner) {
    // With a mask of 0 the system takes no bits away, so the modes seen below are the ones the
    // code asked for.
    const mode_t oldMask = ::umask(0);
    FileRegistry registry = writable();
    // The result is kept and checked after the mask is restored. A failing ASSERT leaves the test
    // at once and would leave the mask at 0.
    const bool created = registry.createKey(kProgramKey);
    ::umask(oldMask);
    ASSERT_TRUE(created);
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(fs::path(path()).parent_path().string()), 0700u);
    // Both folders on the way were created by the registry, and the outer one must be as private
    // as the inner one.
    EXPECT_EQ(modeOf(fs::path(path()).parent_path().parent_path().string()), 0700u);

    // Makes the file readable by others, as a copy from elsewhere might be.
    ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU1Pass", binary({1, 2, 3})));
    EXPECT_EQ(modeOf(path()), 0600u) << "a wider file from elsewhere is narrowed on rewrite";
}

TEST_F(RegistryFileTest, WhatLiesAtTheNameOfAnEarlierTemporaryNeitherStopsAWriteNorIsTouched) {
    FileRegistry registry = writable();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/old.stw")));

    // The new file has no name until it is in place, so nothing can be in its way.
    ASSERT_TRUE(fs::create_directory(path() + ".tmp"));
    EXPECT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/new.stw")));
    EXPECT_EQ(registry.readValue(kProgramKey, "MRU1"), text("/new.stw"));
    EXPECT_TRUE(fs::is_directory(path() + ".tmp"));
}

using testing::FileSizeLimit;

// The new file is cut short anywhere, from its first byte to its last, while the sync after it
// goes through: the write is refused and the old file stays as it was.
TEST_F(RegistryFileTest, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    FileRegistry registry = writable();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/old.stw")));
    const std::string before = readFile(path());
    ASSERT_TRUE(registry.writeValue(kProgramKey, "MRU2", text(std::string(4096, 'p'))));
    const std::size_t whole = readFile(path()).size();
    ASSERT_TRUE(registry.deleteValue(kProgramKey, "MRU2"));
    ASSERT_EQ(readFile(path()), before);
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, before.size() + 16, whole - 1}) {
        SCOPED_TRACE(room);
        {
            const FileSizeLimit limit(room);
            EXPECT_FALSE(registry.writeValue(kProgramKey, "MRU2", text(std::string(4096, 'p'))));
        }
        EXPECT_EQ(readFile(path()), before);
        EXPECT_FALSE(fs::exists(path() + ".tmp"));
    }
}

TEST_F(RegistryFileTest, AMalformedFileKeepsWhatReadsAndIsReplacedByTheNextWrite) {
    placeFile("[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"
              "\"MyFont\"=sz:\"Verdana\"\n"
              "\"Windows\"=hex:zz\n"
              "\x01\x02\x03 garbage\n"
              "\"PasswordCaching\"=dword:1");
    FileRegistry registry = writable();
    const auto contents = registry.read();
    EXPECT_EQ(contents.state, FileRegistry::FileState::Read);
    EXPECT_EQ(contents.parsed.skipped,
              (std::vector<SkippedLine>{{3, LineProblem::BadBytes},
                                        {4, LineProblem::UnknownLine},
                                        {5, LineProblem::CutShort}}));
    // The damaged lines do not make the file useless: the good value above them is still found.
    EXPECT_EQ(registry.readValue(kProgramKey, "MyFont"), text("Verdana"));

    ASSERT_TRUE(registry.writeValue(kProgramKey, "Guide", text("/doc.pdf")));
    // The raw file is parsed here, apart from the registry, to see what was really written.
    const ParsedRegistry rewritten = parseRegistryText(readFile(path()));
    EXPECT_TRUE(rewritten.skipped.empty());
    // MyFont and Guide. PasswordCaching stood on the line that was cut short, so this write drops
    // it along with the garbage.
    EXPECT_EQ(rewritten.hive.valueCount(), 2u);
    EXPECT_EQ(rewritten.hive.readValue(kProgramKey, "MyFont"), text("Verdana"));
}

TEST_F(RegistryFileTest, AChangeThatChangesNothingLeavesTheFileAlone) {
    placeFile("; my notes\n"
              "[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"
              "\"MyFont\"=sz:\"Verdana\"\n");
    // Taken before the calls below, as a rewrite would put a new file with another inode in place.
    const ino_t inode = inodeOf(path());
    FileRegistry registry = writable();
    EXPECT_TRUE(registry.createKey(kProgramKey));
    // The name folds to the one in the file and the text is the same, so there is nothing to
    // write, and the call still succeeds.
    EXPECT_TRUE(registry.writeValue(kProgramKey, "myfont", text("Verdana")));
    EXPECT_FALSE(registry.deleteValue(kProgramKey, "Guide"));
    EXPECT_FALSE(registry.writeValue("SOFTWARE\\Missing", "Guide", text("x")));
    EXPECT_EQ(inodeOf(path()), inode);
    // A rewrite keeps just keys and values, so the user's comment is a second sign that the file
    // was left alone.
    EXPECT_NE(readFile(path()).find("; my notes"), std::string::npos);
}

TEST_F(RegistryFileTest, AFileBehindALinkIsReplacedWhereItLies) {
    const std::string real = folder.file("dotfiles/registry.reg");
    fs::create_directories(fs::path(real).parent_path());
    writeFile(real, "[K]\n");
    fs::create_directories(fs::path(path()).parent_path());
    // The registry's path is a link into another folder, as people set it up who keep their
    // settings in one place.
    fs::create_symlink(real, path());

    FileRegistry registry = writable();
    ASSERT_TRUE(registry.writeValue("K", "v", dword(5)));
    // A rename onto the link's own name would replace the link by a file and leave the real one
    // out of date.
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(parseRegistryText(readFile(real)).hive.readValue("K", "v"), dword(5));
}

TEST_F(RegistryFileTest, SomethingElseInTheFilesPlaceIsNeitherReadNorReplaced) {
    fs::create_directories(fs::path(path()).parent_path());
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    FileRegistry registry = writable();
    // Opening a FIFO for reading can wait for a writer without end, so the time is checked as well
    // as the answer.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(registry.read().state, FileRegistry::FileState::Unreadable);
    EXPECT_FALSE(registry.keyExists(kProgramKey));
    // Creating a key must not put a regular file where the FIFO is. The type is looked at again
    // below.
    EXPECT_FALSE(registry.createKey(kProgramKey));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
        << "a FIFO must not make a reader wait";
    EXPECT_EQ(fs::status(path()).type(), fs::file_type::fifo);

    fs::remove(path());
    // A folder can be opened for reading but is no registry file, so it must be treated like the
    // FIFO.
    fs::create_directory(path());
    EXPECT_EQ(registry.read().state, FileRegistry::FileState::Unreadable);
    EXPECT_FALSE(registry.createKey(kProgramKey));
}

TEST_F(RegistryFileTest, AWriterWaitsForTheLockOnlyBriefly) {
    FileRegistry registry = writable();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    const std::string before = readFile(path());
    // Opened without O_CREAT, so this also shows that the first change left a lock file under this
    // name.
    const int holder = ::open((path() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // flock belongs to the open file, so a lock taken here stands against the registry's own open
    // even within one process.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(registry.writeValue(kProgramKey, "MRU1", text("/a.stw")));
    // The write may wait a while for the lock, but it has to give up. The bound is wide to allow
    // for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(readFile(path()), before);
    ::close(holder);
    // Closing the descriptor released the lock, so the same change now goes through.
    EXPECT_TRUE(registry.writeValue(kProgramKey, "MRU1", text("/a.stw")));
}

TEST_F(RegistryFileTest, AHiveTooLargeToReadBackIsNotWritten) {
    FileRegistry registry = writable();
    ASSERT_TRUE(registry.createKey(kProgramKey));
    // Binary data takes three characters for a byte, two digits and a comma. A third of the limit
    // plus one byte therefore comes out too long, once the name and the key line are added.
    EXPECT_FALSE(registry.writeValue(kProgramKey, "Huge",
                                     binary(Bytes(FileRegistry::kMaxFileBytes / 3 + 1, 0xAB))));
    // The refused value must not be visible in this instance either.
    EXPECT_FALSE(registry.readValue(kProgramKey, "Huge"));
}

TEST_F(RegistryFileTest, OnlyTheStartOfAnOversizedFileIsRead) {
    std::string content = "[K]\n\"first\"=dword:1\n";
    // The comment alone is as long as the limit, so the last value lies wholly beyond the part
    // that is read.
    content += "; " + std::string(FileRegistry::kMaxFileBytes, 'x') + "\n\"last\"=dword:2\n";
    placeFile(content);
    const auto contents = writable().read();
    // The text stops exactly at the limit, in the middle of the comment.
    EXPECT_EQ(contents.text.size(), FileRegistry::kMaxFileBytes);
    EXPECT_EQ(contents.parsed.hive.readValue("K", "first"), dword(1));
    EXPECT_FALSE(contents.parsed.hive.readValue("K", "last"));
}

TEST_F(RegistryFileTest, AReadOnlyRegistryReadsAndRefusesChanges) {
    placeFile("[K]\n\"v\"=dword:1\n");
    const std::string before = readFile(path());
    FileRegistry machine(path(), FileRegistry::Access::ReadOnly);
    // Names ignore case in a read-only registry too.
    EXPECT_EQ(machine.readValue("k", "V"), dword(1));
    EXPECT_FALSE(machine.writeValue("K", "v", dword(2)));
    EXPECT_FALSE(machine.deleteValue("K", "v"));
    EXPECT_FALSE(machine.createKey("K\\Sub"));
    EXPECT_EQ(readFile(path()), before);
    // A lock file would already be a change to a folder that this registry may not write to.
    EXPECT_FALSE(fs::exists(path() + ".lock"));

    FileRegistry nowhere(folder.file("none/registry.reg"), FileRegistry::Access::ReadOnly);
    EXPECT_FALSE(nowhere.createKey("K"));
    // A refused createKey must not make the parent folder on its way to the refusal.
    EXPECT_FALSE(fs::exists(folder.file("none")));
}

// ---------------------------------------------------------------------------------------------
// Where the files are

TEST(RegistryLocations, UserFileFollowsTheXdgRules) {
    struct Case {
        std::string_view what;
        XdgEnvironment environment;
        std::optional<std::string> expected;
    };
    // The three settings are the config home, the list of config folders and the home folder. A
    // config home that is empty or relative counts as unset, and the path is then built from the
    // home folder. Without an absolute path in either there is no file, so the result is empty. A
    // slash at the end must not be doubled.
    const Case cases[] = {
        {"config home set", {"/cfg", std::nullopt, "/home/me"}, "/cfg/stashfolio/registry.reg"},
        {"config home with slash", {"/cfg/", std::nullopt, "/home/me"},
         "/cfg/stashfolio/registry.reg"},
        {"config home relative", {"cfg", std::nullopt, "/home/me"},
         "/home/me/.config/stashfolio/registry.reg"},
        {"config home empty", {"", std::nullopt, "/home/me/"},
         "/home/me/.config/stashfolio/registry.reg"},
        {"config home unset", {std::nullopt, std::nullopt, "/home/me"},
         "/home/me/.config/stashfolio/registry.reg"},
        {"home is the root", {std::nullopt, std::nullopt, "/"}, "/.config/stashfolio/registry.reg"},
        {"home relative", {std::nullopt, std::nullopt, "me"}, std::nullopt},
        {"nothing set", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(userRegistryPath(c.environment), c.expected);
    }
}

TEST(RegistryLocations, MachineFilesFollowTheXdgRules) {
    struct Case {
        std::optional<std::string> configDirs;
        std::vector<std::string> expected;
    };
    // Empty and relative entries are left out and the others keep their order, so "relative::/b:"
    // gives just /b. If nothing usable remains, the list falls back to /etc/xdg.
    const Case cases[] = {
        {std::nullopt, {"/etc/xdg/stashfolio/registry.reg"}},
        {"", {"/etc/xdg/stashfolio/registry.reg"}},
        {"/a:/b/", {"/a/stashfolio/registry.reg", "/b/stashfolio/registry.reg"}},
        {"relative::/b:", {"/b/stashfolio/registry.reg"}},
        {"relative", {"/etc/xdg/stashfolio/registry.reg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configDirs.value_or("(unset)"));
        EXPECT_EQ(machineRegistryPaths({std::nullopt, c.configDirs, "/home/me"}), c.expected);
    }
}

TEST(RegistryLocations, MachineRegistryIsTheFirstFileThatExistsAndIsReadOnly) {
    TempFolder folder;
    // Just the second of the two folders is made, so the search has to pass over the first.
    const std::string second = folder.file("second/stashfolio/registry.reg");
    fs::create_directories(fs::path(second).parent_path());
    writeFile(second, "[SOFTWARE\\Sync]\n\"SyncFolder\"=sz:\"/sync\"\n");

    const XdgEnvironment environment{std::nullopt,
                                     folder.file("first") + ":" + folder.file("second"),
                                     std::nullopt};
    const auto machine = openMachineRegistry(environment);
    EXPECT_EQ(machine->readValue("software\\sync", "syncfolder"), text("/sync"));
    // The file was created by this test and can be written to, so the refusal comes from the
    // registry and not from file permissions.
    EXPECT_FALSE(machine->writeValue("SOFTWARE\\Sync", "SyncFolder", text("/elsewhere")));
    EXPECT_FALSE(machine->createKey("SOFTWARE\\Other"));
    // Looking for the file must not create the folder that was missing.
    EXPECT_FALSE(fs::exists(folder.file("first")));
}

TEST(RegistryLocations, UserRegistryLivesInTheConfigFolderOrInMemory) {
    TempFolder folder;
    // The config home is enough by itself: neither the folder list nor a home folder is set here.
    const auto user = openUserRegistry({folder.file("cfg"), std::nullopt, std::nullopt});
    ASSERT_TRUE(user->createKey(kProgramKey));
    EXPECT_TRUE(fs::exists(folder.file("cfg/stashfolio/registry.reg")));

    // Without a config home or a home folder there is no path for a file. The registry returned
    // still takes changes, so callers need no special case, but its values are lost with it.
    const auto homeless = openUserRegistry({});
    ASSERT_TRUE(homeless->createKey(kProgramKey));
    EXPECT_TRUE(homeless->writeValue(kProgramKey, "MyFont", text("Verdana")));
    EXPECT_EQ(homeless->readValue(kProgramKey, "MyFont"), text("Verdana"));
}

}  // namespace
}  // namespace stashfolio::platform
