// Offline breach lists: lookups in lists of each line ending and case, and lists that must be
// refused, whether the fault shows when the list is opened or only when a lookup meets it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "breach_fixture.h"

namespace stashfolio::health {
namespace {

BreachList openList(const std::string& path) {
    BreachList::Opened opened = BreachList::open(path);
    if (!opened.list) throw std::runtime_error("list refused at byte " + std::to_string(opened.problem.offset));
    return std::move(*opened.list);
}

TEST(BreachList, HashesTheUtf8BytesWithSha1) {
    EXPECT_EQ(upperHex(sha1Of("password")), "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8");
    EXPECT_EQ(upperHex(sha1Of("")), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(BreachList, FindsEveryLineOfEachLayout) {
    const std::vector<BreachEntry> list = entries(300, {"password", "123456"});
    struct Layout {
        const char* name;
        std::string content;
    };
    std::vector<std::string> lower = lines(list);
    for (std::string& line : lower) std::transform(line.begin(), line.end(), line.begin(), ::tolower);
    const Layout layouts[] = {
        {"crlf", joined(lines(list))},
        {"lf", joined(lines(list), "\n")},
        {"no final line end", joined(lines(list), "\r\n", false)},
        {"lower case", joined(lower, "\n")},
    };
    testing::TempFolder folder;
    for (const Layout& layout : layouts) {
        const BreachList breaches = openList(writeFile(folder, layout.content));
        for (const BreachEntry& entry : list) {
            const BreachAnswer answer = breaches.lookup(entry.hash);
            EXPECT_FALSE(answer.problem) << layout.name;
            EXPECT_EQ(answer.count, entry.count) << layout.name;
        }
        const BreachAnswer absent = breaches.lookup(sha1Of("not in the list"));
        EXPECT_FALSE(absent.problem) << layout.name;
        EXPECT_EQ(absent.count, 0u) << layout.name;
    }
}

TEST(BreachList, RefusesAListThatIsNotOneWhenOpened) {
    const std::vector<std::string> good = lines(entries(20));
    auto edited = [&](std::size_t index, const std::string& line) {
        std::vector<std::string> copy = good;
        copy[index] = line;
        return joined(copy);
    };
    std::vector<std::string> swapped = good;
    std::swap(swapped[7], swapped[8]);
    std::vector<std::string> doubled = good;
    doubled[8] = doubled[7];
    struct Case {
        const char* name;
        std::string content;
        BreachListFault fault;
    };
    const Case cases[] = {
        {"empty", "", BreachListFault::Empty},
        {"two lines swapped", joined(swapped), BreachListFault::NotSorted},
        {"a line twice", joined(doubled), BreachListFault::NotSorted},
        {"an NTLM list", edited(3, good[3].substr(8)), BreachListFault::NotInForm},
        {"no count", edited(3, good[3].substr(0, 41)), BreachListFault::NotInForm},
        {"no colon", edited(3, good[3].substr(0, 40) + " 12"), BreachListFault::NotInForm},
        {"a third part", edited(3, good[3] + ":7"), BreachListFault::NotInForm},
        {"not hex", edited(3, "G" + good[3].substr(1)), BreachListFault::NotInForm},
        {"a count past 64 bits", edited(3, good[3].substr(0, 41) + "18446744073709551616"), BreachListFault::NotInForm},
        {"a blank line at the end", joined(good) + "\r\n", BreachListFault::NotInForm},
        {"a byte order mark", "\xEF\xBB\xBF" + joined(good), BreachListFault::NotInForm},
        {"text", "this is not a breach list\n", BreachListFault::NotInForm},
    };
    testing::TempFolder folder;
    for (const Case& c : cases) {
        const BreachList::Opened opened = BreachList::open(writeFile(folder, c.content));
        EXPECT_FALSE(opened.list) << c.name;
        EXPECT_EQ(opened.problem.fault, c.fault) << c.name;
    }
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(BreachList::open(fifo).problem.fault, BreachListFault::NotRegularFile);
    EXPECT_EQ(BreachList::open(folder.path().string()).problem.fault, BreachListFault::NotRegularFile);
    const BreachList::Opened missing = BreachList::open(folder.file("missing"));
    EXPECT_EQ(missing.problem.fault, BreachListFault::CannotOpen);
    EXPECT_EQ(missing.problem.errorNumber, ENOENT);
    // The largest count there is still reads.
    const BreachList most = openList(writeFile(folder, edited(3, good[3].substr(0, 41) + "18446744073709551615")));
    EXPECT_EQ(most.lookup(entries(20)[3].hash).count, UINT64_MAX);
}

// A list too large to be checked whole when opened: about 2 MB.
class LargeBreachList : public ::testing::Test {
protected:
    const std::vector<BreachEntry> list_ = entries(48000);
    std::vector<std::string> text_ = lines(list_);
    testing::TempFolder folder_;
};

TEST_F(LargeBreachList, AnswersFromProbes) {
    const BreachList breaches = openList(writeFile(folder_, joined(text_)));
    EXPECT_GT(breaches.size(), 1u << 20);
    for (std::size_t i = 0; i < list_.size(); i += 331) EXPECT_EQ(breaches.lookup(list_[i].hash).count, list_[i].count);
    EXPECT_EQ(breaches.lookup(list_.front().hash).count, list_.front().count);
    EXPECT_EQ(breaches.lookup(list_.back().hash).count, list_.back().count);
    const BreachAnswer absent = breaches.lookup(sha1Of("absent"));
    EXPECT_FALSE(absent.problem);
    EXPECT_EQ(absent.count, 0u);
}

TEST_F(LargeBreachList, ADisorderTheOpeningSpreadMissesIsFoundByTheLookupThatMeetsIt) {
    const std::size_t middle = list_.size() / 2 + 123;
    std::swap(text_[middle], text_[middle + 1]);
    const BreachList breaches = openList(writeFile(folder_, joined(text_)));
    EXPECT_FALSE(breaches.lookup(list_[10].hash).problem);  // far from it
    const BreachAnswer answer = breaches.lookup(list_[middle].hash);
    ASSERT_TRUE(answer.problem);
    EXPECT_EQ(answer.problem->fault, BreachListFault::NotSorted);
    EXPECT_EQ(answer.count, 0u);
}

TEST_F(LargeBreachList, ABrokenLineIsFoundByTheLookupThatMeetsIt) {
    const std::size_t middle = list_.size() / 3 + 77;
    text_[middle].replace(10, 1, "Z");
    const BreachList breaches = openList(writeFile(folder_, joined(text_)));
    const BreachAnswer answer = breaches.lookup(list_[middle].hash);
    ASSERT_TRUE(answer.problem);
    EXPECT_EQ(answer.problem->fault, BreachListFault::NotInForm);
}

TEST_F(LargeBreachList, AListSortedOtherwiseIsRefusedWhenOpened) {
    std::reverse(text_.begin(), text_.end());
    EXPECT_EQ(BreachList::open(writeFile(folder_, joined(text_))).problem.fault, BreachListFault::NotSorted);
    std::reverse(text_.begin(), text_.end());
    std::rotate(text_.begin(), text_.begin() + text_.size() / 2, text_.end());
    EXPECT_EQ(BreachList::open(writeFile(folder_, joined(text_))).problem.fault, BreachListFault::NotSorted);
    EXPECT_EQ(BreachList::open(writeFile(folder_, joined(lines(list_)) + "x")).problem.fault, BreachListFault::NotInForm);
}

}  // namespace
}  // namespace stashfolio::health
