/*
 * Checks the string table through its lookup by id and its walk by index, which must agree with
 * each other.
 */
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(StringTableTest, LooksUpTextsByIdAndHasNoneForUnknownIds) {
    ASSERT_NE(stashfolio_res_string(556), nullptr);
    EXPECT_STREQ(stashfolio_res_string(501), "Stashfolio Pro");
    EXPECT_EQ(stashfolio_res_string(0), nullptr);
    EXPECT_EQ(stashfolio_res_string(4'000'000'000u), nullptr);
}

TEST(StringTableTest, IdsAscendAndEveryTextIsUsable) {
    const unsigned count = stashfolio_res_string_count();
    ASSERT_GT(count, 0u);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned id = stashfolio_res_string_id_at(i);
        if (i > 0) {
            // Strictly ascending ids also rule out duplicates.
            EXPECT_LT(stashfolio_res_string_id_at(i - 1), id);
        }
        const char* text = stashfolio_res_string(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_FALSE(std::string_view(text).empty()) << id;
    }
    // One past the last index gives 0, an id that has no text, so 0 can mark the end.
    EXPECT_EQ(stashfolio_res_string_id_at(count), 0u);
}

}  // namespace
