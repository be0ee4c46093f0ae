/*
 * Fills and reads the fields of the header and the records directly in their on-disk byte arrays.
 * One pair of helpers handles the name fields of both record kinds, and another carries the
 * header's three settings blocks word by word. forNewWallet() sets the signature and magic numbers
 * that isValid() later looks for. All of this works in memory; WalletFile does the reading and
 * saving.
 */
#include "store/records.h"

#include <algorithm>
#include <cstring>

#include "store/text.h"

namespace stashfolio::store {
namespace {

// The signature: 64 characters, ® being the single byte 0xAE.
constexpr char kSignature[] =
    "Quoll Systems\xAE Stashfolio\xAE File\r\nEncrypted card wallet store\r\n\r\n";
// sizeof counts the closing NUL, which is not part of the field. A shorter literal would let the
// memcpy in forNewWallet() read past its end.
static_assert(sizeof(kSignature) - 1 == format::header::kSignatureSize);

}  // namespace

// A field without a terminator gives all its 64 units and the loop stops there.
template <std::size_t N>
std::u16string RecordBytes<N>::nameAt(std::size_t offset) const {
    std::u16string name;
    for (std::size_t i = 0; i < format::kNameUnits; ++i) {
        const auto unit = static_cast<char16_t>(getU16(bytes_.data() + offset + 2 * i));
        if (unit == 0) break;
        name += unit;
    }
    return name;
}

template <std::size_t N>
void RecordBytes<N>::setNameAt(std::size_t offset, std::u16string_view name) {
    const std::u16string_view kept = cutUtf16(name, format::kMaxNameUnits);
    // Zeroing first supplies the terminator and removes the old name. Without it, "Bank" stored
    // over "Insurance" would read back as "Bankrance".
    std::fill_n(bytes_.begin() + offset, 2 * format::kNameUnits, 0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        putU16(bytes_.data() + offset + 2 * i, static_cast<std::uint16_t>(kept[i]));
    }
}

// The name helpers are defined in this file and not in the header, so a further record size needs
// its own line here to link.
template class RecordBytes<format::kHeaderSize>;
template class RecordBytes<format::kRecordSize>;

WalletHeader WalletHeader::forNewWallet(const DateTime& localNow) {
    namespace h = format::header;
    WalletHeader header;
    std::memcpy(header.data() + h::kSignature, kSignature, h::kSignatureSize);
    // The lengths 8 and 4 include each literal's closing NUL.
    std::memcpy(header.data() + h::kVersionText, "(3.00b)", 8);
    std::memcpy(header.data() + h::kMarkerText, "(D)", 4);
    header.setU32(h::kFirstMagic, format::kFirstMagic);
    header.setU16(h::kFormatWords, 3);
    header.setU16(h::kFormatWords + 2, 0);
    header.setU16(h::kFormatWords + 4, 1);
    header.setDateTime(h::kSavedAt, localNow);
    // WalletFile::nextRecordId() adds one before it gives an id out, so the first record gets
    // kFirstRecordId + 1.
    header.setNextRecordId(format::kFirstRecordId);

    // Words not set stay 0, the switches kAutoLockOn and kLockoutOn among them. Name lookup before
    // :: ignores variables, so security:: still means the index namespace beside the local of that
    // name.
    SecuritySettings security{};
    security[security::kAutoLockMinutes] = 20;
    security[security::kAttemptsAllowed] = 5;
    security[security::kLockoutMinutes] = 10;
    header.setSecurity(security);

    CardViewDefaults view{};
    view[cardview::kZoom] = 1;
    view[cardview::kBackColour] = 0xFFFFFF;
    view[cardview::kNotesBackColour] = 0xFFFFFF;
    view[cardview::kFieldLayoutWord] = 1;  // field layout 1 in the low u16
    header.setCardViewDefaults(view);

    header.setU32(h::kSecondMagic, format::kSecondMagic);
    return header;
}

bool WalletHeader::isValid() const {
    return std::memcmp(data(), kSignature, format::header::kSignatureChecked) == 0 &&
           u32(format::header::kFirstMagic) == format::kFirstMagic &&
           u32(format::header::kSecondMagic) == format::kSecondMagic;
}

// Word i lies at offset + 4 * i, so security word 6 is 24 bytes into its block.
template <std::size_t W>
std::array<std::uint32_t, W> WalletHeader::words(std::size_t offset) const {
    std::array<std::uint32_t, W> values{};
    for (std::size_t i = 0; i < W; ++i) values[i] = u32(offset + 4 * i);
    return values;
}

template <std::size_t W>
void WalletHeader::setWords(std::size_t offset, const std::array<std::uint32_t, W>& values) {
    for (std::size_t i = 0; i < W; ++i) setU32(offset + 4 * i, values[i]);
}

SecuritySettings WalletHeader::security() const {
    // The size stands only in the return type of words() and must be given here; setWords()
    // deduces it from its argument.
    return words<format::kSecurityWords>(format::header::kSecurity);
}
void WalletHeader::setSecurity(const SecuritySettings& s) { setWords(format::header::kSecurity, s); }
CardViewDefaults WalletHeader::cardViewDefaults() const {
    return words<format::kCardViewWords>(format::header::kCardViewDefaults);
}
void WalletHeader::setCardViewDefaults(const CardViewDefaults& d) {
    setWords(format::header::kCardViewDefaults, d);
}
CustomFormsSetting WalletHeader::customForms() const {
    return words<format::kCustomFormsWords>(format::header::kCustomForms);
}
void WalletHeader::setCustomForms(const CustomFormsSetting& c) {
    setWords(format::header::kCustomForms, c);
}

}  // namespace stashfolio::store
