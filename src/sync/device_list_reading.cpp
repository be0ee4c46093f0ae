#include "sync/device_list_reading.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace stashfolio::sync {

// What the reading thread and the caller share: the thread fills it in, and whichever of the
// two lets go of it last frees it.
struct DeviceListReading::Slot {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::vector<MountedDevice>> devices;
};

DeviceListReading::DeviceListReading(Reader read, std::chrono::milliseconds limit)
    : read_(std::move(read)), limit_(limit) {}

std::optional<std::vector<MountedDevice>> DeviceListReading::read() {
    if (overran_) {
        const std::lock_guard lock(overran_->mutex);
        if (!overran_->devices) return std::nullopt;
    }
    overran_.reset();
    auto slot = std::make_shared<Slot>();
    try {
        std::thread([slot, read = read_] {
            std::vector<MountedDevice> devices = read();
            const std::lock_guard lock(slot->mutex);
            slot->devices = std::move(devices);
            slot->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to be had: nothing is known
    }
    std::unique_lock lock(slot->mutex);
    if (!slot->done.wait_for(lock, limit_, [&slot] { return slot->devices.has_value(); })) {
        lock.unlock();
        overran_ = std::move(slot);
        return std::nullopt;
    }
    return std::move(slot->devices);
}

}  // namespace stashfolio::sync
