#pragma once
// The three settings blocks a wallet keeps in its header.

#include <array>
#include <cstdint>

#include "store/format.h"

namespace stashfolio::store {

using SecuritySettings = std::array<std::uint32_t, format::kSecurityWords>;
using CardViewDefaults = std::array<std::uint32_t, format::kCardViewWords>;
using CustomFormsSetting = std::array<std::uint32_t, format::kCustomFormsWords>;

// Indexes into SecuritySettings.
namespace security {
inline constexpr std::size_t kAutoLockOn = 0;
inline constexpr std::size_t kAutoLockMinutes = 1;
inline constexpr std::size_t kCloseOnAutoLock = 2;
inline constexpr std::size_t kLockoutOn = 3;
inline constexpr std::size_t kAttemptsAllowed = 4;
inline constexpr std::size_t kLockoutMinutes = 5;
inline constexpr std::size_t kAskPasswordAtOpen = 6;
inline constexpr std::size_t kLockedOut = 9;
inline constexpr std::size_t kLockoutStart = 10;  // four words: a 16-byte date-time
}  // namespace security

// Indexes into CardViewDefaults. The field layout is the low half of word 5.
namespace cardview {
inline constexpr std::size_t kZoom = 0;
inline constexpr std::size_t kTextColour = 1;
inline constexpr std::size_t kNotesTextColour = 2;
inline constexpr std::size_t kBackColour = 3;
inline constexpr std::size_t kNotesBackColour = 4;
inline constexpr std::size_t kFieldLayoutWord = 5;
}  // namespace cardview

// CustomFormsSetting: word 0 is "use custom forms", words 1-130 hold the UTF-16 file name
// (260 units, 0-terminated).
namespace customforms {
inline constexpr std::size_t kUse = 0;
inline constexpr std::size_t kNameUnits = 260;
}  // namespace customforms

}  // namespace stashfolio::store
