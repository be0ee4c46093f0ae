#include "support/memory_file_system.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace stashfolio::testing {

struct MemoryFileSystem::Node {
    std::vector<std::uint8_t> data;
    bool locked = false;  // held by a File from openExclusive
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
    int cutReadAt = 0;
    std::optional<std::uint64_t> readEnd;  // where reads stop once one was cut short

    // Numbers the next mutating call and says what becomes of it.
    Verdict nextMutation() {
        ++count;
        if (crashed) return Verdict::Fail;
        if (failAt == 0 || count != failAt) return Verdict::Proceed;
        crashed = crashMode;
        return torn ? Verdict::FailTorn : Verdict::Fail;
    }

    // Numbers the next read and gives the offset it stops at, none when it runs to the end.
    std::optional<std::uint64_t> nextReadEnd(std::uint64_t offset, std::size_t asked) {
        if (++reads == cutReadAt) readEnd = offset + asked / 2;
        return readEnd;
    }
};

// A File on one node. It keeps the node alive, so a removed file stays readable through it.
class MemoryFileSystem::OpenFile final : public store::File {
public:
    using Verdict = Faults::Verdict;

    OpenFile(std::shared_ptr<Node> node, std::shared_ptr<Faults> faults, bool holdsLock)
        : node_(std::move(node)), faults_(std::move(faults)), holdsLock_(holdsLock) {}
    ~OpenFile() override {
        if (holdsLock_) node_->locked = false;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (faults_->readsFail) return std::nullopt;
        const auto& data = node_->data;
        const std::uint64_t end = std::min<std::uint64_t>(
            data.size(), faults_->nextReadEnd(offset, out.size()).value_or(data.size()));
        if (offset >= end) return 0;
        const std::size_t count = std::min<std::size_t>(out.size(), end - offset);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
        return count;
    }

    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        switch (faults_->nextMutation()) {
            case Verdict::Proceed:
                put(offset, data);
                return true;
            case Verdict::FailTorn:
                put(offset, data.first(data.size() / 2));
                return false;
            case Verdict::Fail:
                return false;
        }
        return false;
    }

    std::optional<std::uint64_t> size() override { return node_->data.size(); }

    bool truncate(std::uint64_t length) override {
        if (faults_->nextMutation() != Verdict::Proceed) return false;
        node_->data.resize(length);
        return true;
    }

    bool sync() override { return faults_->nextMutation() == Verdict::Proceed; }

private:
    void put(std::uint64_t offset, std::span<const std::uint8_t> data) {
        auto& bytes = node_->data;
        if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size());
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }

    std::shared_ptr<Node> node_;
    std::shared_ptr<Faults> faults_;
    bool holdsLock_;
};

MemoryFileSystem::MemoryFileSystem() : faults_(std::make_shared<Faults>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::nodeFor(const std::string& path) {
    auto& node = files_[path];
    if (!node) node = std::make_shared<Node>();
    return node;
}

std::unique_ptr<store::File> MemoryFileSystem::openExclusive(const std::string& path) {
    auto node = nodeFor(path);
    if (node->locked) return nullptr;
    node->locked = true;
    return std::make_unique<OpenFile>(std::move(node), faults_, true);
}

std::unique_ptr<store::File> MemoryFileSystem::createAnew(const std::string& path) {
    auto node = nodeFor(path);
    node->data.clear();
    return std::make_unique<OpenFile>(std::move(node), faults_, false);
}

bool MemoryFileSystem::remove(const std::string& path) {
    return files_.erase(path) > 0;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    if (faults_->nextMutation() != Faults::Verdict::Proceed) return false;
    const auto it = files_.find(from);
    if (it == files_.end()) return false;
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
    nodeFor(path)->data = std::move(content);
}

void MemoryFileSystem::failAtMutation(int n) {
    faults_->failAt = n;
}

void MemoryFileSystem::setTornWrites(bool torn) {
    faults_->torn = torn;
}

void MemoryFileSystem::setCrashMode(bool crash) {
    faults_->crashMode = crash;
}

void MemoryFileSystem::failReads(bool fail) {
    faults_->readsFail = fail;
}

void MemoryFileSystem::cutReadsShortAt(int n) {
    faults_->cutReadAt = n;
}

int MemoryFileSystem::mutationCount() const {
    return faults_->count;
}

int MemoryFileSystem::readCount() const {
    return faults_->reads;
}

void MemoryFileSystem::clearFaults() {
    *faults_ = Faults{};
}

}  // namespace stashfolio::testing
