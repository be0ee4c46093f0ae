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

// Why a call of the file layer failed, by class of cause, so that the user can be told.
enum class FileError {
    None,
    NotFound,       // no file at the path
    AlreadyExists,  // a new file was asked for at a name that is taken
    InUse,          // another program, or another open in this one, holds the file
    NotAFile,       // a folder, FIFO, device or socket: never opened as a wallet
    AccessDenied,   // permissions, or a read-only file system
    NoSpace,        // the disk or the quota is full
    Io,             // the device reported an error
    UntrustedLink,  // a link in a shared sticky folder that neither the user nor its owner made
    FolderNotSynced,  // the change was made, but its folder could not be synced to keep it
    Other,
    // The path no longer names the file that was opened, or another program changed that
    // file: a write now would be lost with the old file or undo the other program's change.
    Replaced,
};

// What tells a file apart from another one, and from itself before a change: where it lies
// (device and inode), its size and the time it was last modified, in nanoseconds.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Owner, group and permission bits of a file.
struct FileOwnership {
    std::uint32_t user = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;  // the permission bits, 07777 at most
};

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
    // Owner, group and mode of the file; none when they cannot be had.
    virtual std::optional<FileOwnership> ownership() { return std::nullopt; }
    // Gives the file this owner, group and mode as far as the system allows (a user who may
    // not give a file away keeps it); false only when the mode could not be set.
    virtual bool adoptOwnership(const FileOwnership&) { return true; }
    // The identity of this open file as it is now; none when the file layer cannot tell.
    virtual std::optional<FileIdentity> identity() { return std::nullopt; }
    // The cause of the last call that failed on this file.
    virtual FileError lastError() const { return FileError::Io; }
};

// A new file that takes the place of its target only once it is complete: no one sees part of
// it there, and a writer killed on the way leaves nothing behind.
class NewFile : public File {
public:
    // Puts the written and synced file at its target in one step, replacing what was there, and
    // makes the change durable: the target names the old file or this one, never a mixture.
    // False when it was not put there, or with FolderNotSynced when it was but the folder could
    // not be synced; the cause is lastError(). A NewFile dropped before it is placed leaves
    // nothing.
    virtual bool place() = 0;
};

// What a new file does with a symbolic link at its target.
enum class LinkAtTarget {
    Follow,   // it takes the place of the file the link points to, as a path the user named
    Replace,  // it takes the link's own place
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opening never creates a file, never blocks, and takes only a regular file (links
    // followed): a folder, FIFO, device or socket gives none with NotAFile and is left alone.
    // After its lock is taken the file is checked to be still the one the path names, so a
    // file that was replaced by a rename meanwhile is never the one held.

    // Opens for reading and writing and holds the file exclusively: while it stays open any
    // other open of the same file, from this or another process, gets none (InUse).
    virtual std::unique_ptr<File> openExclusive(const std::string& path) = 0;
    // Opens for reading only with a shared hold: several readers may hold the file at once,
    // but none while a writer holds it, and no writer while a reader does.
    virtual std::unique_ptr<File> openShared(const std::string& path) = 0;
    // Makes a new empty file at the path, held exclusively, with mode 0600. It is never made
    // through a link and never takes an existing name: none (AlreadyExists) when the name is
    // taken by anything, a dangling link included.
    virtual std::unique_ptr<File> createNew(const std::string& path) = 0;
    // Starts a file, held exclusively with mode 0600, that takes the place of target when
    // placed. A link that is followed is followed in a world-writable sticky folder only when
    // the user or the folder's owner made it (else UntrustedLink); a folder, FIFO, device or
    // socket at the target is refused (NotAFile) without being opened.
    virtual std::unique_ptr<NewFile> createReplacement(const std::string& target, LinkAtTarget link) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Puts the file at `from` in the place of `to` in one step, replacing what was there, and
    // makes the change durable: afterwards `to` names either the old file or the new one,
    // never a mixture; FolderNotSynced when the change was made but could not be made
    // durable. Files open on either stay usable.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // The path of the file itself, symbolic links resolved; the path unchanged when it cannot
    // be resolved. A file that is replaced by a rename must be replaced where it really lies.
    virtual std::string resolvedPath(const std::string& path) = 0;
    // True when both paths name one existing file (links included).
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;
    // The identity of the file the path names now (links followed); none when there is none
    // or the file layer cannot tell.
    virtual std::optional<FileIdentity> identityOf(const std::string&) { return std::nullopt; }
    // The cause of the last open, create, remove or rename of this file system that failed.
    virtual FileError lastError() const { return FileError::Other; }
};

}  // namespace stashfolio::store
