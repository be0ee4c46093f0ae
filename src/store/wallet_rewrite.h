#pragma once
// Changes that touch many records are made by writing the wallet anew and putting the new
// file in its place in one step: an interruption at any moment leaves the old
// wallet or the new one, never a mixture of both.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/file_system.h"

#include "store/record_walk.h"

namespace stashfolio::store {

// Sees each walked record with its bytes (the fixed part and its payload), may change those
// bytes, and says whether the record goes into the new file.
using RecordEditor = std::function<bool(const WalkedRecord& record, std::vector<std::uint8_t>& bytes)>;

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

enum class PrivateFileResult { Written, CannotCreate, FillFailed, CannotReplace };

// Writes a file that only its owner may read (mode 0600) in the place of target, which may
// not exist yet: fill writes the content into a new file, which is synced and then placed.
// Anything but Written leaves target as it was and nothing beside it, except CannotReplace
// with FolderNotSynced: the file is in place then, but the change may not last. The file
// layer's cause of the failure goes to cause, when given.
PrivateFileResult writePrivateFile(FileSystem& files, const std::string& target,
                                   const std::function<bool(File&)>& fill, FileError* cause = nullptr);

// Appends the bytes [begin, end) of a file to out, a block at a time; false when a read fails
// or the file ends early.
bool copyFileRange(File& from, std::uint64_t begin, std::uint64_t end, BlockWriter& out);

}  // namespace stashfolio::store
