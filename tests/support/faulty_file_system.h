#pragma once
// A file system that passes every call to another one, usually the real one, and makes the
// calls a test chooses fail with the cause it chooses: one chosen call of one kind alone (the
// n-th read, write, sync, truncate, rename, remove or create from now on), a read that ends
// early or a write cut short, every write and sync, or every open for changes (as for a
// read-only file). Placing a new file counts as a rename, starting one as a create; the sync
// of the folder after a rename or a placing that went through can fail alone too.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "support/forwarding_file_system.h"

namespace stashfolio::testing {

class FaultyFileSystem : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    enum class Call { Read, Write, Sync, Truncate, Rename, Remove, Create, SyncFolder };
    // Fail: the call reports failure and does nothing. Short: a read gives half the bytes
    // asked for (at least one fewer) as if the file ended there, and succeeds; a write puts
    // down half of its bytes and reports failure. Other calls treat Short as Fail.
    enum class Fault { Fail, Short };

    // The n-th call of this kind from now on (1-based) fails alone, as chosen; 0 fails none.
    // Counting of that kind starts again.
    void failCall(Call call, int n, Fault fault = Fault::Fail) {
        auto& plan = plans_[index(call)];
        plan = Plan{n, 0, fault};
    }
    // How many calls of this kind were made since it was last chosen.
    int calls(Call call) const { return plans_[index(call)].made; }
    // No call fails any more, and every kind counts again from zero.
    void clearFaults() {
        plans_ = {};
        failWrites_ = false;
        refuseWriters_ = false;
    }

    // The n-th read from now on (1-based) fails; 0 fails none. Counting starts again.
    void failRead(int n) { failCall(Call::Read, n); }
    int reads() const { return calls(Call::Read); }
    void failWrites(bool fail) { failWrites_ = fail; }
    void refuseWriters(bool refuse) { refuseWriters_ = refuse; }
    void setCause(store::FileError cause) { cause_ = cause; }

    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        if (refuseWriters_) return refuse();
        return wrap(inner_.openExclusive(path));
    }
    std::unique_ptr<store::File> openShared(const std::string& path) override {
        return wrap(inner_.openShared(path));
    }
    std::unique_ptr<store::File> createNew(const std::string& path) override {
        if (refuseWriters_ || chosen(Call::Create)) return refuse();
        return wrap(inner_.createNew(path));
    }
    std::unique_ptr<store::NewFile> createReplacement(const std::string& target, store::LinkAtTarget link) override {
        if (refuseWriters_ || chosen(Call::Create)) {
            refusal_ = cause_;
            return nullptr;
        }
        refusal_ = store::FileError::None;
        auto file = inner_.createReplacement(target, link);
        if (!file) return nullptr;
        return std::make_unique<FaultyFile>(std::move(file), *this);
    }
    bool remove(const std::string& path) override {
        if (chosen(Call::Remove)) return refused();
        refusal_ = store::FileError::None;
        return inner_.remove(path);
    }
    bool rename(const std::string& from, const std::string& to) override {
        if (chosen(Call::Rename)) return refused();
        refusal_ = store::FileError::None;
        if (!inner_.rename(from, to)) return false;
        if (!chosen(Call::SyncFolder)) return true;
        refusal_ = store::FileError::FolderNotSynced;
        return false;
    }
    store::FileError lastError() const override {
        return refusal_ != store::FileError::None ? refusal_ : inner_.lastError();
    }

private:
    struct Plan {
        int failing = 0;
        int made = 0;
        Fault fault = Fault::Fail;
    };

    static std::size_t index(Call call) { return static_cast<std::size_t>(call); }

    // Counts a call of this kind; true when it is the one chosen to fail.
    bool chosen(Call call) {
        auto& plan = plans_[index(call)];
        return ++plan.made == plan.failing;
    }
    bool cutShort(Call call) const { return plans_[index(call)].fault == Fault::Short; }

    class FaultyFile final : public store::NewFile {
    public:
        FaultyFile(std::unique_ptr<store::File> inner, FaultyFileSystem& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        FaultyFile(std::unique_ptr<store::NewFile> inner, FaultyFileSystem& owner)
            : placer_(inner.get()), inner_(std::move(inner)), owner_(owner) {}

        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            if (!owner_.chosen(Call::Read)) return inner_->readAt(offset, out);
            if (owner_.cutShort(Call::Read)) return inner_->readAt(offset, out.first(out.size() / 2));
            fault();
            return std::nullopt;
        }
        bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
            if (owner_.failWrites_) return fault();
            if (!owner_.chosen(Call::Write)) return inner_->writeAt(offset, data);
            if (owner_.cutShort(Call::Write)) inner_->writeAt(offset, data.first(data.size() / 2));
            return fault();
        }
        std::optional<std::uint64_t> size() override { return inner_->size(); }
        bool truncate(std::uint64_t length) override {
            if (owner_.failWrites_ || owner_.chosen(Call::Truncate)) return fault();
            return inner_->truncate(length);
        }
        bool sync() override {
            if (owner_.failWrites_ || owner_.chosen(Call::Sync)) return fault();
            return inner_->sync();
        }
        std::optional<store::FileOwnership> ownership() override { return inner_->ownership(); }
        std::optional<store::FileIdentity> identity() override { return inner_->identity(); }
        bool adoptOwnership(const store::FileOwnership& wanted) override { return inner_->adoptOwnership(wanted); }
        bool place() override {
            if (!placer_ || owner_.chosen(Call::Rename)) return fault();
            fault_ = store::FileError::None;
            if (!placer_->place()) return false;
            if (!owner_.chosen(Call::SyncFolder)) return true;
            fault_ = store::FileError::FolderNotSynced;
            return false;
        }
        store::FileError lastError() const override {
            return fault_ != store::FileError::None ? fault_ : inner_->lastError();
        }

    private:
        bool fault() {
            fault_ = owner_.cause_;
            return false;
        }

        store::NewFile* placer_ = nullptr;  // the inner file when it is a new one
        std::unique_ptr<store::File> inner_;
        FaultyFileSystem& owner_;
        store::FileError fault_ = store::FileError::None;
    };

    std::unique_ptr<store::File> wrap(std::unique_ptr<store::File> file) {
        refusal_ = store::FileError::None;
        if (!file) return nullptr;
        return std::make_unique<FaultyFile>(std::move(file), *this);
    }
    std::unique_ptr<store::File> refuse() {
        refusal_ = cause_;
        return nullptr;
    }
    bool refused() {
        refusal_ = cause_;
        return false;
    }

    std::array<Plan, 8> plans_{};
    bool failWrites_ = false;
    bool refuseWriters_ = false;
    store::FileError refusal_ = store::FileError::None;  // the cause of this file system's failed call
    store::FileError cause_ = store::FileError::Io;
};

}  // namespace stashfolio::testing
