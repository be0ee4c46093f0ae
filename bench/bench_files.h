#pragma once
// Plain file work for the benchmarks: a private scratch folder, and the two yardsticks every
// store operation is judged against, one sequential read of a file and one durable copy of it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace stashfolio::bench {

// A folder of its own under /tmp for the run's wallets, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// The block size of both yardsticks; the store walks and writes wallets in blocks of 1 MiB too.
inline constexpr std::size_t kYardstickBlock = 1 << 20;

// Reads the whole file front to back with pread in 1 MiB blocks; the bytes read, 0 on failure.
std::uint64_t readSequentially(const std::string& path);
// Whether written files are forced to the disk. The store always syncs; Unsynced exists only
// to show what that costs.
enum class Durability { Synced, Unsynced };

// Reads the file in 1 MiB blocks and writes them to a new file at `to`, synced as a rewrite of
// the wallet is unless told otherwise; false on any failure.
bool copyFile(const std::string& from, const std::string& to, Durability durability = Durability::Synced);
void removeIfPresent(const std::string& path);
std::uint64_t fileBytes(const std::string& path);

template <typename Work>
double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace stashfolio::bench
