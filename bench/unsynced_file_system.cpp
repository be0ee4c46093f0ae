#include "unsynced_file_system.h"

#include <cstdio>

namespace stashfolio::bench {
namespace {

class UnsyncedFile final : public store::NewFile {
public:
    explicit UnsyncedFile(std::unique_ptr<store::File> file) : file_(std::move(file)) {}
    explicit UnsyncedFile(std::unique_ptr<store::NewFile> file) : placer_(file.get()), file_(std::move(file)) {}

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return file_->readAt(offset, out);
    }
    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        return file_->writeAt(offset, data);
    }
    std::optional<std::uint64_t> size() override { return file_->size(); }
    bool truncate(std::uint64_t length) override { return file_->truncate(length); }
    bool sync() override { return true; }
    bool place() override { return placer_ && placer_->place(); }
    std::optional<store::FileOwnership> ownership() override { return file_->ownership(); }
    bool adoptOwnership(const store::FileOwnership& wanted) override { return file_->adoptOwnership(wanted); }
    std::optional<store::FileIdentity> identity() override { return file_->identity(); }
    store::FileError lastError() const override { return file_->lastError(); }

private:
    store::NewFile* placer_ = nullptr;  // the file when it is a new one
    std::unique_ptr<store::File> file_;
};

template <typename Made>
std::unique_ptr<UnsyncedFile> unsynced(std::unique_ptr<Made> file) {
    if (!file) return nullptr;
    return std::make_unique<UnsyncedFile>(std::move(file));
}

}  // namespace

std::unique_ptr<store::File> UnsyncedFileSystem::openExclusive(const std::string& path) {
    return unsynced(posix_.openExclusive(path));
}

std::unique_ptr<store::File> UnsyncedFileSystem::openShared(const std::string& path) {
    return unsynced(posix_.openShared(path));
}

std::unique_ptr<store::File> UnsyncedFileSystem::createNew(const std::string& path) {
    return unsynced(posix_.createNew(path));
}

std::unique_ptr<store::NewFile> UnsyncedFileSystem::createReplacement(const std::string& target,
                                                                      store::LinkAtTarget link) {
    return unsynced(posix_.createReplacement(target, link));
}

bool UnsyncedFileSystem::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace stashfolio::bench
