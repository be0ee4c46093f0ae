#pragma once
// A file system that hands every call to another one; test doubles derive from it and
// override only the calls they change.

#include <memory>
#include <string>
#include <utility>

#include "store/file_system.h"

namespace stashfolio::testing {

// A file that hands every call to the one it wraps; fault doubles override what they change.
// It can be placed when the file it wraps is a new one.
class ForwardingFile : public store::NewFile {
public:
    explicit ForwardingFile(std::unique_ptr<store::File> inner)
        : placer_(dynamic_cast<store::NewFile*>(inner.get())), inner_(std::move(inner)) {}

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return inner_->readAt(offset, out);
    }
    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        return inner_->writeAt(offset, data);
    }
    std::optional<std::uint64_t> size() override { return inner_->size(); }
    bool truncate(std::uint64_t length) override { return inner_->truncate(length); }
    bool sync() override { return inner_->sync(); }
    bool place() override { return placer_ && placer_->place(); }
    std::optional<store::FileIdentity> identity() override { return inner_->identity(); }

protected:
    store::NewFile* placer_;
    std::unique_ptr<store::File> inner_;
};

class ForwardingFileSystem : public store::FileSystem {
public:
    explicit ForwardingFileSystem(store::FileSystem& inner) : inner_(inner) {}

    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        return inner_.openExclusive(path);
    }
    std::unique_ptr<store::File> openShared(const std::string& path) override {
        return inner_.openShared(path);
    }
    std::unique_ptr<store::File> createNew(const std::string& path) override {
        return inner_.createNew(path);
    }
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override {
        return inner_.createReplacement(target, link);
    }
    bool remove(const std::string& path) override { return inner_.remove(path); }
    bool rename(const std::string& from, const std::string& to) override {
        return inner_.rename(from, to);
    }
    std::string resolvedPath(const std::string& path) override { return inner_.resolvedPath(path); }
    bool sameFile(const std::string& a, const std::string& b) override { return inner_.sameFile(a, b); }
    std::optional<store::FileIdentity> identityOf(const std::string& path) override {
        return inner_.identityOf(path);
    }
    store::FileError lastError() const override { return inner_.lastError(); }

protected:
    store::FileSystem& inner_;
};

}  // namespace stashfolio::testing
