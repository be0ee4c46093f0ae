#pragma once
// Every file the store writes whole takes its place the same way: a new file is made beside
// the target, filled, synced, and only then renamed over the target in one step. An
// interruption at any moment leaves the old file or the new one, never a mixture of both,
// and success is reported only once the new file is on disk.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace stashfolio::store {

// Collects output in large blocks so that a rewrite makes one write call per block.
class BlockWriter {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;

    explicit BlockWriter(File& file) : file_(file) {}

    void append(const std::uint8_t* data, std::size_t size);
    void append(const std::vector<std::uint8_t>& bytes) { append(bytes.data(), bytes.size()); }
    // Writes what is pending; false once any write has failed.
    bool flush();
    std::uint64_t written() const { return offset_ + pending_.size(); }

private:
    File& file_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t offset_ = 0;
    bool failed_ = false;
};

// Appends the bytes [begin, end) of a file to out, a block at a time; false when a read fails
// or the file ends early.
bool copyFileRange(File& from, std::uint64_t begin, std::uint64_t end, BlockWriter& out);

struct ReplacementSteps {
    // Writes the whole content into the new file; false when that failed, with its cause set
    // when the cause lies elsewhere (a source that could not be read).
    std::function<bool(File& file, FileError& cause)> fill;
    // The new file's owner, group and mode, given to it before it is filled.
    std::optional<FileOwnership> ownership = std::nullopt;
    // Asked once the new file is whole and synced, just before it takes the target's place;
    // false leaves the target as it is (with its cause set, when it has one).
    std::function<bool(FileError& cause)> beforePlace = {};
};

// Which step a replacement ended at.
enum class ReplacementStep { Created, Filled, Placed, Done };

struct Replacement {
    // The file at the target now; also when only its folder could not be synced.
    std::unique_ptr<NewFile> file;
    // How far it got: Done, or the step that failed (Placed with FolderNotSynced when the file
    // is in place but the change may not last).
    ReplacementStep reached = ReplacementStep::Created;
    FileError cause = FileError::None;

    bool done() const { return reached == ReplacementStep::Done; }
    // In the target's place, durable or not.
    bool inPlace() const { return file != nullptr; }
};

// Puts new content at target: beside it, filled, synced, renamed over it. Nothing but a
// Replacement that is in place leaves anything behind.
Replacement replaceFile(FileSystem& files, const std::string& target, LinkAtTarget link,
                        const ReplacementSteps& steps);

enum class PrivateFileResult { Written, CannotCreate, FillFailed, CannotReplace };

// Writes a file that only its owner may read (mode 0600) in the place of target, which may
// not exist yet: fill writes the content into a new file, which is synced and then placed.
// Anything but Written leaves target as it was and nothing beside it, except CannotReplace
// with FolderNotSynced: the file is in place then, but the change may not last. The file
// layer's cause of the failure goes to cause, when given.
PrivateFileResult writePrivateFile(FileSystem& files, const std::string& target,
                                   const std::function<bool(File&)>& fill, FileError* cause = nullptr);

}  // namespace stashfolio::store
