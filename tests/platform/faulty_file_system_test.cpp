#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace stashfolio::testing {
namespace {

using Call = FaultyFileSystem::Call;
using Fault = FaultyFileSystem::Fault;
using Bytes = std::vector<std::uint8_t>;

// Which of the eight steps of one run succeeded, and the bytes left in the file.
struct Outcome {
    std::vector<bool> results;
    Bytes bytes;
};

// Every kind of call of the file layer, on real files: two creates, writes and renames.
Outcome runEveryCallTwice(FaultyFileSystem& files, const TempFolder& folder) {
    Outcome outcome;
    auto note = [&](bool ok) { outcome.results.push_back(ok); };
    const std::string path = folder.file("w.bin");
    auto file = files.createNew(path);
    note(file != nullptr);
    if (!file) return outcome;
    note(file->writeAt(0, Bytes{1, 2, 3, 4}));
    note(file->writeAt(4, Bytes{5, 6, 7, 8}));
    note(file->sync());
    Bytes read(8);
    const auto got = file->readAt(0, read);
    note(got.has_value() && *got == 8);
    note(file->truncate(6) && file->sync());
    note(files.rename(path, folder.file("x.bin")) && files.rename(folder.file("x.bin"), path));
    note(files.createNew(folder.file("y.bin")) != nullptr && files.remove(folder.file("y.bin")));
    Bytes left(16);
    outcome.bytes.assign(left.begin(), left.begin() + static_cast<long>(file->readAt(0, left).value_or(0)));
    return outcome;
}

TEST(FaultyFileSystemTest, TheChosenCallAloneFails) {
    struct Case {
        const char* name;
        Call call;
        int n;
        Fault fault;
        std::vector<bool> results;
        Bytes bytes;
    };
    constexpr bool T = true;
    constexpr bool F = false;
    const Bytes whole{1, 2, 3, 4, 5, 6};
    const Case cases[] = {
        {"the first create", Call::Create, 1, Fault::Fail, {false}, {}},
        {"the second create", Call::Create, 2, Fault::Fail, {T, T, T, T, T, T, T, F}, whole},
        {"the second write", Call::Write, 2, Fault::Fail, {T, T, F, T, F, T, T, T}, {1, 2, 3, 4, 0, 0}},
        {"the first write, cut short; the sync after it succeeds", Call::Write, 1, Fault::Short,
         {T, F, T, T, T, T, T, T}, {1, 2, 0, 0, 5, 6}},
        {"the first sync", Call::Sync, 1, Fault::Fail, {T, T, T, F, T, T, T, T}, whole},
        {"a read that ends early", Call::Read, 1, Fault::Short, {T, T, T, T, F, T, T, T}, whole},
        {"the first truncate", Call::Truncate, 1, Fault::Fail, {T, T, T, T, T, F, T, T}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"the second rename", Call::Rename, 2, Fault::Fail, {T, T, T, T, T, T, F, T}, whole},
        {"the first remove", Call::Remove, 1, Fault::Fail, {T, T, T, T, T, T, T, F}, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        platform::PosixFileSystem real;
        FaultyFileSystem files(real);
        files.failCall(c.call, c.n, c.fault);
        const Outcome outcome = runEveryCallTwice(files, folder);
        EXPECT_EQ(outcome.results, c.results);
        EXPECT_EQ(outcome.bytes, c.bytes);
        EXPECT_GE(files.calls(c.call), c.n);
    }
}

}  // namespace
}  // namespace stashfolio::testing
