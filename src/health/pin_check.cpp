#include "health/pin_check.h"

#include <algorithm>

namespace stashfolio::health {
namespace {

// The PIN is one group of up to half its length, repeated whole.
bool repeatsGroup(std::string_view pin) {
    for (std::size_t group = 1; group <= pin.size() / 2; ++group) {
        if (pin.size() % group != 0) continue;
        bool repeats = true;
        for (std::size_t i = group; i < pin.size() && repeats; ++i) repeats = pin[i] == pin[i - group];
        if (repeats) return true;
    }
    return false;
}

bool stepsBy(std::string_view pin, int step) {
    for (std::size_t i = 1; i < pin.size(); ++i) {
        if (pin[i] - pin[i - 1] != step) return false;
    }
    return true;
}

}  // namespace

std::optional<PinWeakness> pinWeakness(std::string_view pin) {
    if (pin.empty() || !std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    if (pin.size() >= 2 && repeatsGroup(pin)) return PinWeakness::Repeated;
    if (pin.size() >= 3 && (stepsBy(pin, 1) || stepsBy(pin, -1))) return PinWeakness::Sequential;
    if (pin.size() == 4 && (pin.starts_with("19") || pin.starts_with("20"))) return PinWeakness::Year;
    return std::nullopt;
}

}  // namespace stashfolio::health
