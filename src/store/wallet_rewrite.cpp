#include "store/wallet_rewrite.h"

#include <algorithm>
#include <array>
#include <utility>

#include "store/wallet_file.h"
#include "store/wipe.h"

namespace stashfolio::store {

void BlockWriter::append(const std::uint8_t* data, std::size_t size) {
    while (size > 0 && !failed_) {
        const std::size_t room = kBlockSize - pending_.size();
        const std::size_t part = std::min(room, size);
        pending_.insert(pending_.end(), data, data + part);
        data += part;
        size -= part;
        if (pending_.size() == kBlockSize) flush();
    }
}

bool BlockWriter::flush() {
    if (!failed_ && !pending_.empty()) {
        failed_ = !file_.writeAt(offset_, pending_);
        offset_ += pending_.size();
        // Not wiped: a block holds only what the file now holds too. Whoever deciphers a
        // payload on its way out wipes its own buffer.
        pending_.clear();
    }
    return !failed_;
}

namespace {

// Bytes behind the walked data are kept for the rebuild, except a trailing fragment shorter
// than a record: that is what an interrupted append leaves, and it would hide every record
// appended behind it.
std::uint64_t keptTailEnd(const RecordWalker& walker) {
    return unreachedBehind(walker.dataEnd(), walker.fileSize()) ? walker.fileSize() : walker.dataEnd();
}

}  // namespace

PrivateFileResult writePrivateFile(FileSystem& files, const std::string& target,
                                   const std::function<bool(File&)>& fill, FileError* cause) {
    auto file = files.createReplacement(target, LinkAtTarget::Follow);
    PrivateFileResult outcome = PrivateFileResult::Written;
    if (!file) {
        outcome = PrivateFileResult::CannotCreate;
    } else if (!fill(*file) || !file->sync()) {
        outcome = PrivateFileResult::FillFailed;
    } else if (!file->place()) {
        outcome = PrivateFileResult::CannotReplace;
    }
    if (cause) *cause = file ? file->lastError() : files.lastError();
    return outcome;
}

bool copyFileRange(File& from, std::uint64_t begin, std::uint64_t end, BlockWriter& out) {
    if (begin >= end) return true;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
        std::min<std::uint64_t>(BlockWriter::kBlockSize, end - begin)));
    while (begin < end) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - begin));
        const auto got = from.readAt(begin, {chunk.data(), want});
        if (!got || *got != want) return false;
        out.append(chunk.data(), want);
        begin += want;
    }
    return true;
}

bool WalletFile::rewrite(const WalletHeader& newHeader, const RecordEditor& editor,
                         const std::vector<std::uint8_t>& appended) {
    if (!file_) return false;
    if (readOnly_) return noteFailure(FileError::AccessDenied);
    if (!confirmUnchanged()) return false;  // before the work, and again before it is put in place
    // The new file is made where the wallet really lies, so that a wallet reached through a
    // symbolic link is replaced itself rather than the link.
    const std::string walletPath = services_.files.resolvedPath(path_);
    auto part = services_.files.createReplacement(walletPath, LinkAtTarget::Follow);
    if (!part) return noteFailure(services_.files.lastError());
    const auto discard = [&](FileError error) {
        part.reset();
        return noteFailure(error);
    };
    if (const auto ownership = file_->ownership()) part->adoptOwnership(*ownership);

    WalletHeader stamped = newHeader;
    stamped.setDateTime(format::header::kSavedAt, services_.clock.utcNow());
    BlockWriter out(*part);
    out.append(stamped.data(), stamped.kSize);

    RecordWalker walker(*file_);
    std::vector<std::uint8_t> bytes;
    // What the editor changed and dropped goes to the keeper's journal once the file is in place.
    const bool journalling = services_.keeper != nullptr;
    std::vector<std::uint8_t> changed;
    std::vector<std::pair<RecordKind, std::uint32_t>> removed;
    std::array<std::uint8_t, format::kRecordSize> before{};
    while (const auto record = walker.next()) {
        bytes.clear();
        if (!walker.copyWhole(*record, bytes)) break;
        if (journalling) std::copy_n(bytes.begin(), before.size(), before.begin());
        const bool kept = editor(*record, bytes);
        if (kept) out.append(bytes);
        if (journalling && !kept) removed.emplace_back(record->kind, record->id());
        if (journalling && kept && !std::equal(before.begin(), before.end(), bytes.begin())) {
            changed.insert(changed.end(), bytes.begin(), bytes.end());
        }
    }
    secureWipe(bytes.data(), bytes.size());
    // A read that ended early gives no cause of its own; it failed all the same.
    const auto readCause = [&] { return file_->lastError() == FileError::None ? FileError::Io : file_->lastError(); };
    if (walker.failed()) return discard(readCause());
    // Added records go right behind the data, before any damaged bytes that are kept, so
    // every walk finds them.
    out.append(appended);
    const DataEnd written{out.written(), out.written() + (keptTailEnd(walker) - walker.dataEnd())};
    if (!copyFileRange(*file_, walker.dataEnd(), keptTailEnd(walker), out)) return discard(readCause());
    if (!out.flush() || !part->sync()) return discard(part->lastError());
    if (!confirmUnchanged()) return discard(FileError::Replaced);
    const bool changedBefore = changedThisSession_;
    keepBeforeChange(WalletKeeper::Change::Replace);
    const bool placed = part->place();
    const FileError placing = part->lastError();
    if (!placed && placing != FileError::FolderNotSynced) {
        // The version kept for this change may be a link to the file that stays in use: the
        // next change in place must keep a copy of its own first.
        changedThisSession_ = changedBefore;
        return discard(placing);
    }
    // From here on the new file is the wallet, even when its folder could not be synced.
    file_ = std::move(part);
    header_ = stamped;
    walkedDataEnd_ = written;
    noteOwnWrite();
    for (const auto& [kind, id] : removed) services_.keeper->recordRemoved(walletPath, kind, id);
    journalRecords(stamped, changed);
    journalRecords(stamped, appended);
    secureWipe(changed.data(), changed.size());
    return placed || noteFailure(placing);
}

}  // namespace stashfolio::store
