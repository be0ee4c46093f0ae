/*
 * Feeds the reader of custom forms files with text built in memory and checks the result code
 * together with the forms it returns. Each form is folded into one line of text, so a case needs
 * just its input and the lines expected. The main table runs in UTF-8 and in UTF-16; separate
 * tests cover the field limit, the magic, long lines, cut-off input and files on disk. A syntax
 * error gives up the whole file, while an incomplete form is dropped by itself and reading goes
 * on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "forms/custom_forms_file.h"
#include "store/text.h"
#include "support/temp_folder.h"

namespace stashfolio::forms {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kMagicLine = std::string(kCustomFormsMagic) + "\r\n";

Bytes ansi(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Low byte first and no byte-order mark: "<" becomes 3C 00. With a mark in front the reader would
// not find the magic.
Bytes utf16(const std::string& text) {
    Bytes bytes;
    for (const char16_t unit : store::utf8ToUtf16(text)) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// One form as a short text: "id name [header] | field, field", a field "id kind label" with
// "*" after the kind when it is hidden.
std::string summary(const CardForm& form) {
    std::string text = std::to_string(form.id) + " " + form.name + " [" + std::to_string(form.headerFieldCount) + "]";
    // The bar comes before the first field and a comma before later ones; a form without fields
    // gets neither.
    const char* separator = " | ";
    for (const auto& field : form.fields) {
        // The kind is printed as its number, so the expected lines depend on the values of
        // FieldKind: SFF_URL gives 3, SFF_EMAIL 15. SFF_PIN shows as 0*, the same 0 as SFF_DEFAULT
        // but with the hidden flag.
        text += separator + std::to_string(field.id) + " " + std::to_string(static_cast<int>(field.kind)) +
                (field.hidden ? "* " : " ") + field.label;
        separator = ", ";
    }
    return text;
}

// Gives an empty list after a syntax error, as the reader then holds no forms, not even those
// completed before the bad line.
std::vector<std::string> summaries(const CustomForms& read) {
    std::vector<std::string> list;
    for (const auto& form : read.forms) list.push_back(summary(form));
    return list;
}

struct Case {
    const char* what;
    std::string body;  // after the magic line
    CustomFormsResult result;
    std::vector<std::string> forms;
};

// Shows the layout the reader expects: start marker, name, form id, header count, one line per
// field, end marker. The field id 1 in the second form shows that field ids need not follow from
// the form id.
const std::string kTwoForms =
    "<MyForm>\r\nClub\r\n1000\r\n1\r\n1001 SFF_DEFAULT Member number\r\n1002 SFF_PIN Door code\r\n<EndForm>\r\n"
    "\r\n<MyForm>\r\nRouter\r\n1001\r\n0\r\n1 SFF_URL Admin page\r\n<EndForm>\r\n";

// A field line without a known keyword or without a label, or a number with too many characters,
// fails the whole file. Length counts here, not value: "00000001000" fails with its 11 characters
// though it means 1000. An id below 1000, a lack of fields or a missing end marker merely drops
// the form.
const std::vector<Case>& cases() {
    using R = CustomFormsResult;
    // In a field line the id comes first, one more word follows, and the rest is the label; the
    // keyword may stand in that word or in the label. "1002 text SFF_PIN code" thus gives a hidden
    // field labelled "SFF_PIN code". Numbers are read leniently: "+1000abc" gives 1000, "x1" gives
    // 0, and a header count of -3 becomes 0. A semicolon starts a comment.
    static const std::vector<Case> table = {
        {"magic only", "", R::Read, {}},
        {"two forms, blank line between",
         kTwoForms,
         R::Read,
         {"1000 Club [1] | 1001 0 Member number, 1002 0* Door code", "1001 Router [0] | 1 3 Admin page"}},
        {"every keyword and its kind",
         "<MyForm>\r\nAll\r\n2000\r\n0\r\n1 SFF_DEFAULT a\r\n2 SFF_PIN b\r\n3 SFF_UPPERALL c\r\n"
         "4 SFF_UPPERFIRST d\r\n5 SFF_URL e\r\n6 SFF_EMAIL f\r\n7 SFF_TEL g\r\n8 SFF_LINK h\r\n"
         "9 SFF_DATE i\r\n10 SFF_TIME j\r\n11 SFF_YESNO k\r\n<EndForm>\r\n",
         R::Read,
         {"2000 All [0] | 1 0 a, 2 0* b, 3 1 c, 4 2 d, 5 3 e, 6 15 f, 7 11 g, 8 16 h, 9 8 i, 10 17 j, 11 9 k"}},
        {"id 999 dropped, the next form read",
         "<MyForm>\r\nLow\r\n999\r\n0\r\n1 SFF_DEFAULT x\r\n<EndForm>\r\n"
         "<MyForm>\r\nHigh\r\n1000\r\n0\r\n1 SFF_DEFAULT y\r\n<EndForm>\r\n",
         R::Read,
         {"1000 High [0] | 1 0 y"}},
        {"a form without fields dropped", "<MyForm>\r\nEmpty\r\n1000\r\n0\r\n<EndForm>\r\n", R::Read, {}},
        {"a form without its end dropped", "<MyForm>\r\nOpen\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n", R::Read, {}},
        {"a keyword in the label decides the kind",
         "<MyForm>\r\nF\r\n1000\r\n0\r\n1002 text SFF_PIN code\r\n<EndForm>\r\n",
         R::Read,
         {"1000 F [0] | 1002 0* SFF_PIN code"}},
        {"the word in the middle is not compared; runs of spaces and inner spaces",
         "<MyForm>\r\nF\r\n1000\r\n0\r\n7   anything   my  SFF_URL page   \r\n<EndForm>\r\n",
         R::Read,
         {"1000 F [0] | 7 3 my  SFF_URL page"}},
        {"field without a label", "<MyForm>\r\nF\r\n1000\r\n0\r\n1001 SFF_DEFAULT\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"field without a keyword", "<MyForm>\r\nF\r\n1000\r\n0\r\n1001 text label\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"keywords only in capitals", "<MyForm>\r\nF\r\n1000\r\n0\r\n1 sff_default x\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"field id of 11 characters",
         "<MyForm>\r\nF\r\n1000\r\n0\r\n12345678901 SFF_DEFAULT x\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"id line of 11 characters", "<MyForm>\r\nF\r\n00000001000\r\n0\r\n1 SFF_DEFAULT x\r\n<EndForm>\r\n",
         R::SyntaxError, {}},
        {"header count of 3 characters", "<MyForm>\r\nF\r\n1000\r\n100\r\n1 SFF_DEFAULT x\r\n<EndForm>\r\n",
         R::SyntaxError, {}},
        {"an error after a good form holds nothing",
         kTwoForms + "<MyForm>\r\nBad\r\n1002\r\n0\r\nnonsense\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"the last form end without CR LF is lost",
         "<MyForm>\r\nF\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n<EndForm>", R::Read, {}},
        {"a bad last line without CR LF is not read", "<MyForm>\r\nF\r\n1000\r\n0\r\nnonsense", R::Read, {}},
        {"markers in any case",
         "<myform>\r\nF\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n<ENDFORM>\r\n<mYfOrM>\r\nG\r\n1001\r\n0\r\n"
         "1 SFF_DEFAULT y\r\n<endForm>\r\n",
         R::Read,
         {"1000 F [0] | 1 0 x", "1001 G [0] | 1 0 y"}},
        {"an indented marker is not one", "  <MyForm>\r\nF\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n<EndForm>\r\n", R::Read, {}},
        {"a form start inside a form starts it anew",
         "<MyForm>\r\nOld\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n<MyForm>\r\nNew\r\n1005\r\n2\r\n2 SFF_TEL y\r\n<EndForm>\r\n",
         R::Read,
         {"1005 New [2] | 2 11 y"}},
        {"comments, trailing spaces and space-only lines",
         "; a forms file\r\n<MyForm> ; starts\r\n   \r\nF ; name\r\n1000;id\r\n0\r\n1 SFF_DEFAULT x ; y\r\n"
         "<EndForm>   \r\n",
         R::Read,
         {"1000 F [0] | 1 0 x"}},
        {"a tab is text, not a separator",
         "<MyForm>\r\nF\r\n1000\r\n0\r\n1\tSFF_DEFAULT x\r\n<EndForm>\r\n", R::SyntaxError, {}},
        {"numbers: white space, sign and trailing text",
         "<MyForm>\r\nF\r\n\t+1000abc\r\n-3\r\nx1 SFF_DEFAULT x\r\n<EndForm>\r\n",
         R::Read,
         {"1000 F [0] | 0 0 x"}},
        {"lines outside a form are ignored",
         "hello\r\n<EndForm>\r\n1 SFF_DEFAULT x\r\n", R::Read, {}},
        {"names and labels cut to 63 characters",
         "<MyForm>\r\n" + std::string(70, 'n') + "\r\n1000\r\n0\r\n1 SFF_DEFAULT " + std::string(64, 'l') +
             "\r\n<EndForm>\r\n",
         R::Read,
         {"1000 " + std::string(63, 'n') + " [0] | 1 0 " + std::string(63, 'l')}},
        {"non-ASCII names and labels",
         "<MyForm>\r\nKlubkarte Gr\xC3\xBC" "n\r\n1000\r\n0\r\n1 SFF_DEFAULT Gr\xC3\xB6\xC3\x9F" "e\r\n<EndForm>\r\n",
         R::Read,
         {"1000 Klubkarte Gr\xC3\xBCn [0] | 1 0 Gr\xC3\xB6\xC3\x9F" "e"}},
    };
    return table;
}

TEST(CustomFormsFile, ReadsBothEncodingsAlike) {
    for (const auto& c : cases()) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (wide ? " (UTF-16)" : " (UTF-8)"));
            const std::string text = kMagicLine + c.body;
            // The reader is not told the encoding and has to find it from the bytes.
            const CustomForms read = readCustomForms(wide ? utf16(text) : ansi(text));
            EXPECT_EQ(read.result, c.result);
            EXPECT_EQ(summaries(read), c.forms);
        }
    }
}

TEST(CustomFormsFile, FiftyFieldsAtMostAndFurtherLinesIgnored) {
    std::string text = kMagicLine + "<MyForm>\r\nBig\r\n1000\r\n0\r\n";
    for (int i = 1; i <= 52; ++i) text += std::to_string(i) + " SFF_DEFAULT f" + std::to_string(i) + "\r\n";
    text += "this line is beyond the last field\r\n<EndForm>\r\n";
    const CustomForms read = readCustomForms(ansi(text));
    ASSERT_EQ(read.result, CustomFormsResult::Read);
    ASSERT_EQ(read.forms.size(), 1u);
    ASSERT_EQ(read.forms[0].fields.size(), kMaxFields);
    EXPECT_EQ(read.forms[0].fields.back().label, "f50");
    // The forms in these files have no line for an icon, so the reader fills it in.
    EXPECT_EQ(read.forms[0].icon, kCustomFormIcon);
}

TEST(CustomFormsFile, MagicAndItsFaults) {
    const std::string form = "<MyForm>\r\nF\r\n1000\r\n0\r\n1 SFF_DEFAULT x\r\n<EndForm>\r\n";
    // What follows the mark is a good UTF-16 file, so the mark alone causes NoMagic.
    Bytes bom = {0xFF, 0xFE};
    const Bytes wide = utf16(kMagicLine + form);
    bom.insert(bom.end(), wide.begin(), wide.end());
    Bytes cutUnit = utf16(kMagicLine + form);
    cutUnit.pop_back();  // the last CR LF loses its high byte: the form end is cut short
    struct Fault {
        const char* what;
        Bytes bytes;
        CustomFormsResult result;
        std::size_t forms;
    };
    // Empty input counts as CannotRead rather than NoMagic. The magic needs no line end, and what
    // follows it on its line is ignored. In the last row the end marker's line is unfinished, so
    // the result is Read but the form is lost.
    const std::vector<Fault> faults = {
        {"empty", {}, CustomFormsResult::CannotRead, 0},
        {"magic cut short", ansi(std::string(kCustomFormsMagic).substr(0, 36)), CustomFormsResult::NoMagic, 0},
        {"magic in lower case", ansi("<quollsystemsstashfoliocustomforms.1>\r\n"), CustomFormsResult::NoMagic, 0},
        {"byte-order mark", bom, CustomFormsResult::NoMagic, 0},
        {"binary", Bytes(4096, 0xA5), CustomFormsResult::NoMagic, 0},
        {"text after the magic on its line", ansi(std::string(kCustomFormsMagic) + " v2 ;x\r\n" + form),
         CustomFormsResult::Read, 1},
        {"magic without CR LF", ansi(std::string(kCustomFormsMagic)), CustomFormsResult::Read, 0},
        {"cut in the middle of a UTF-16 unit", cutUnit, CustomFormsResult::Read, 0},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        const CustomForms read = readCustomForms(f.bytes);
        EXPECT_EQ(read.result, f.result);
        EXPECT_EQ(read.forms.size(), f.forms);
    }
}

// A line without CR LF ends after 512 bytes (256 UTF-16 units); the rest is the next line.
TEST(CustomFormsFile, LongLinesAreSplitAtTheLineLimit) {
    const std::string field = "1 SFF_DEFAULT x";
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "UTF-16" : "UTF-8");
        const std::size_t limit = wide ? 256 : 512;
        // The spaces fill exactly one line, which is skipped as blank, and the field begins the
        // next.
        const std::string body = "<MyForm>\r\nF\r\n1000\r\n0\r\n" + std::string(limit, ' ') + field +
                                 "\r\n<EndForm>\r\n";
        const std::string text = kMagicLine + body;
        const CustomForms read = readCustomForms(wide ? utf16(text) : ansi(text));
        ASSERT_EQ(read.result, CustomFormsResult::Read);
        ASSERT_EQ(summaries(read), std::vector<std::string>{"1000 F [0] | 1 0 x"});
    }
}

// Every cut of a good file reads as one of the results and never holds more than the file.
TEST(CustomFormsFile, EveryTruncationGivesAResult) {
    for (const bool wide : {false, true}) {
        const std::string text = kMagicLine + kTwoForms;
        const Bytes whole = wide ? utf16(text) : ansi(text);
        // Runs from the empty input to the whole file. In UTF-16 the odd lengths end inside a
        // unit.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const CustomForms read = readCustomForms(Bytes(whole.begin(), whole.begin() + length));
            // Bounds the numeric value of the result, so renumbering the results affects this
            // line. The printed length tells which cut failed.
            ASSERT_LE(static_cast<std::uint32_t>(read.result), 2u) << length;
            ASSERT_LE(read.forms.size(), 2u);
            if (length == whole.size()) {
                EXPECT_EQ(read.forms.size(), 2u);
            }
        }
    }
}

TEST(CustomFormsFile, ReadsFilesAndRefusesWhatIsNoFile) {
    testing::TempFolder folder;
    const std::string good = folder.file("club.ccd");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(good, std::ios::binary) << kMagicLine << kTwoForms;
    std::ofstream(folder.file("empty.ccd"), std::ios::binary).flush();
    const std::string fifo = folder.file("pipe.ccd");
    // Opening a pipe for reading normally waits for a writer, and here none comes: the reader must
    // refuse it without hanging.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const CustomForms read = readCustomFormsFile(good);
    EXPECT_EQ(read.result, CustomFormsResult::Read);
    EXPECT_EQ(read.forms.size(), 2u);
    // The empty file gives the same result as empty bytes do; the last path is the folder itself.
    for (const std::string& path : {folder.file("missing.ccd"), folder.file("empty.ccd"), fifo, folder.path().string()}) {
        SCOPED_TRACE(path);
        const CustomForms refused = readCustomFormsFile(path);
        EXPECT_EQ(refused.result, CustomFormsResult::CannotRead);
        EXPECT_TRUE(refused.forms.empty());
    }
}

}  // namespace
}  // namespace stashfolio::forms
