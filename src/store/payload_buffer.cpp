#include "store/payload_buffer.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "store/bytes.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

constexpr std::size_t kItemHeaderSize = 8;  // item id, then length
constexpr std::size_t kLengthOffset = 4;
// The payload length is kept in a u32 of the card record.
constexpr std::uint64_t kMaxPayloadLength = std::numeric_limits<std::uint32_t>::max();

// The outer remainder turns a padding of 4 into 0: length 5 gives 3, length 8 gives 0.
std::size_t paddingFor(std::size_t length) { return (4 - length % 4) % 4; }

// The stored size of a text: its units and the terminator.
std::size_t textBytes(std::size_t units) { return 2 * units + 2; }

// UTF-16LE up to the first 0 unit or the end of the data; an odd last byte is ignored.
std::u16string decodeText(std::span<const std::uint8_t> data) {
    std::u16string units;
    // Reserving for the longest possible result keeps the string from reallocating, which would
    // free earlier copies of the text before wipeText could clear them.
    units.reserve(data.size() / 2);
    for (std::size_t at = 0; at + 2 <= data.size(); at += 2) {
        const char16_t unit = getU16(data.data() + at);
        if (unit == 0) break;
        units += unit;
    }
    return units;
}

// Card values can be secrets: temporaries that held them are cleared before they go.
void wipeText(std::u16string& text) { secureWipe(text.data(), text.size() * sizeof(char16_t)); }

}  // namespace

PayloadBuffer::~PayloadBuffer() { freeOwnedBlock(); }

PayloadBuffer::PayloadBuffer(PayloadBuffer&& other) noexcept { takeFrom(other); }

PayloadBuffer& PayloadBuffer::operator=(PayloadBuffer&& other) noexcept {
    // Without this test a self-move would wipe the payload it is meant to keep.
    if (this != &other) {
        freeOwnedBlock();
        takeFrom(other);
    }
    return *this;
}

// Takes over the block without copying its bytes and leaves other empty and growable. This
// buffer's own block must already be wiped, because the vector assignment would free it as it is.
void PayloadBuffer::takeFrom(PayloadBuffer& other) {
    owned_ = std::move(other.owned_);
    fixedWritable_ = std::exchange(other.fixedWritable_, nullptr);
    fixedBlock_ = std::exchange(other.fixedBlock_, nullptr);
    fixed_ = std::exchange(other.fixed_, false);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    other.owned_.clear();
}

void PayloadBuffer::attachForWriting(std::uint8_t* block, std::size_t size) {
    freeOwnedBlock();
    fixed_ = true;
    fixedWritable_ = block;
    fixedBlock_ = block;
    capacity_ = size;
    used_ = 0;
}

void PayloadBuffer::attachForReading(const std::uint8_t* block, std::size_t size) {
    freeOwnedBlock();
    fixed_ = true;
    // With no writable pointer, makeRoom refuses every item.
    fixedWritable_ = nullptr;
    fixedBlock_ = block;
    capacity_ = size;
    used_ = size;
}

void PayloadBuffer::release() {
    if (!fixed_) freeOwnedBlock();
    used_ = 0;
}

// Leaves used_ alone, so callers that go on using the buffer must set it themselves.
void PayloadBuffer::freeOwnedBlock() {
    secureWipe(owned_.data(), owned_.size());
    // Swapping with an empty vector gives the memory back; clear() would keep it allocated.
    std::vector<std::uint8_t>().swap(owned_);
    if (!fixed_) capacity_ = 0;
}

const std::uint8_t* PayloadBuffer::block() const { return fixed_ ? fixedBlock_ : owned_.data(); }

bool PayloadBuffer::addText(std::uint32_t id, std::string_view utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    const bool added = addUnits(id, cutUtf16(units, kMaxShortTextUnits));
    // Wiped only after the add, which reads these units through a view, and whether or not it
    // succeeded.
    wipeText(units);
    return added;
}

bool PayloadBuffer::addLongText(std::uint32_t id, std::string_view utf8) {
    std::u16string units = utf8ToUtf16(utf8);
    const bool added = addUnits(id, units);
    wipeText(units);
    return added;
}

bool PayloadBuffer::addUnits(std::uint32_t id, std::u16string_view units) {
    if (units.empty()) return true;
    std::uint8_t* out = appendItem(id, textBytes(units.size()));
    if (out == nullptr) return false;
    for (std::size_t i = 0; i < units.size(); ++i) putU16(out + 2 * i, units[i]);
    // The terminator and the padding are already 0.
    return true;
}

bool PayloadBuffer::addNumber(std::uint32_t id, std::uint32_t value) {
    std::uint8_t* out = appendItem(id, 4);
    if (out == nullptr) return false;
    putU32(out, value);
    return true;
}

bool PayloadBuffer::addBytes(std::uint32_t id, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return true;
    std::uint8_t* out = appendItem(id, bytes.size());
    if (out == nullptr) return false;
    std::copy(bytes.begin(), bytes.end(), out);
    return true;
}

std::uint8_t* PayloadBuffer::appendItem(std::uint32_t id, std::size_t dataLength) {
    const std::uint64_t padded = std::uint64_t{dataLength} + paddingFor(dataLength);
    const std::uint64_t itemSize = kItemHeaderSize + padded;
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (used_ > kMaxPayloadLength || itemSize > kMaxPayloadLength - used_) return nullptr;
    if (!makeRoom(static_cast<std::size_t>(itemSize))) return nullptr;

    // The address is taken after makeRoom, since growing moves the owned block.
    std::uint8_t* item = (fixed_ ? fixedWritable_ : owned_.data()) + used_;
    putU32(item, id);
    // The padded length is what gets stored, so 5 bytes added come back from find as 8, the last
    // three 0.
    putU32(item + kLengthOffset, static_cast<std::uint32_t>(padded));
    std::uint8_t* data = item + kItemHeaderSize;
    // A borrowed block may hold old bytes, and addUnits relies on these zeros for its terminator.
    std::fill_n(data, static_cast<std::size_t>(padded), std::uint8_t{0});
    used_ += static_cast<std::size_t>(itemSize);
    return data;
}

bool PayloadBuffer::makeRoom(std::size_t itemSize) {
    const std::size_t needed = used_ + itemSize;
    if (fixed_) return fixedWritable_ != nullptr && needed <= capacity_;
    if (needed <= owned_.size()) return true;

    // Grows by at least kGrowStep to keep reallocations few. A full block of 20480 that needs
    // 20500 becomes 40960; an empty buffer that needs 50000 gets exactly 50000.
    std::size_t newSize = owned_.empty() ? kGrowStep : owned_.size();
    if (needed > newSize) newSize += std::max(kGrowStep, needed - newSize);
    return growOwnedBlock(newSize);
}

// Moves the payload into a new block so that the old one can be wiped before it is freed.
bool PayloadBuffer::growOwnedBlock(std::size_t newSize) {
    try {
        // An allocation failure throws here, before anything has changed, so the old block and its
        // payload stay valid.
        std::vector<std::uint8_t> bigger(newSize);
        std::copy_n(owned_.begin(), used_, bigger.begin());
        secureWipe(owned_.data(), owned_.size());
        owned_.swap(bigger);
    } catch (const std::exception&) {
        return false;
    }
    capacity_ = owned_.size();
    return true;
}

std::optional<std::span<const std::uint8_t>> PayloadBuffer::find(std::uint32_t id) const {
    const std::uint8_t* bytes = block();
    if (bytes == nullptr || used_ < kItemHeaderSize) return std::nullopt;

    // 64-bit offsets: a hostile length near 2^32 must not wrap around.
    const std::uint64_t used = used_;
    std::uint64_t offset = 0;
    // Each pass needs a whole header inside the used bytes; the test above ensures it for the
    // first item and the one below for later ones. An item with 4 data bytes at offset 0 leads to
    // the next at 12.
    while (getU32(bytes + offset) != id) {
        offset += kItemHeaderSize + getU32(bytes + offset + kLengthOffset);
        if (offset + kItemHeaderSize >= used) return std::nullopt;
    }
    const std::uint64_t length = getU32(bytes + offset + kLengthOffset);
    const std::uint64_t start = offset + kItemHeaderSize;
    // The first match settles the result: a later item with the same id is not tried, even when
    // this one is empty or overlong.
    if (length == 0 || start + length > used) return std::nullopt;
    return std::span<const std::uint8_t>(bytes + start, static_cast<std::size_t>(length));
}

std::uint32_t PayloadBuffer::getNumber(std::uint32_t id) const {
    const auto data = find(id);
    if (!data || data->size() < 4) return 0;
    return getU32(data->data());
}

std::string PayloadBuffer::getText(std::uint32_t id) const {
    std::optional<std::string> text = getTextCopy(id);
    if (!text) return {};
    const std::size_t kept = cutUtf8(*text, kMaxTextBytes).size();
    // Shrinking the string would leave the cut-off text in its memory, so that tail is cleared
    // first.
    secureWipe(text->data() + kept, text->size() - kept);
    text->resize(kept);
    return std::move(*text);
}

std::optional<std::string> PayloadBuffer::getTextCopy(std::uint32_t id) const {
    const auto data = find(id);
    if (!data) return std::nullopt;
    std::string text = itemText(*data);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string itemText(std::span<const std::uint8_t> data) {
    std::u16string units = decodeText(data);
    std::string text = utf16ToUtf8(units);
    wipeText(units);
    return text;
}

// Each share is the item's 8-byte header, its data and room for padding. A field of 255 units
// takes 8 + 512 bytes, and 523 leaves 3 over. The picture's 532 covers two headers, 3 bytes of
// padding, 12 for the format item and 500 for the name. Two fields and 10 units of notes give 1046
// + 9 + 30 = 1085.
std::size_t payloadSizeForSave(std::size_t fieldCount, std::size_t notesChars,
                               std::size_t pictureBytes, std::size_t soundBytes) {
    std::size_t size = 523 * fieldCount + 9;
    if (notesChars > 0) size += 2 * notesChars + 10;
    if (pictureBytes > 0) size += pictureBytes + 532;
    if (soundBytes > 0) size += soundBytes + 528;
    return size;
}

}  // namespace stashfolio::store
