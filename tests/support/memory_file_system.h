#pragma once
// A file system in memory for tests: files are byte vectors by path, opened Files share them,
// and faults can be injected at a chosen write, truncate or sync.
//
// It behaves as the POSIX layer does where the store can tell: opening never creates a file;
// openExclusive refuses any other open while the first File lives, openShared only a writer;
// createNew refuses a taken name; a replacement has no path until it is placed, and one dropped
// unplaced leaves nothing; a removed file stays readable through a File still open on
// it, and the path is free for a new file at once. There are no folders: any path can be
// created. A path can be made a special file (as a FIFO is), which no open takes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace stashfolio::testing {

class MemoryFileSystem : public store::FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    std::unique_ptr<store::File> openExclusive(const std::string& path) override;
    std::unique_ptr<store::File> openShared(const std::string& path) override;
    std::unique_ptr<store::File> createNew(const std::string& path) override;
    // Placing it is counted as a mutating call, as a rename is. Only a special file at the
    // target is refused: there are no links.
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override;
    bool remove(const std::string& path) override;
    // Counted as a mutating call: it can be made to fail like a write.
    bool rename(const std::string& from, const std::string& to) override;
    // There are no links: every path is its own.
    std::string resolvedPath(const std::string& path) override { return path; }
    // Equal paths of an existing file: this file system has no links.
    bool sameFile(const std::string& a, const std::string& b) override;
    // Every file has its own inode number, on device 0; its size and modification time are
    // those the last write, truncation or setBytes left. An edit through bytes() is no change
    // the identity sees: tests use it to lay out what this program could have written.
    std::optional<store::FileIdentity> identityOf(const std::string& path) override;
    store::FileError lastError() const override { return lastError_; }

    bool exists(const std::string& path) const;
    // The file's bytes, to look at or to edit in place; open Files see edits at once.
    // Throws std::out_of_range for a file that does not exist, which fails the test.
    std::vector<std::uint8_t>& bytes(const std::string& path);
    const std::vector<std::uint8_t>& bytes(const std::string& path) const;
    // Creates the file with these bytes or replaces the bytes of the existing one.
    void setBytes(const std::string& path, std::vector<std::uint8_t> content);
    // Puts a new file with these bytes at the path, as another program's rename of its new
    // file over the old one does: Files open on the old file keep it.
    void replaceFile(const std::string& path, std::vector<std::uint8_t> content);
    // Puts a special file (neither a regular file nor a folder) at the path.
    void makeSpecial(const std::string& path);
    // Every path that names a file, in order.
    std::vector<std::string> paths() const;
    // Owner, group and mode; a new file has user 0, group 0 and mode 0600.
    store::FileOwnership ownership(const std::string& path) const;
    void setOwnership(const std::string& path, store::FileOwnership ownership);

    // Faults. The mutating calls are writeAt, truncate and sync on any File of this file
    // system, rename and the placing of a new file; they are counted from construction or the last clearFaults(),
    // failed ones included. Opening, creating and removing files are not counted and fail
    // only as the file system's state says (missing, taken, held, special).

    // The n-th mutating call (1-based) fails; 0 fails none.
    void failAtMutation(int n);
    // A failing writeAt first writes the first half of its data, as a write cut short does:
    // a short write, which the POSIX layer too reports as a failure.
    void setTornWrites(bool torn);
    // Every mutating call after the failing one fails too, as after a crash or on a full disk.
    void setCrashMode(bool crash);
    // readAt gives none while set.
    void failReads(bool fail);
    // The n-th readAt (1-based, counted like the mutating calls; 0 for none) comes back short
    // though the file holds the bytes: it gives the first half of what it asks for, and every
    // later read stops at the same offset, as when the file is cut under an open File after
    // its size was taken. size() still gives the whole size.
    void cutReadsShortAt(int n);
    // The n-th readAt (1-based, counted like the mutations) gives none; 0 fails none.
    void failAtRead(int n);
    // The cause a failing call reports; Io unless set.
    void setFaultError(store::FileError error);
    int mutationCount() const;
    int readCount() const;
    // Turns every fault off and sets the count back to 0.
    void clearFaults();

private:
    struct Node;
    struct Faults;
    class OpenFile;

    std::shared_ptr<Node> newNode();
    std::shared_ptr<Node> nodeFor(const std::string& path);
    std::unique_ptr<store::File> open(const std::string& path, bool exclusive);
    std::unique_ptr<store::File> refuse(store::FileError error);
    bool place(const std::string& target, const std::shared_ptr<Node>& node, store::FileError& error);

    std::map<std::string, std::shared_ptr<Node>> files_;
    // Shared with the Files handed out, so a File may outlive this object without dangling.
    std::shared_ptr<Faults> faults_;
    store::FileError lastError_ = store::FileError::None;
    std::uint64_t lastInode_ = 0;
};

}  // namespace stashfolio::testing
