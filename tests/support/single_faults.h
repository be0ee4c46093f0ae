#pragma once
// Runs one step of a test once for every fault of the file layer that a change can meet alone:
// each create, write, truncation, sync, rename or placing and sync of a folder that the step
// makes, the n-th of its kind failing by itself while every other call goes through, and each
// write also cut short with the sync after it succeeding, as on a disk that fills up.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/faulty_file_system.h"

namespace stashfolio::testing {

struct SingleFault {
    FaultyFileSystem::Call call;
    FaultyFileSystem::Fault fault;
    int n = 0;  // the n-th call of its kind in the step, from 1
    const char* kind = "";

    std::string name() const { return std::string(kind) + " " + std::to_string(n); }
};

// `prepare` puts the files where the step starts; `step` makes the change and tells whether it
// reported success; `check` looks at the outcome of one fault. The step is first run without a
// fault to count its calls of each kind; it must make at least one write.
inline void forEachSingleFault(FaultyFileSystem& files, const std::function<void()>& prepare,
                               const std::function<bool()>& step,
                               const std::function<void(const SingleFault&, bool reported)>& check) {
    using Call = FaultyFileSystem::Call;
    using Fault = FaultyFileSystem::Fault;
    const std::array<SingleFault, 7> kinds{{
        {Call::Create, Fault::Fail, 0, "create"},
        {Call::Write, Fault::Fail, 0, "write"},
        {Call::Write, Fault::Short, 0, "write cut short"},
        {Call::Truncate, Fault::Fail, 0, "truncate"},
        {Call::Sync, Fault::Fail, 0, "sync"},
        {Call::Rename, Fault::Fail, 0, "rename or placing"},
        {Call::SyncFolder, Fault::Fail, 0, "folder sync"},
    }};
    prepare();
    files.clearFaults();
    ASSERT_TRUE(step()) << "the step without a fault";
    std::array<int, kinds.size()> counts{};
    for (std::size_t k = 0; k < kinds.size(); ++k) counts[k] = files.calls(kinds[k].call);
    ASSERT_GT(files.calls(Call::Write), 0) << "the step writes nothing";
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        for (int n = 1; n <= counts[k]; ++n) {
            SingleFault fault = kinds[k];
            fault.n = n;
            SCOPED_TRACE(fault.name());
            prepare();
            files.clearFaults();
            files.failCall(fault.call, n, fault.fault);
            const bool reported = step();
            files.clearFaults();
            check(fault, reported);
        }
    }
}

}  // namespace stashfolio::testing
