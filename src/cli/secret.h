#pragma once
// A password while the tool holds it. The text lives in one block reserved up front, so it
// is never copied by growing, and the block is wiped when the secret goes away.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "store/wipe.h"

namespace stashfolio::cli {

class Secret {
public:
    // Far more than the 63 bytes a wallet password can use; what goes beyond is dropped.
    static constexpr std::size_t kCapacity = 256;

    Secret() { text_.reserve(kCapacity); }
    ~Secret() { wipe(); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    // A moved block keeps its address: the heap block travels, nothing is copied.
    Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe();
            text_ = std::move(other.text_);
            other.text_.clear();
        }
        return *this;
    }

    // False (and nothing added) once the block is full.
    bool append(char c) {
        if (text_.size() + 1 >= text_.capacity()) return false;
        text_.push_back(c);
        return true;
    }
    void popBack() {
        if (!text_.empty()) {
            text_.back() = '\0';
            text_.pop_back();
        }
    }
    void clear() { wipe(); }

    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    bool operator==(const Secret& other) const { return view() == other.view(); }

private:
    void wipe() {
        store::secureWipe(text_.data(), text_.capacity());
        text_.clear();
    }

    std::string text_;
};

}  // namespace stashfolio::cli
