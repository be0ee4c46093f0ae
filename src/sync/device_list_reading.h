#pragma once
// Reads the list of mounted devices on a thread of its own and waits for it a limited time.
// Asking a file system for its size blocks while it does not answer (a phone that hangs, a
// network mount that is gone), so the program never waits on it longer than the limit and
// never joins the thread: a reading that overran is left to end by itself, and no further
// reading starts while it runs.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sync/mounted_devices.h"

namespace stashfolio::sync {

class DeviceListReading {
public:
    // read runs on the reading thread: it must use nothing it does not own.
    using Reader = std::function<std::vector<MountedDevice>()>;

    DeviceListReading(Reader read, std::chrono::milliseconds limit);

    // The devices; none when the reading did not end within the limit, or when an earlier
    // one that overran is still running.
    std::optional<std::vector<MountedDevice>> read();

private:
    struct Slot;

    Reader read_;
    std::chrono::milliseconds limit_;
    // The reading that overran, until it ends.
    std::shared_ptr<Slot> overran_;
};

}  // namespace stashfolio::sync
