#include "platform/help_page.h"

#include <gtest/gtest.h>

#include <sstream>

namespace stashfolio::platform {
namespace {

using Shown = HelpSection::Shown;

HelpPage samplePage() {
    return {"tool",
            "does things",
            {"[--flag] FILE", "--help"},
            "Does things to FILE.",
            {{"Options", "OPTIONS", {{"--flag", "first line\nsecond line"}, {"-h, --help", "show this help"}}, ""},
             {"Files", "FILES", {{"~/.local/share/tool/a/very/long/folder/", "kept here"}}, "After the list."},
             {"Commands", "", {{"go", "go somewhere"}}, "", Shown::HelpOnly},
             {"Examples", "EXAMPLES", {{"tool .hidden", "a name with a dot"}}, "", Shown::ManOnly}}};
}

TEST(HelpPageTest, TheHelpTextLinesTextsUpBesideShortTermsAndBelowLongOnes) {
    std::ostringstream out;
    writeHelpText(out, samplePage());
    EXPECT_EQ(out.str(),
              "Usage: tool [--flag] FILE\n"
              "       tool --help\n"
              "\n"
              "Does things to FILE.\n"
              "\n"
              "Options:\n"
              "  --flag      first line\n"
              "              second line\n"
              "  -h, --help  show this help\n"
              "\n"
              "Files:\n"
              "  ~/.local/share/tool/a/very/long/folder/\n"
              "      kept here\n"
              "After the list.\n"
              "\n"
              "Commands:\n"
              "  go  go somewhere\n");
}

TEST(HelpPageTest, TheManualPageHasTheSectionsOfThePageAndReadsEveryTextLiterally) {
    std::ostringstream out;
    writeManPage(out, samplePage(), "1.2", "02 Jan 2027", ".SH COMMANDS\n");
    const std::string page = out.str();
    EXPECT_EQ(page.rfind(".TH TOOL 1 \"02 Jan 2027\" \"Stashfolio Pro 1.2\" \"User Commands\"\n.SH NAME\ntool \\- does things\n", 0), 0u)
        << page;
    for (const char* part : {".SH SYNOPSIS\n.B tool\n[\\-\\-flag] FILE\n.br\n.B tool\n\\-\\-help\n",
                             ".SH DESCRIPTION\nDoes things to FILE.\n.SH COMMANDS\n.SH OPTIONS\n",
                             ".TP\n.B \\-\\-flag\nfirst line\nsecond line\n", ".SH FILES\n", ".PP\nAfter the list.\n",
                             ".SH EXAMPLES\n.TP\n.B tool .hidden\n"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\nin:\n" << page;
    }
    EXPECT_EQ(page.find("go somewhere"), std::string::npos) << "a section for --help alone";
}

TEST(HelpPageTest, RoffTextEscapesWhatRoffWouldTakeAsARequestOrAnEscape) {
    const std::pair<const char*, const char*> cases[] = {
        {".stw files\n'quoted", "\\&.stw files\n\\&'quoted"},
        {"a\\b", "a\\eb"},
        {"--wait -h read-only (-x) [--y]", "\\-\\-wait \\-h read-only (\\-x) [\\-\\-y]"},
    };
    for (const auto& [text, roff] : cases) EXPECT_EQ(roffText(text), roff) << text;
}

}  // namespace
}  // namespace stashfolio::platform
