// The tests' wallet host reads the real string table, so a message the user would see without
// its text fails the test that causes it.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace stashfolio::testing {
namespace {

TEST(RecordingHostTest, AMessageOrQuestionWithoutItsTextFailsTheTest) {
    RecordingHost host;
    const store::Message untitled{4242, 0, store::MessageIcon::Error, {}};
    const store::Message badTitle{507, 4243, store::MessageIcon::Error, {}};
    EXPECT_NONFATAL_FAILURE(host.show(untitled), "message 4242 has no text");
    EXPECT_NONFATAL_FAILURE(host.askYesNo(badTitle), "title 4243 has no text");

    host.texts[9000] = "Cards: %u, last \"%s\"";
    host.show({9000, 501, store::MessageIcon::Information, {3u, std::string("Visa")}});
    EXPECT_EQ(host.textOf(host.shown.back()), "Cards: 3, last \"Visa\"");
}

}  // namespace
}  // namespace stashfolio::testing
