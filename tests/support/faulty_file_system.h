#pragma once
// A file system that passes every call to another one, usually the real one, and makes the
// calls a test chooses fail with the cause it chooses: one chosen call of one kind alone (the
// n-th read, write, sync, truncate, rename, remove or create from now on), a read that ends
// early or a write cut short, every write and sync, or every open for changes (as for a
// read-only file).

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "support/forwarding_file_system.h"

namespace stashfolio::testing {

class FaultyFileSystem : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    enum class Call { Read, Write, Sync, Truncate, Rename, Remove, Create };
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
    bool remove(const std::string& path) override {
        if (chosen(Call::Remove)) return refused();
        refused_ = false;
        return inner_.remove(path);
    }
    bool rename(const std::string& from, const std::string& to) override {
        if (chosen(Call::Rename)) return refused();
        refused_ = false;
        return inner_.rename(from, to);
    }
    store::FileError lastError() const override { return refused_ ? cause_ : inner_.lastError(); }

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

    class FaultyFile final : public store::File {
    public:
        FaultyFile(std::unique_ptr<store::File> inner, FaultyFileSystem& owner)
            : inner_(std::move(inner)), owner_(owner) {}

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
        refused_ = false;
        if (!file) return nullptr;
        return std::make_unique<FaultyFile>(std::move(file), *this);
    }
    std::unique_ptr<store::File> refuse() {
        refused_ = true;
        return nullptr;
    }
    bool refused() {
        refused_ = true;
        return false;
    }

    std::array<Plan, 7> plans_{};
    bool failWrites_ = false;
    bool refuseWriters_ = false;
    bool refused_ = false;
    store::FileError cause_ = store::FileError::Io;
};

}  // namespace stashfolio::testing
