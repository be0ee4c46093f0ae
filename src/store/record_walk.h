#pragma once
// The walk over a wallet's records, from the end of the header to the end of the data.
// It reads the file in large blocks, never once per record, and never trusts a length
// further than the file reaches.

#include <cstdint>
#include <span>
#include <vector>

#include "store/file_system.h"
#include "store/records.h"

namespace stashfolio::store {

enum class RecordKind { Category, Card };

struct WalkedRecord {
    RecordKind kind;
    std::uint64_t offset;        // of the 252-byte fixed part
    const std::uint8_t* bytes;   // the fixed part; valid until the next call of next()

    CategoryRecord category() const;
    CardRecord card() const;
    std::uint32_t id() const { return getU32(bytes + 4); }
    // Cards only: the category field and the payload length.
    std::uint32_t cardCategory() const { return getU32(bytes + format::card::kCategory); }
    std::uint32_t payloadLength() const { return getU32(bytes + format::card::kPayloadLength); }
    std::uint64_t end() const;  // offset just behind the record and its payload
};

// The data ends at the first of: the end of the file, a failed read, a tag of neither kind,
// a trailing fragment shorter than a record, or a card whose payload would reach past the
// end of the file. Records behind such a point are left to the rebuild.
class RecordWalker {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;

    explicit RecordWalker(File& file, std::uint64_t start = format::kHeaderSize);

    // The next record, or none at the end of the data.
    std::optional<WalkedRecord> next();
    // Appends the whole record, payload included, to out; false when a read fails.
    bool copyWhole(const WalkedRecord& record, std::vector<std::uint8_t>& out);
    // True when the walk stopped because a read failed rather than at the end of the data.
    bool failed() const { return failed_; }
    // True once next() has given none: the walk went as far as the data reach.
    bool finished() const { return ended_; }
    // Where the data ended: the offset of the first byte the walk did not take (valid once
    // next() has given none).
    std::uint64_t dataEnd() const { return position_; }
    std::uint64_t fileSize() const { return fileSize_; }

private:
    bool fill(std::uint64_t offset, std::size_t needed);

    File& file_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t position_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockLength_ = 0;
    bool failed_ = false;
    bool ended_ = false;
};

// What lies behind the data, from where a finished walk stopped to the end of the file.
enum class Tail {
    None,     // the data reach the end of the file
    Torn,     // a last record cut short, as an interrupted append leaves it: a fragment shorter
              // than a fixed part, or a card whose payload the end of the file cuts and in
              // which no further record tag lies
    Damaged,  // anything else: it may hold records that only the rebuild can reach
};

// None when a read fails.
std::optional<Tail> classifyTail(File& file, std::uint64_t dataEnd, std::uint64_t fileSize);

// Bytes behind the data that no walk reaches: count bytes from offset to the end of the file.
// The records among them are hidden from every listing and lookup; the rebuild reaches them.
struct UnreachedBytes {
    std::uint64_t offset;
    std::uint64_t count;
    bool operator==(const UnreachedBytes&) const = default;
};

// What lies unreached behind data that end at dataEnd. None when the data reach the end of the
// file, or when less than a record lies behind them: such a fragment, what an interrupted
// append leaves, can hold no record, and the next addition replaces it.
std::optional<UnreachedBytes> unreachedBehind(std::uint64_t dataEnd, std::uint64_t fileSize);

// The length of the whole record (the fixed part, and a card's payload behind it) that starts
// at offset in bytes; 0 when bytes end before it does.
std::size_t wholeRecordLength(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace stashfolio::store
