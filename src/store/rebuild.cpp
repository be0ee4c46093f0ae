#include "store/rebuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#include "store/bytes.h"
#include "store/format.h"
#include "store/record_walk.h"
#include "store/records.h"
#include "store/wallet_file.h"

namespace stashfolio::store {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kTagSize = 4;
constexpr const char* kCopySuffix = "_new.stw";

struct Tag {
    std::uint64_t offset;
    RecordKind kind;
};

std::optional<RecordKind> tagKindAt(const std::uint8_t* bytes) {
    // Most bytes are not the first byte of either tag; test that before reading a word.
    constexpr auto kCategoryFirst = static_cast<std::uint8_t>(format::kCategoryTag);
    constexpr auto kCardFirst = static_cast<std::uint8_t>(format::kCardTag);
    if (bytes[0] != kCategoryFirst && bytes[0] != kCardFirst) return std::nullopt;
    const std::uint32_t word = getU32(bytes);
    if (word == format::kCategoryTag) return RecordKind::Category;
    if (word == format::kCardTag) return RecordKind::Card;
    return std::nullopt;
}

// The bytes that occur in either tag.
constexpr std::array<bool, 256> kTagByte = [] {
    std::array<bool, 256> table{};
    for (const std::uint32_t tag : {format::kCategoryTag, format::kCardTag}) {
        for (int shift = 0; shift < 32; shift += 8) table[(tag >> shift) & 0xFF] = true;
    }
    return table;
}();

// The source read through one window of at most a block. Tag search and copying both move
// forward, and copying trails the search by one record, so a block is seldom read twice.
class SourceWindow {
public:
    SourceWindow(File& file, std::uint64_t size)
        : file_(file),
          size_(size),
          block_(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size))) {}

    // The bytes from offset to the end of the window, at least atLeast of them (at most a
    // block, none past the end of the file); a block is read at offset when the window holds
    // fewer. None when the read fails or the file ends before `size`.
    std::optional<std::span<const std::uint8_t>> from(std::uint64_t offset, std::size_t atLeast) {
        if (offset < start_ || offset + atLeast > start_ + length_) {
            if (!load(offset) || length_ < atLeast) return std::nullopt;
        }
        const auto skip = static_cast<std::size_t>(offset - start_);
        return std::span<const std::uint8_t>(block_.data() + skip, length_ - skip);
    }

    // Appends the bytes [begin, end) to out, a window at a time.
    bool copy(std::uint64_t begin, std::uint64_t end, BlockWriter& out) {
        while (begin < end) {
            const auto bytes = from(begin, 1);
            if (!bytes) return false;
            const auto part =
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes->size(), end - begin));
            out.append(bytes->data(), part);
            begin += part;
        }
        return true;
    }

private:
    bool load(std::uint64_t offset) {
        length_ = 0;
        if (offset >= size_) return false;
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), size_ - offset));
        const auto got = file_.readAt(offset, {block_.data(), want});
        if (!got || *got != want) return false;
        start_ = offset;
        length_ = want;
        return true;
    }

    File& file_;
    std::uint64_t size_;
    std::vector<std::uint8_t> block_;
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
};

// Gives the tags of the source in order of position, each position looked at once. A tag in
// the last four bytes of the file does not count, nor in a file of four bytes or fewer.
class TagScanner {
public:
    TagScanner(SourceWindow& window, std::uint64_t size)
        : window_(window), limit_(size > kTagSize ? size - kTagSize : 0) {}

    std::optional<Tag> next() {
        while (cursor_ < limit_) {
            const auto bytes = window_.from(cursor_, kTagSize);
            if (!bytes) {
                failed_ = true;
                return std::nullopt;
            }
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(bytes->size() - (kTagSize - 1), limit_ - cursor_));
            for (std::size_t i = 0; i < count;) {
                // No tag starting at i to i + 3 can hold a byte that no tag holds: one look at
                // byte i + 3 passes four positions at once.
                if (!kTagByte[bytes->data()[i + kTagSize - 1]]) {
                    i += kTagSize;
                    continue;
                }
                if (const auto kind = tagKindAt(bytes->data() + i)) {
                    const Tag tag{cursor_ + i, *kind};
                    cursor_ = tag.offset + 1;
                    return tag;
                }
                ++i;
            }
            cursor_ += count;
        }
        return std::nullopt;
    }

    bool failed() const { return failed_; }

private:
    SourceWindow& window_;
    std::uint64_t limit_;
    std::uint64_t cursor_ = 0;
    bool failed_ = false;
};

enum class Outcome { Copied, Rejected, Failed };

// The scan proper. It holds the tag at the scan position and the tags found looking beyond
// it: at most the three that overlap its own four bytes and the one that ends its record.
class RebuildScanner {
public:
    RebuildScanner(File& source, std::uint64_t size, BlockWriter& out)
        : size_(size), window_(source, size), tags_(window_, size), out_(out) {}

    std::optional<RebuildCounts> run() {
        while (const auto tag = currentTag()) {
            const auto end = recordEnd(*tag);
            if (!end) return std::nullopt;
            const Outcome outcome =
                tag->kind == RecordKind::Category ? copyCategory(*tag, *end) : copyCard(*tag, *end);
            if (outcome == Outcome::Failed) return std::nullopt;
            if (outcome == Outcome::Copied) {
                dropTagsBefore(*end);
            } else {
                // The search goes on one byte behind the rejected tag.
                ahead_.pop_front();
            }
        }
        if (tags_.failed()) return std::nullopt;
        return counts_;
    }

private:
    bool pullTag() {
        const auto tag = tags_.next();
        if (tag) ahead_.push_back(*tag);
        return tag.has_value();
    }

    std::optional<Tag> currentTag() {
        if (ahead_.empty() && !pullTag()) return std::nullopt;
        return ahead_.front();
    }

    // Where the record of this tag ends: at the first tag four or more bytes past its own (a
    // tag overlapping its own bytes does not end it), else at the end of the file.
    std::optional<std::uint64_t> recordEnd(const Tag& tag) {
        const std::uint64_t earliest = tag.offset + kTagSize;
        const auto found = std::find_if(ahead_.begin(), ahead_.end(),
                                        [&](const Tag& t) { return t.offset >= earliest; });
        if (found != ahead_.end()) return found->offset;
        while (pullTag()) {
            if (ahead_.back().offset >= earliest) return ahead_.back().offset;
        }
        if (tags_.failed()) return std::nullopt;
        return size_;
    }

    void dropTagsBefore(std::uint64_t end) {
        while (!ahead_.empty() && ahead_.front().offset < end) ahead_.pop_front();
    }

    // Bytes between a category and the next tag are stray and dropped. Where there are any,
    // the category must look as the program writes one, so that tag bytes met by chance (in a
    // payload, or just before a record's own tag) make no category of what follows them: its
    // reserved bytes are 0, and no other tag starts within its own tag's bytes.
    Outcome copyCategory(const Tag& tag, std::uint64_t end) {
        const std::uint64_t length = end - tag.offset;
        if (length < format::kRecordSize) return Outcome::Rejected;
        const auto fixed = window_.from(tag.offset, format::kRecordSize);
        if (!fixed) return Outcome::Failed;
        if (length > format::kRecordSize && !(reservedBytesClear(*fixed) && !overlapped(tag))) {
            return Outcome::Rejected;
        }
        out_.append(fixed->data(), format::kRecordSize);
        ++counts_.categories;
        return Outcome::Copied;
    }

    static bool reservedBytesClear(std::span<const std::uint8_t> fixed) {
        const auto reserved = fixed.subspan(format::category::kReserved, format::kRecordSize - format::category::kReserved);
        return std::all_of(reserved.begin(), reserved.end(), [](std::uint8_t b) { return b == 0; });
    }

    // The tags overlapping this one are among those already looked ahead at.
    bool overlapped(const Tag& tag) const {
        return std::any_of(ahead_.begin(), ahead_.end(),
                           [&](const Tag& t) { return t.offset > tag.offset && t.offset < tag.offset + kTagSize; });
    }

    Outcome copyCard(const Tag& tag, std::uint64_t end) {
        const std::uint64_t length = end - tag.offset;
        if (length < format::kRecordSize) return Outcome::Rejected;
        const std::uint64_t payload = length - format::kRecordSize;
        // The length field could not describe it: the card is not written with a wrong one.
        if (payload > std::numeric_limits<std::uint32_t>::max()) return Outcome::Rejected;

        const auto fixed = window_.from(tag.offset, format::kRecordSize);
        if (!fixed) return Outcome::Failed;
        CardRecord record;
        std::memcpy(record.data(), fixed->data(), format::kRecordSize);
        record.setPayloadLength(static_cast<std::uint32_t>(payload));
        out_.append(record.data(), record.kSize);
        if (!window_.copy(tag.offset + format::kRecordSize, end, out_)) return Outcome::Failed;
        ++counts_.cards;
        return Outcome::Copied;
    }

    std::uint64_t size_;
    SourceWindow window_;
    TagScanner tags_;
    BlockWriter& out_;
    std::deque<Tag> ahead_;
    RebuildCounts counts_;
};

// Header, then the scanned records; on failure the cause goes to cause.
std::optional<RebuildCounts> writeCopy(File& source, std::uint64_t size,
                                       const std::array<std::uint8_t, format::kHeaderSize>& header,
                                       File& copy, FileError& cause) {
    BlockWriter out(copy);
    out.append(header.data(), header.size());
    const auto counts = rebuildScan(source, size, out);
    if (!counts) {
        cause = source.lastError();
        return std::nullopt;
    }
    if (!out.flush()) return std::nullopt;
    return counts;
}

}  // namespace

std::string rebuildCopyPath(const std::string& walletPath) {
    const std::size_t slash = walletPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = walletPath.substr(0, nameStart);
    std::string title = walletPath.substr(nameStart);
    // A leading dot marks a hidden file, not an extension.
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0) title.resize(dot);
    return folder + title + kCopySuffix;
}

std::optional<RebuildCounts> rebuildScan(File& source, std::uint64_t size, BlockWriter& out) {
    return RebuildScanner(source, size, out).run();
}

std::optional<RebuildReport> rebuildWallet(WalletFile& wallet) {
    wallet.clearFailure();
    File* source = wallet.file();
    if (!source) return std::nullopt;
    const WalletServices& services = wallet.services();
    const std::string copyPath = rebuildCopyPath(wallet.path());
    // Replacing the wallet by its copy would lose the wallet when the copy falls short.
    if (services.files.sameFile(copyPath, wallet.path())) return std::nullopt;
    // A file already there is held while it is replaced, so that a copy another program has
    // open is not replaced under it, and nothing but a regular file is replaced.
    std::unique_ptr<File> previous;
    if (services.files.sameFile(copyPath, copyPath)) {
        previous = services.files.openExclusive(copyPath);
        if (!previous) {
            wallet.noteFailure(services.files.lastError());
            return std::nullopt;
        }
    }
    std::optional<RebuildCounts> counts;
    const auto fill = [&](File& copy, FileError& cause) {
        std::array<std::uint8_t, format::kHeaderSize> header{};
        const auto size = source->size();
        const auto got = source->readAt(0, header);
        if (!size || !got) {
            cause = source->lastError();
            return false;
        }
        if (*got == header.size()) counts = writeCopy(*source, *size, header, copy, cause);
        return counts.has_value();
    };
    // A failure leaves no copy: the new file goes, and a file that was there stays.
    Replacement copy = replaceFile(services.files, copyPath, LinkAtTarget::Replace, {fill});
    const bool placed = copy.done();
    if (!placed) wallet.noteFailure(copy.cause);
    copy.file.reset();
    if (!placed) return std::nullopt;
    if (services.companion) services.companion->walletFileReleased();

    const std::vector<MessageArg> args{copyPath, counts->categories, counts->cards};
    services.host.show(
        Message{kRebuildWrittenText, kRebuildWrittenTitle, MessageIcon::Information, args});
    return RebuildReport{copyPath, counts->categories, counts->cards};
}

}  // namespace stashfolio::store
