#pragma once
// The constants of the wallet file format: sizes, tags, magic numbers and the offsets of
// every field the program reads or writes. The layout is described in wallet_format.md.

#include <cstddef>
#include <cstdint>

namespace stashfolio::store::format {

inline constexpr std::size_t kHeaderSize = 844;
inline constexpr std::size_t kRecordSize = 252;

inline constexpr std::uint32_t kCategoryTag = 0x404F4F40;
inline constexpr std::uint32_t kCardTag = 0x26F4F426;

inline constexpr std::uint32_t kFirstMagic = 0xB8161967;
inline constexpr std::uint32_t kSecondMagic = 0xB1281966;
inline constexpr std::uint32_t kFirstRecordId = 0xD000;  // the counter's value in a new file
inline constexpr std::uint32_t kRollbackMark = 0x40404040;

// Names: UTF-16 of at most 63 code units and a terminator, in a field of 64 units.
inline constexpr std::size_t kNameUnits = 64;
inline constexpr std::size_t kMaxNameUnits = kNameUnits - 1;

namespace header {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kSignatureChecked = 40;
inline constexpr std::size_t kVersionText = 64;
inline constexpr std::size_t kMarkerText = 72;
inline constexpr std::size_t kFirstMagic = 76;
inline constexpr std::size_t kFormatWords = 80;  // three u16, never interpreted
inline constexpr std::size_t kSavedAt = 86;
inline constexpr std::size_t kNextRecordId = 104;
inline constexpr std::size_t kCustomForms = 124;
inline constexpr std::size_t kSecurity = 648;
inline constexpr std::size_t kCardViewDefaults = 704;
inline constexpr std::size_t kPasswordMarker = 744;
inline constexpr std::size_t kKeySize = 748;
inline constexpr std::size_t kSalt = 752;
inline constexpr std::size_t kSaltSize = 8;
inline constexpr std::size_t kVerification = 816;
inline constexpr std::size_t kVerificationSize = 16;
inline constexpr std::size_t kRollbackMarker1 = 832;
inline constexpr std::size_t kRollbackMarker2 = 836;
inline constexpr std::size_t kSecondMagic = 840;
}  // namespace header

// The three settings blocks of the header, handled as arrays of u32.
inline constexpr std::size_t kSecurityWords = 14;
inline constexpr std::size_t kCardViewWords = 10;
inline constexpr std::size_t kCustomFormsWords = 131;

namespace category {
inline constexpr std::size_t kTag = 0;
inline constexpr std::size_t kId = 4;
inline constexpr std::size_t kWrittenAt = 8;
inline constexpr std::size_t kProtected = 24;
inline constexpr std::size_t kDefaultForm = 28;
inline constexpr std::size_t kIcon = 32;
inline constexpr std::size_t kName = 36;
inline constexpr std::size_t kReserved = 164;  // to the end of the record; written as 0
}  // namespace category

namespace card {
inline constexpr std::size_t kTag = 0;
inline constexpr std::size_t kId = 4;
inline constexpr std::size_t kWrittenAt = 8;
inline constexpr std::size_t kEnciphered = 24;
inline constexpr std::size_t kCategory = 28;
inline constexpr std::size_t kForm = 32;
inline constexpr std::size_t kIcon = 36;
inline constexpr std::size_t kNotesTextColour = 40;
inline constexpr std::size_t kNotesBackColour = 44;
inline constexpr std::size_t kTextColour = 48;
inline constexpr std::size_t kBackColour = 52;
inline constexpr std::size_t kZoomChoice = 56;
inline constexpr std::size_t kZoomInUse = 58;
inline constexpr std::size_t kHiddenLastShown = 60;
inline constexpr std::size_t kHiddenRule = 62;
inline constexpr std::size_t kFieldLayout = 64;
inline constexpr std::size_t kPayloadLength = 68;
inline constexpr std::size_t kPicturePlacement = 72;
inline constexpr std::size_t kFontFlags = 74;
inline constexpr std::size_t kSoundFlags = 75;
inline constexpr std::size_t kName = 76;
}  // namespace card

}  // namespace stashfolio::store::format
