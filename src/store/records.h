/*
 * Wraps fixed-size byte arrays whose fields are read and written in place at the offsets of the
 * format. A new record is filled through the setters and its bytes() are then written out; one
 * from disk is copied over data() and read through the getters. Nothing here touches a file, so a
 * change reaches the wallet only when WalletFile writes the bytes.
 */
#pragma once
// The header and the two record kinds of a wallet file, kept as the exact bytes they have on
// disk with typed accessors, so that bytes the program does not name survive a rewrite.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/bytes.h"
#include "store/datetime.h"
#include "store/format.h"
#include "store/settings_blocks.h"

namespace stashfolio::store {

// Offsets are not checked against N: the caller must keep the offset plus the field's width inside
// the array.
template <std::size_t N>
class RecordBytes {
public:
    static constexpr std::size_t kSize = N;

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::array<std::uint8_t, N>& bytes() { return bytes_; }
    const std::array<std::uint8_t, N>& bytes() const { return bytes_; }

    std::uint32_t u32(std::size_t offset) const { return getU32(bytes_.data() + offset); }
    std::uint16_t u16(std::size_t offset) const { return getU16(bytes_.data() + offset); }
    void setU32(std::size_t offset, std::uint32_t v) { putU32(bytes_.data() + offset, v); }
    void setU16(std::size_t offset, std::uint16_t v) { putU16(bytes_.data() + offset, v); }

    DateTime dateTime(std::size_t offset) const { return DateTime::decode(bytes_.data() + offset); }
    void setDateTime(std::size_t offset, const DateTime& t) {
        const auto encoded = t.encode();
        std::copy(encoded.begin(), encoded.end(), bytes_.begin() + offset);
    }

    // Compares the whole array, so records that differ only in bytes without an accessor are
    // unequal.
    bool operator==(const RecordBytes&) const = default;

protected:
    // A 64-unit name field: the text up to its terminator.
    std::u16string nameAt(std::size_t offset) const;
    // Stores at most 63 units (cut at a character boundary) and zeroes the rest of the field.
    void setNameAt(std::size_t offset, std::u16string_view name);

private:
    // Starts as zeros, so a field that is never set has a defined value on disk. forNewWallet()
    // relies on this for the words it leaves out.
    std::array<std::uint8_t, N> bytes_{};
};

class WalletHeader : public RecordBytes<format::kHeaderSize> {
public:
    // The header of a new wallet, saved at the given local time.
    static WalletHeader forNewWallet(const DateTime& localNow);

    // Signature prefix and both magic numbers; nothing else is checked.
    bool isValid() const;

    // Holds the id last given out, or the start value in a new wallet. WalletFile::nextRecordId()
    // adds one, stores the sum and returns it: with 41 here, the next record gets 42 and 42 is
    // stored.
    std::uint32_t nextRecordId() const { return u32(format::header::kNextRecordId); }
    void setNextRecordId(std::uint32_t id) { setU32(format::header::kNextRecordId, id); }

    // The settings blocks are returned as copies, and each setter overwrites its whole block. To
    // change one word, take the block from the getter, alter it and hand it back; a block built
    // from scratch would clear the other words.
    SecuritySettings security() const;
    void setSecurity(const SecuritySettings& s);
    CardViewDefaults cardViewDefaults() const;
    void setCardViewDefaults(const CardViewDefaults& d);
    CustomFormsSetting customForms() const;
    void setCustomForms(const CustomFormsSetting& c);

private:
    // Both templates are defined in records.cpp, so only members defined there can use them.
    template <std::size_t W>
    std::array<std::uint32_t, W> words(std::size_t offset) const;
    template <std::size_t W>
    void setWords(std::size_t offset, const std::array<std::uint32_t, W>& values);
};

class CategoryRecord : public RecordBytes<format::kRecordSize> {
public:
    // The walk recognises a record by its tag, so a new one carries it from the start. Bytes
    // copied from disk over data() replace it.
    CategoryRecord() { setU32(format::category::kTag, format::kCategoryTag); }

    std::uint32_t id() const { return u32(format::category::kId); }
    void setId(std::uint32_t id) { setU32(format::category::kId, id); }
    DateTime writtenAt() const { return dateTime(format::category::kWrittenAt); }
    void setWrittenAt(const DateTime& t) { setDateTime(format::category::kWrittenAt, t); }
    std::uint32_t protectedFlag() const { return u32(format::category::kProtected); }
    // Only the value 1 counts: a flag of 2 is kept as it is but reads as not protected.
    bool isProtected() const { return protectedFlag() == 1; }
    void setProtected(std::uint32_t flag) { setU32(format::category::kProtected, flag); }
    std::uint32_t defaultForm() const { return u32(format::category::kDefaultForm); }
    void setDefaultForm(std::uint32_t form) { setU32(format::category::kDefaultForm, form); }
    std::uint32_t icon() const { return u32(format::category::kIcon); }
    void setIcon(std::uint32_t icon) { setU32(format::category::kIcon, icon); }
    std::u16string name() const { return nameAt(format::category::kName); }
    // A name of more than 63 units is shortened, so name() can give back less than was set.
    void setName(std::u16string_view name) { setNameAt(format::category::kName, name); }
};

// Holds only the fixed part of a card. The payload follows it in the file and is handled
// separately, tied to this part by the payload length.
class CardRecord : public RecordBytes<format::kRecordSize> {
public:
    CardRecord() { setU32(format::card::kTag, format::kCardTag); }

    // WalkedRecord::id() reads the id at byte 4 for both record kinds without going through this
    // class, so the offsets must stay in agreement.
    std::uint32_t id() const { return u32(format::card::kId); }
    void setId(std::uint32_t id) { setU32(format::card::kId, id); }
    DateTime writtenAt() const { return dateTime(format::card::kWrittenAt); }
    void setWrittenAt(const DateTime& t) { setDateTime(format::card::kWrittenAt, t); }
    std::uint32_t enciphered() const { return u32(format::card::kEnciphered); }
    void setEnciphered(std::uint32_t flag) { setU32(format::card::kEnciphered, flag); }
    std::uint32_t category() const { return u32(format::card::kCategory); }
    void setCategory(std::uint32_t id) { setU32(format::card::kCategory, id); }
    std::uint32_t form() const { return u32(format::card::kForm); }
    void setForm(std::uint32_t id) { setU32(format::card::kForm, id); }
    std::uint32_t icon() const { return u32(format::card::kIcon); }
    void setIcon(std::uint32_t icon) { setU32(format::card::kIcon, icon); }
    std::uint32_t payloadLength() const { return u32(format::card::kPayloadLength); }
    // Must equal the number of payload bytes behind the fixed part, because the walk finds the
    // next record by it. A value 10 too small makes the walk look for a tag inside the payload.
    void setPayloadLength(std::uint32_t n) { setU32(format::card::kPayloadLength, n); }
    std::u16string name() const { return nameAt(format::card::kName); }
    void setName(std::u16string_view name) { setNameAt(format::card::kName, name); }
};

}  // namespace stashfolio::store
