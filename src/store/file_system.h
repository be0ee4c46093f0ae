#pragma once
// The file services the store needs. The program passes the POSIX implementation of the
// platform layer; tests pass in-memory and fault-injecting ones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace stashfolio::store {

// An open file with positioned reads and writes; it has no current position of its own.
class File {
public:
    virtual ~File() = default;

    // Reads up to out.size() bytes at offset. Returns the number read, fewer only at the end
    // of the file (0 at or past it); none when the read failed.
    virtual std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    // Writes all bytes at offset, growing the file when needed; false unless all were written.
    virtual bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    virtual std::optional<std::uint64_t> size() = 0;
    // Sets the file's length, cutting or zero-extending it.
    virtual bool truncate(std::uint64_t length) = 0;
    // Makes what was written durable.
    virtual bool sync() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens the file for reading and writing, creating it when it does not exist, and holds it
    // exclusively: while it stays open a second openExclusive of the same file, from this or
    // any other process, gets none. None also when the path cannot be opened or created.
    virtual std::unique_ptr<File> openExclusive(const std::string& path) = 0;
    // Creates the file anew (an existing one is emptied) for writing; none on failure.
    virtual std::unique_ptr<File> createAnew(const std::string& path) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Puts the file at `from` in the place of `to` in one step, replacing what was there, and
    // makes the change durable: afterwards `to` names either the old file or the new one,
    // never a mixture. Files open on either stay usable.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // The path of the file itself, symbolic links resolved; the path unchanged when it cannot
    // be resolved. A file that is replaced by a rename must be replaced where it really lies.
    virtual std::string resolvedPath(const std::string& path) = 0;
    // True when both paths name one existing file (links included).
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;
};

}  // namespace stashfolio::store
