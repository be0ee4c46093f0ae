// What the wallet tells its keeper, and the restoring of an earlier version.

#include <map>
#include <string>
#include <utility>

#include "store/wallet_file.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

using RecordIdentity = std::pair<RecordKind, std::uint32_t>;

// The whole record that starts at offset: the fixed part, and a card's payload behind it.
std::size_t recordLength(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (bytes.size() - offset < format::kRecordSize) return 0;
    const std::uint8_t* at = bytes.data() + offset;
    if (getU32(at) != format::kCardTag) return format::kRecordSize;
    const std::size_t length = format::kRecordSize + getU32(at + format::card::kPayloadLength);
    return length <= bytes.size() - offset ? length : 0;
}

}  // namespace

void WalletFile::keepBeforeChange(WalletKeeper::Change change) {
    // A wallet being made has no path yet, and nothing earlier to keep.
    if (!services_.keeper || !file_ || path_.empty()) return;
    // Within a session the file changed in place is already kept; a replacement keeps the
    // file it replaces every time, which costs no more than a link.
    if (change == WalletKeeper::Change::InPlace && changedThisSession_) return;
    services_.keeper->beforeChange(services_.files.resolvedPath(path_), *file_, change, !changedThisSession_);
    changedThisSession_ = true;
}

void WalletFile::journalRecords(const WalletHeader& header, std::span<const std::uint8_t> bytes) {
    if (!services_.keeper || bytes.empty() || path_.empty()) return;
    std::vector<std::span<const std::uint8_t>> records;
    for (std::size_t offset = 0; offset < bytes.size();) {
        const std::size_t length = recordLength(bytes, offset);
        if (length == 0) break;
        records.push_back(bytes.subspan(offset, length));
        offset += length;
    }
    services_.keeper->recordsWritten(services_.files.resolvedPath(path_), header, records);
}

namespace {

// The written-at time of every record of a file, by kind and id; none when the walk failed.
std::optional<std::map<RecordIdentity, DateTime>> writtenTimes(File& file) {
    std::map<RecordIdentity, DateTime> times;
    RecordWalker walker(file);
    while (const auto record = walker.next()) {
        times[{record->kind, record->id()}] = DateTime::decode(record->bytes + format::card::kWrittenAt);
    }
    if (walker.failed()) return std::nullopt;
    return times;
}

}  // namespace

bool WalletFile::restoreFrom(File& source) {
    clearFailure();
    if (!file_) return false;
    if (readOnly_) return noteFailure(FileError::AccessDenied);
    WalletHeader header;
    const auto got = source.readAt(0, header.bytes());
    if (!got) return noteFailure(source.lastError());
    const auto size = source.size();
    if (*got < format::kHeaderSize || !header.isValid() || !size) return false;
    auto current = writtenTimes(*file_);
    if (!current) return noteFailure(file_->lastError());

    const std::string walletPath = services_.files.resolvedPath(path_);
    const auto copy = [&](File& part, FileError& cause) {
        BlockWriter out(part);
        if (copyFileRange(source, 0, *size, out)) return out.flush();
        cause = source.lastError();
        return false;
    };
    Replacement written = replaceWalletFile(walletPath, copy);
    if (!written.inPlace()) return noteFailure(written.cause);
    file_ = std::move(written.file);
    header_ = header;
    walkedDataEnd_.reset();
    noteOwnWrite();

    // The journal learns what the restore took away and put back, so that its records of the
    // replaced content are not offered again as cards a sync tool lost.
    if (services_.keeper) {
        RecordWalker walker(*file_);
        std::vector<std::uint8_t> bytes;
        while (const auto record = walker.next()) {
            const auto found = current->find({record->kind, record->id()});
            const DateTime written = DateTime::decode(record->bytes + format::card::kWrittenAt);
            const bool same = found != current->end() && found->second == written;
            if (found != current->end()) current->erase(found);
            if (same) continue;
            bytes.clear();
            if (walker.copyWhole(*record, bytes)) journalRecords(header_, bytes);
        }
        secureWipe(bytes.data(), bytes.size());
        for (const auto& [identity, written] : *current) {
            services_.keeper->recordRemoved(walletPath, identity.first, identity.second);
        }
    }

    // The restored content may be under another password: the held one is tried on it.
    std::string held(passwordText());
    secureWipe(passwordText_.data(), passwordText_.size());
    secureWipe(key_.data(), key_.size());
    const bool unlocked = !held.empty() && checkPassword(held, true);
    secureWipe(held.data(), held.size());
    if (!unlocked) setLocked(true);
    return written.done() || noteFailure(written.cause);
}

}  // namespace stashfolio::store
