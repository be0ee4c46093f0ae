/*
 * Opens reach the inner file system unless refused, and what comes back is wrapped in a FaultyFile
 * that refers back to this object. The switches and the read count therefore live in one place: a
 * change reaches files that are already open, and reads of different files share one numbering.
 * This object must outlive the files it hands out.
 */
#pragma once
// A file system that passes every call to another one, usually the real one, and makes the
// calls a test chooses fail with the cause it chooses: the n-th read of any file, every write
// and sync, or every open for changes (as for a read-only file).

#include <memory>
#include <string>

#include "support/forwarding_file_system.h"

namespace stashfolio::testing {

class FaultyFileSystem : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    // The n-th read from now on (1-based) fails; 0 fails none. Counting starts again.
    void failRead(int n) {
        // Because the count restarts here, n is relative to this call: after five reads,
        // failRead(2) fails the seventh read overall.
        failingRead_ = n;
        reads_ = 0;
    }
    int reads() const { return reads_; }
    void failWrites(bool fail) { failWrites_ = fail; }
    void refuseWriters(bool refuse) { refuseWriters_ = refuse; }
    void setCause(store::FileError cause) { cause_ = cause; }

    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        // Refused before the inner call, so no file is opened or held there.
        if (refuseWriters_) return refuse();
        return wrap(inner_.openExclusive(path));
    }
    std::unique_ptr<store::File> openShared(const std::string& path) override {
        return wrap(inner_.openShared(path));
    }
    std::unique_ptr<store::File> createNew(const std::string& path) override {
        if (refuseWriters_) return refuse();
        return wrap(inner_.createNew(path));
    }
    // refused_ describes the latest open, so the chosen cause is reported until an open gets
    // through to the inner file system.
    store::FileError lastError() const override { return refused_ ? cause_ : inner_.lastError(); }

private:
    class FaultyFile final : public store::File {
    public:
        FaultyFile(std::unique_ptr<store::File> inner, FaultyFileSystem& owner)
            : inner_(std::move(inner)), owner_(owner) {}

        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            // The count goes up first, so the first read is number 1 and a failingRead_ of 0 never
            // matches. Only the exact number fails: with 2, reads 1 and 3 pass.
            if (++owner_.reads_ == owner_.failingRead_) {
                fault();
                return std::nullopt;
            }
            return inner_->readAt(offset, out);
        }
        bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
            // fault() notes the failure and returns false, so a failed write leaves the inner file
            // unchanged.
            return owner_.failWrites_ ? fault() : inner_->writeAt(offset, data);
        }
        std::optional<std::uint64_t> size() override { return inner_->size(); }
        bool truncate(std::uint64_t length) override {
            return owner_.failWrites_ ? fault() : inner_->truncate(length);
        }
        bool sync() override { return owner_.failWrites_ ? fault() : inner_->sync(); }
        std::optional<store::FileOwnership> ownership() override { return inner_->ownership(); }
        bool adoptOwnership(const store::FileOwnership& wanted) override { return inner_->adoptOwnership(wanted); }
        store::FileError lastError() const override { return faulted_ ? owner_.cause_ : inner_->lastError(); }

    private:
        bool fault() {
            faulted_ = true;
            return false;
        }

        std::unique_ptr<store::File> inner_;
        FaultyFileSystem& owner_;
        bool faulted_ = false;
    };

    std::unique_ptr<store::File> wrap(std::unique_ptr<store::File> file) {
        // The inner open has already run as the argument, so clearing the flag also lets its own
        // failure show through lastError().
        refused_ = false;
        if (!file) return nullptr;
        return std::make_unique<FaultyFile>(std::move(file), *this);
    }
    std::unique_ptr<store::File> refuse() {
        refused_ = true;
        return nullptr;
    }

    int failingRead_ = 0;
    int reads_ = 0;
    bool failWrites_ = false;
    bool refuseWriters_ = false;
    bool refused_ = false;
    store::FileError cause_ = store::FileError::Io;
};

}  // namespace stashfolio::testing
