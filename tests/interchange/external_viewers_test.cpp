/*
 * Checks how typed text becomes a URL for the desktop, and what happens when that URL is handed
 * over. Two tables drive webAddressUrl and emailUrl directly and compare the fully encoded form,
 * with an empty optional standing for a refused text. The later tests build ExternalViewers around
 * a RecordingOpener, which stores each URL it is given and returns a preset answer. That separates
 * three outcomes: refused before the opener is called, handed over and opened, handed over but not
 * opened.
 */
#include "interchange/external_viewers.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <optional>
#include <ostream>
#include <vector>

namespace stashfolio::interchange {
namespace {

// What the desktop receives for a text, or nothing when the text is refused.
struct UrlCase {
    const char* name;
    QString input;
    std::optional<QString> url;  // fully encoded
};

std::ostream& operator<<(std::ostream& out, const UrlCase& c) { return out << c.name; }

// Keeps a refusal distinct from an empty URL. FullyEncoded matters for the comparison: the default
// form of toString would show %20 in a path as a plain space.
std::optional<QString> encoded(const std::optional<QUrl>& url) {
    if (!url) return std::nullopt;
    return url->toString(QUrl::FullyEncoded);
}

class WebAddressTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebAddressTest, GivesTheUrlOrRefuses) {
    EXPECT_EQ(encoded(webAddressUrl(GetParam().input)), GetParam().url);
}

const UrlCase kWebCases[] = {
    {"Http", "http://example.com/a", QString("http://example.com/a")},
    {"Https", "https://example.com/?q=1&r=2#top", QString("https://example.com/?q=1&r=2#top")},
    {"Ftp", "ftp://files.example.com/pub", QString("ftp://files.example.com/pub")},
    {"SchemeInCapitals", "HTTPS://Example.com/", QString("https://example.com/")},
    {"NoScheme", "www.example.com", QString("http://www.example.com")},
    {"NoSchemeWithPath", "example.com/x/y.html", QString("http://example.com/x/y.html")},
    {"HostWithPort", "localhost:8080/app", QString("http://localhost:8080/app")},
    {"DottedHostWithPort", "www.example.com:81", QString("http://www.example.com:81")},
    {"SurroundingSpace", "  www.example.com \t", QString("http://www.example.com")},
    {"SpaceInPathEncoded", "example.com/a b", QString("http://example.com/a%20b")},
    {"Empty", "", std::nullopt},
    {"OnlySpace", "   ", std::nullopt},
    {"FileUrl", "file:///etc/passwd", std::nullopt},
    {"FileWithoutSlashes", "file:/etc/passwd", std::nullopt},
    {"Javascript", "javascript:alert(1)", std::nullopt},
    {"JavascriptCapitals", "JavaScript:alert(1)", std::nullopt},
    {"DataUrl", "data:text/html,<script>x</script>", std::nullopt},
    {"Mailto", "mailto:a@b.c", std::nullopt},
    {"OtherSchemeWithSlashes", "smb://server/share", std::nullopt},
    {"DottedSchemeWithSlashes", "x.y://host", std::nullopt},
    {"AbsolutePath", "/usr/bin/xterm", std::nullopt},
    {"SchemeRelative", "//evil.example.com/x", std::nullopt},
    {"NetworkShare", "\\\\server\\share", std::nullopt},
    {"DriveLetter", "C:\\Windows\\notepad.exe", std::nullopt},
    {"DottedNameIsNoScheme", "javascript.x:alert(1)", std::nullopt},
    {"UndottedNameBeforeWordIsAScheme", "localhost:alert(1)", std::nullopt},
    {"HttpWithoutHost", "http:example.com", std::nullopt},
    {"HttpEmptyHost", "http:///etc/passwd", std::nullopt},
    {"LineBreakInside", "example.com/\r\nx", std::nullopt},
    {"NulInside", QString("example.com") + QChar(0) + "x", std::nullopt},
};
// The names become part of the test names, so each must be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, WebAddressTest, ::testing::ValuesIn(kWebCases),
                         [](const auto& info) { return std::string(info.param.name); });

class EmailTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(EmailTest, GivesOneLiteralAddressOrRefuses) {
    EXPECT_EQ(encoded(emailUrl(GetParam().input)), GetParam().url);
}

// What follows an optional mailto: is one address, so characters that would start headers or a
// fragment are encoded: ? becomes %3F, & becomes %26, # becomes %23. A percent sign is encoded
// too, which turns a typed %3F into %253F and lets it decode back to the typed text. Commas,
// semicolons, inner spaces and line breaks are refused rather than encoded.
const UrlCase kEmailCases[] = {
    {"Plain", "anna@example.com", QString("mailto:anna@example.com")},
    {"PlusAndDots", "a.b+tag@mail.example.org", QString("mailto:a.b+tag@mail.example.org")},
    {"SurroundingSpace", " anna@example.com ", QString("mailto:anna@example.com")},
    {"MailtoPrefixDropped", "MAILTO:anna@example.com", QString("mailto:anna@example.com")},
    {"HeadersStayInTheAddress", "a@b.c?bcc=x@y.z&attach=/etc/passwd",
     QString("mailto:a@b.c%3Fbcc%3Dx@y.z%26attach%3D%2Fetc%2Fpasswd")},
    {"FragmentStaysInTheAddress", "a@b.c#x", QString("mailto:a@b.c%23x")},
    {"PercentIsEncoded", "a%3Fb@c.d", QString("mailto:a%253Fb@c.d")},
    {"NonAsciiAsUtf8", QString::fromUtf8("jürgen@example.de"), QString("mailto:j%C3%BCrgen@example.de")},
    {"Empty", "", std::nullopt},
    {"NoAt", "anna.example.com", std::nullopt},
    {"NothingBeforeAt", "@example.com", std::nullopt},
    {"NothingAfterAt", "anna@", std::nullopt},
    {"OnlyPrefix", "mailto:", std::nullopt},
    {"CrLfHeader", "a@b.c\r\nBcc: x@y.z", std::nullopt},
    {"LineFeedOnly", "a@b.c\nx", std::nullopt},
    {"SpaceInside", "a@b.c x@y.z", std::nullopt},
    {"SecondRecipientByComma", "a@b.c,x@y.z", std::nullopt},
    {"SecondRecipientBySemicolon", "a@b.c;x@y.z", std::nullopt},
    {"TabInside", "a@b.c\tx", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, EmailTest, ::testing::ValuesIn(kEmailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Opening through the desktop ----

struct RecordingOpener {
    // Filled in call order, also for calls answered with false.
    std::vector<QUrl> opened;
    // Read at each call, so a test can change it after the viewers are built.
    bool answer = true;

    // The function holds a pointer to this recorder, so the recorder has to outlive the viewers;
    // the tests declare it first, and it is destroyed last.
    UrlOpener opener() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return answer;
        };
    }
};

TEST(ExternalViewersTest, OpensTheWebAddressUrl) {
    RecordingOpener desktop;
    const ExternalViewers viewers(desktop.opener());
    EXPECT_EQ(viewers.openWebAddress("www.example.com"), ViewerResult::Opened);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl("http://www.example.com"));
}

TEST(ExternalViewersTest, OpensTheMailtoUrl) {
    RecordingOpener desktop;
    const ExternalViewers viewers(desktop.opener());
    EXPECT_EQ(viewers.writeEmail("a@b.c?subject=x"), ViewerResult::Opened);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0].scheme(), "mailto");
    // With ?subject=x taken as a query, the path would end before the question mark; here the
    // query is empty and the decoded path is the typed text.
    EXPECT_TRUE(desktop.opened[0].query().isEmpty());
    EXPECT_EQ(desktop.opened[0].path(QUrl::FullyDecoded), "a@b.c?subject=x");
}

TEST(ExternalViewersTest, RefusedTextsNeverReachTheDesktop) {
    RecordingOpener desktop;
    const ExternalViewers viewers(desktop.opener());
    EXPECT_EQ(viewers.openWebAddress("file:///etc/passwd"), ViewerResult::Refused);
    EXPECT_EQ(viewers.writeEmail("a@b.c\r\nBcc: x@y.z"), ViewerResult::Refused);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST(ExternalViewersTest, ADesktopThatCannotOpenIsReported) {
    RecordingOpener desktop;
    desktop.answer = false;
    std::vector<QUrl> reported;
    // The second constructor argument is called with a URL the opener answered false for. Two such
    // calls are made, the refused file: text adds none, and after answer turns true the count
    // stays at 2.
    const ExternalViewers viewers(desktop.opener(), [&reported](const QUrl& url) { reported.push_back(url); });
    EXPECT_EQ(viewers.openWebAddress("https://example.com"), ViewerResult::NotOpened);
    EXPECT_EQ(viewers.writeEmail("anna@example.com"), ViewerResult::NotOpened);
    EXPECT_EQ(viewers.openWebAddress("file:///etc/passwd"), ViewerResult::Refused);
    EXPECT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(reported, desktop.opened);  // refused texts are not the desktop's failure
    desktop.answer = true;
    EXPECT_EQ(viewers.openWebAddress("https://example.com"), ViewerResult::Opened);
    EXPECT_EQ(reported.size(), 2u);
}

TEST(ExternalViewersTest, NoOpenerOpensNothing) {
    // An address that is accepted but has no opener gives NotOpened, not Refused.
    const ExternalViewers viewers{UrlOpener{}};
    EXPECT_EQ(viewers.openWebAddress("https://example.com"), ViewerResult::NotOpened);
}

}  // namespace
}  // namespace stashfolio::interchange
