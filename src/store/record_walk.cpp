#include "store/record_walk.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace stashfolio::store {

// Copies the fixed part out of the walker's block, so the result outlives the following next().
CategoryRecord WalkedRecord::category() const {
    CategoryRecord record;
    std::memcpy(record.data(), bytes, format::kRecordSize);
    return record;
}

CardRecord WalkedRecord::card() const {
    CardRecord record;
    std::memcpy(record.data(), bytes, format::kRecordSize);
    return record;
}

// The offset is 64-bit, so adding a 32-bit payload length does not wrap within any real file size.
// With the 252-byte fixed part, a card at 1000 with 300 payload bytes ends at 1552.
std::uint64_t WalkedRecord::end() const {
    return offset + format::kRecordSize + (kind == RecordKind::Card ? payloadLength() : 0);
}

RecordWalker::RecordWalker(File& file, std::uint64_t start) : file_(file), position_(start) {
    const auto size = file_.size();
    if (!size) {
        failed_ = ended_ = true;
        return;
    }
    fileSize_ = *size;
}

bool RecordWalker::fill(std::uint64_t offset, std::size_t needed) {
    if (offset >= blockStart_ && offset + needed <= blockStart_ + blockLength_) return true;
    const std::uint64_t remaining = fileSize_ - offset;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, remaining));
    block_.resize(std::max(want, needed));
    const auto got = file_.readAt(offset, {block_.data(), want});
    // A read that ends before the size the file gave is no end of the data: the records
    // behind it are there, so the walk fails rather than pass them over.
    if (!got || *got < want) {
        failed_ = true;
        return false;
    }
    blockStart_ = offset;
    blockLength_ = *got;
    return blockLength_ >= needed;
}

std::optional<WalkedRecord> RecordWalker::next() {
    if (ended_ || position_ + format::kRecordSize > fileSize_ ||
        !fill(position_, format::kRecordSize)) {
        ended_ = true;
        return std::nullopt;
    }
    const std::uint8_t* bytes = block_.data() + (position_ - blockStart_);
    const std::uint32_t tag = getU32(bytes);
    WalkedRecord record{RecordKind::Category, position_, bytes};
    if (tag == format::kCardTag) {
        record.kind = RecordKind::Card;
    } else if (tag != format::kCategoryTag) {
        ended_ = true;
        return std::nullopt;
    }
    if (record.end() > fileSize_) {
        ended_ = true;
        return std::nullopt;
    }
    // Moved only after the checks have passed, so dataEnd() still points at the start of a refused
    // record.
    position_ = record.end();
    return record;
}

bool RecordWalker::copyWhole(const WalkedRecord& record, std::vector<std::uint8_t>& out) {
    const std::uint64_t blockEnd = blockStart_ + blockLength_;
    const std::uint64_t fromBlockEnd = std::min(record.end(), blockEnd);
    const std::uint8_t* first = block_.data() + (record.offset - blockStart_);
    out.insert(out.end(), first, first + (fromBlockEnd - record.offset));
    if (fromBlockEnd == record.end()) return true;
    // A payload that reaches past the block is read straight from the file.
    const std::size_t already = out.size();
    const auto rest = static_cast<std::size_t>(record.end() - fromBlockEnd);
    out.resize(already + rest);
    const auto got = file_.readAt(fromBlockEnd, {out.data() + already, rest});
    // out has already grown to the full size here, so after false the caller must discard what was
    // appended.
    if (!got || *got != rest) {
        failed_ = true;
        return false;
    }
    return true;
}

}  // namespace stashfolio::store

namespace stashfolio::store {
namespace {

bool isTag(const std::uint8_t* bytes) {
    const std::uint32_t word = getU32(bytes);
    return word == format::kCardTag || word == format::kCategoryTag;
}

// Whether a record tag starts anywhere in [begin, end - 4]; none when a read fails.
std::optional<bool> holdsTag(File& file, std::uint64_t begin, std::uint64_t end) {
    constexpr std::size_t kChunk = 1 << 16;
    constexpr std::size_t kOverlap = 3;  // a tag may straddle two chunks
    std::vector<std::uint8_t> chunk(kChunk);
    // Each chunk starts 3 bytes before the former one ends. With begin 0 the second starts at
    // 65533, so a tag in bytes 65533 to 65536, cut by the first chunk, is whole in the second.
    for (std::uint64_t at = begin; at + 4 <= end; at += kChunk - kOverlap) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - at));
        const auto got = file.readAt(at, {chunk.data(), want});
        if (!got || *got != want) return std::nullopt;
        for (std::size_t i = 0; i + 4 <= want; ++i) {
            if (isTag(chunk.data() + i)) return true;
        }
        if (want < kChunk) break;
    }
    return false;
}

}  // namespace

std::optional<Tail> classifyTail(File& file, std::uint64_t dataEnd, std::uint64_t fileSize) {
    if (dataEnd >= fileSize) return Tail::None;
    if (fileSize - dataEnd < format::kRecordSize) return Tail::Torn;
    std::array<std::uint8_t, format::kRecordSize> fixed{};
    const auto got = file.readAt(dataEnd, fixed);
    if (!got || *got != fixed.size()) return std::nullopt;
    const bool cutCard = getU32(fixed.data()) == format::kCardTag &&
                         dataEnd + format::kRecordSize + getU32(fixed.data() + format::card::kPayloadLength) > fileSize;
    if (!cutCard) return Tail::Damaged;
    // The search starts behind the card's own tag. A damaged length can look like a cut payload,
    // and a tag further on reveals it. Payload bytes that happen to equal a tag also give Damaged;
    // WalletFile then refuses to append, whereas it cuts a Torn tail away.
    const auto tagInside = holdsTag(file, dataEnd + 4, fileSize);
    if (!tagInside) return std::nullopt;
    return *tagInside ? Tail::Damaged : Tail::Torn;
}

std::optional<UnreachedBytes> unreachedBehind(std::uint64_t dataEnd, std::uint64_t fileSize) {
    if (dataEnd >= fileSize || fileSize - dataEnd < format::kRecordSize) return std::nullopt;
    return UnreachedBytes{dataEnd, fileSize - dataEnd};
}

std::size_t wholeRecordLength(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (bytes.size() - offset < format::kRecordSize) return 0;
    const std::uint8_t* at = bytes.data() + offset;
    if (getU32(at) != format::kCardTag) return format::kRecordSize;
    const std::size_t length = format::kRecordSize + getU32(at + format::card::kPayloadLength);
    return length <= bytes.size() - offset ? length : 0;
}

}  // namespace stashfolio::store
