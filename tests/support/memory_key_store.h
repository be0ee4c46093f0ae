#pragma once
// A sealing-key store in memory for tests: it can have a key, have none, or be out of reach,
// refuse to keep a key, and counts how often it was asked.

#include <optional>

#include "platform/secret_seal.h"

namespace stashfolio::testing {

class MemoryKeyStore final : public platform::SealKeyStore {
public:
    Answer load() override {
        ++loads;
        if (unavailable) return {State::Unavailable, {}};
        if (!key) return {State::Absent, {}};
        return {State::Found, *key};
    }
    bool save(const platform::SealKey& made) override {
        ++saves;
        if (unavailable || refuseSave) return false;
        key = made;
        return true;
    }

    std::optional<platform::SealKey> key;
    bool unavailable = false;
    bool refuseSave = false;
    int loads = 0;
    int saves = 0;
};

}  // namespace stashfolio::testing
