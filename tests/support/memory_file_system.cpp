#include "support/memory_file_system.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace stashfolio::testing {

struct MemoryFileSystem::Node {
    std::vector<std::uint8_t> data;
    bool locked = false;  // held by a File from openExclusive or createNew
    int readers = 0;      // Files from openShared
    bool special = false;
    store::FileOwnership ownership{0, 0, 0600};
    std::uint64_t inode = 0;     // a number no other node of this file system has had
    // The size and a count of changes standing in for the modification time, as the last
    // change through this file system left them.
    std::uint64_t changedSize = 0;
    std::int64_t modified = 0;

    void changed() {
        changedSize = data.size();
        ++modified;
    }
    store::FileIdentity identity() const { return {0, inode, changedSize, modified}; }
};

struct MemoryFileSystem::Faults {
    enum class Verdict { Proceed, Fail, FailTorn };

    int count = 0;
    int failAt = 0;
    bool torn = false;
    bool crashMode = false;
    bool crashed = false;
    bool readsFail = false;
    int reads = 0;
    int failReadAt = 0;
    int cutReadAt = 0;
    std::optional<std::uint64_t> readEnd;  // where reads stop once one was cut short
    store::FileError error = store::FileError::Io;

    // Numbers the next read and says whether it fails.
    bool nextReadFails() {
        ++reads;
        return readsFail || (failReadAt != 0 && reads == failReadAt);
    }

    // Numbers the next mutating call and says what becomes of it.
    Verdict nextMutation() {
        ++count;
        // Tested before the number, so after a crash every mutation fails whatever failAt says,
        // and none of them is torn. With failAt 3 in crash mode, calls 1 and 2 proceed and 3
        // onwards fail; without crash mode, call 4 proceeds again.
        if (crashed) return Verdict::Fail;
        if (failAt == 0 || count != failAt) return Verdict::Proceed;
        crashed = crashMode;
        return torn ? Verdict::FailTorn : Verdict::Fail;
    }

    // The offset the read just numbered stops at, none when it runs to the end.
    std::optional<std::uint64_t> readEndFor(std::uint64_t offset, std::size_t asked) {
        // Relies on nextReadFails() having numbered this read already. If the cut read asks for 50
        // bytes at offset 100, readEnd becomes 125: it gets 25 bytes, and a later read of 20 at
        // offset 120 gets 5. The limit applies to reads of any file until the faults are cleared.
        if (reads == cutReadAt) readEnd = offset + asked / 2;
        return readEnd;
    }
};

// A File on one node. It keeps the node alive, so a removed file stays readable through it.
// A replacement has a placer, which gives the node its path.
class MemoryFileSystem::OpenFile final : public store::NewFile {
public:
    using Verdict = Faults::Verdict;
    using Placer = std::function<bool(store::FileError&)>;

    enum class Hold { Exclusive, Shared, None };

    OpenFile(std::shared_ptr<Node> node, std::shared_ptr<Faults> faults, Hold hold)
        : node_(std::move(node)), faults_(std::move(faults)), hold_(hold) {
        // Nothing is checked here: the caller must have made sure that the hold is free.
        if (hold_ == Hold::Exclusive) node_->locked = true;
        if (hold_ == Hold::Shared) ++node_->readers;
    }
    ~OpenFile() override {
        if (hold_ == Hold::Exclusive) node_->locked = false;
        if (hold_ == Hold::Shared) --node_->readers;
    }
    // A copy would release the same hold a second time when destroyed.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (faults_->nextReadFails()) {
            lastError_ = faults_->error;
            return std::nullopt;
        }
        const auto& data = node_->data;
        const std::uint64_t end = std::min<std::uint64_t>(
            data.size(), faults_->readEndFor(offset, out.size()).value_or(data.size()));
        // Reading at or past the end succeeds with 0 bytes; returning here also keeps end - offset
        // from wrapping around.
        if (offset >= end) return 0;
        const std::size_t count = std::min<std::size_t>(out.size(), end - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
        return count;
    }

    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        // Comes before the numbering, so a refused write does not use up a mutation number.
        if (readOnly()) return false;
        switch (faults_->nextMutation()) {
            case Verdict::Proceed:
                put(offset, data);
                return true;
            case Verdict::FailTorn:
                // Rounds down: of 7 bytes, 3 are written, and they may still lengthen the file.
                put(offset, data.first(data.size() / 2));
                return failed();
            case Verdict::Fail:
                return failed();
        }
        return false;
    }

    std::optional<std::uint64_t> size() override { return node_->data.size(); }

    bool truncate(std::uint64_t length) override {
        if (readOnly()) return false;
        if (faults_->nextMutation() != Verdict::Proceed) return failed();
        node_->data.resize(length);
        node_->changed();
        return true;
    }

    // Writes are visible in the node at once, so a sync only takes its number and reports the
    // verdict.
    bool sync() override { return faults_->nextMutation() == Verdict::Proceed || failed(); }

    bool place() override {
        if (placed_) return true;
        if (!placer_ || !placer_(lastError_)) return false;
        placed_ = true;
        return true;
    }
    void setPlacer(Placer placer) { placer_ = std::move(placer); }

    std::optional<store::FileOwnership> ownership() override { return node_->ownership; }
    bool adoptOwnership(const store::FileOwnership& wanted) override {
        node_->ownership = wanted;
        return true;
    }
    std::optional<store::FileIdentity> identity() override { return node_->identity(); }
    store::FileError lastError() const override { return lastError_; }

private:
    void put(std::uint64_t offset, std::span<const std::uint8_t> data) {
        auto& bytes = node_->data;
        if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size());
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        node_->changed();
    }

    bool failed() {
        lastError_ = faults_->error;
        return false;
    }
    // A File opened for reading refuses every change, as a read-only descriptor does.
    bool readOnly() {
        if (hold_ != Hold::Shared) return false;
        lastError_ = store::FileError::AccessDenied;
        return true;
    }

    std::shared_ptr<Node> node_;
    std::shared_ptr<Faults> faults_;
    Hold hold_;
    Placer placer_;
    bool placed_ = false;
    store::FileError lastError_ = store::FileError::None;
};

MemoryFileSystem::MemoryFileSystem() : faults_(std::make_shared<Faults>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::newNode() {
    auto node = std::make_shared<Node>();
    node->inode = ++lastInode_;
    return node;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::nodeFor(const std::string& path) {
    auto& node = files_[path];
    if (!node) node = newNode();
    return node;
}

std::unique_ptr<store::File> MemoryFileSystem::open(const std::string& path, bool exclusive) {
    const auto it = files_.find(path);
    if (it == files_.end()) return refuse(store::FileError::NotFound);
    const std::shared_ptr<Node>& node = it->second;
    if (node->special) return refuse(store::FileError::NotAFile);
    if (node->locked || (exclusive && node->readers > 0)) return refuse(store::FileError::InUse);
    lastError_ = store::FileError::None;
    return std::make_unique<OpenFile>(node, faults_, exclusive ? OpenFile::Hold::Exclusive : OpenFile::Hold::Shared);
}

std::unique_ptr<store::File> MemoryFileSystem::refuse(store::FileError error) {
    lastError_ = error;
    return nullptr;
}

std::unique_ptr<store::File> MemoryFileSystem::openExclusive(const std::string& path) {
    return open(path, true);
}

std::unique_ptr<store::File> MemoryFileSystem::openShared(const std::string& path) {
    return open(path, false);
}

std::unique_ptr<store::File> MemoryFileSystem::createNew(const std::string& path) {
    // Must come first, since nodeFor would hand back the existing node.
    if (exists(path)) return refuse(store::FileError::AlreadyExists);
    lastError_ = store::FileError::None;
    return std::make_unique<OpenFile>(nodeFor(path), faults_, OpenFile::Hold::Exclusive);
}

std::unique_ptr<store::NewFile> MemoryFileSystem::createReplacement(const std::string& target, store::LinkAtTarget) {
    const auto it = files_.find(target);
    if (it != files_.end() && it->second->special) {
        lastError_ = store::FileError::NotAFile;
        return nullptr;
    }
    lastError_ = store::FileError::None;
    auto node = std::make_shared<Node>();
    auto file = std::make_unique<OpenFile>(node, faults_, OpenFile::Hold::Exclusive);
    file->setPlacer([this, target, node](store::FileError& error) { return place(target, node, error); });
    return file;
}

bool MemoryFileSystem::place(const std::string& target, const std::shared_ptr<Node>& node, store::FileError& error) {
    if (faults_->nextMutation() != Faults::Verdict::Proceed) {
        error = faults_->error;
        return false;
    }
    const auto it = files_.find(target);
    if (it != files_.end() && it->second->special) {
        error = store::FileError::NotAFile;
        return false;
    }
    files_[target] = node;
    return true;
}

bool MemoryFileSystem::remove(const std::string& path) {
    if (files_.erase(path) > 0) return true;
    lastError_ = store::FileError::NotFound;
    return false;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    // The number is taken before the lookup, so renaming a missing file counts too, and an
    // injected failure leaves both paths untouched.
    if (faults_->nextMutation() != Faults::Verdict::Proceed) {
        lastError_ = faults_->error;
        return false;
    }
    const auto it = files_.find(from);
    if (it == files_.end()) {
        lastError_ = store::FileError::NotFound;
        return false;
    }
    // Its own share keeps the node alive through the erase. Erasing before inserting also lets a
    // file be renamed to its own path.
    auto node = it->second;
    files_.erase(it);
    files_[to] = std::move(node);
    return true;
}

bool MemoryFileSystem::sameFile(const std::string& a, const std::string& b) {
    return a == b && exists(a);
}

bool MemoryFileSystem::exists(const std::string& path) const {
    return files_.contains(path);
}

std::vector<std::uint8_t>& MemoryFileSystem::bytes(const std::string& path) {
    return files_.at(path)->data;
}

const std::vector<std::uint8_t>& MemoryFileSystem::bytes(const std::string& path) const {
    return files_.at(path)->data;
}

void MemoryFileSystem::setBytes(const std::string& path, std::vector<std::uint8_t> content) {
    const auto node = nodeFor(path);
    node->data = std::move(content);
    node->changed();
}

void MemoryFileSystem::replaceFile(const std::string& path, std::vector<std::uint8_t> content) {
    auto node = newNode();
    node->data = std::move(content);
    node->changed();
    files_[path] = std::move(node);
}

std::optional<store::FileIdentity> MemoryFileSystem::identityOf(const std::string& path) {
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second->identity();
}

void MemoryFileSystem::makeSpecial(const std::string& path) {
    auto node = newNode();
    node->special = true;
    files_[path] = std::move(node);
}

std::vector<std::string> MemoryFileSystem::paths() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
}

store::FileOwnership MemoryFileSystem::ownership(const std::string& path) const {
    return files_.at(path)->ownership;
}

void MemoryFileSystem::setOwnership(const std::string& path, store::FileOwnership ownership) {
    files_.at(path)->ownership = ownership;
}

// Setting n does not restart the count: after 4 mutations, 6 fails the second one from now.
void MemoryFileSystem::failAtMutation(int n) {
    faults_->failAt = n;
}

void MemoryFileSystem::setTornWrites(bool torn) {
    faults_->torn = torn;
}

// Switching this off after a crash does not end the crash; clearFaults() does.
void MemoryFileSystem::setCrashMode(bool crash) {
    faults_->crashMode = crash;
}

void MemoryFileSystem::failReads(bool fail) {
    faults_->readsFail = fail;
}

void MemoryFileSystem::cutReadsShortAt(int n) {
    faults_->cutReadAt = n;
}

void MemoryFileSystem::failAtRead(int n) {
    faults_->failReadAt = n;
}

void MemoryFileSystem::setFaultError(store::FileError error) {
    faults_->error = error;
}

int MemoryFileSystem::mutationCount() const {
    return faults_->count;
}

int MemoryFileSystem::readCount() const {
    return faults_->reads;
}

// Overwrites the shared block instead of replacing the pointer, so open Files see the reset as
// well. It also ends a crash, lifts the read limit and sets the cause back to Io.
void MemoryFileSystem::clearFaults() {
    *faults_ = Faults{};
}

}  // namespace stashfolio::testing
