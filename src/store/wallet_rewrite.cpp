// A change to many records writes the wallet anew beside itself and puts the new file in its
// place in one step.
#include "store/wallet_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "store/wipe.h"

namespace stashfolio::store {
namespace {

// Bytes behind the walked data are kept for the rebuild, except a trailing fragment shorter
// than a record: that is what an interrupted append leaves, and it would hide every record
// appended behind it.
std::uint64_t keptTailEnd(const RecordWalker& walker) {
    return unreachedBehind(walker.dataEnd(), walker.fileSize()) ? walker.fileSize() : walker.dataEnd();
}

}  // namespace

Replacement WalletFile::replaceWalletFile(const std::string& walletPath,
                                          const std::function<bool(File&, FileError&)>& fill) {
    const bool changedBefore = changedThisSession_;
    bool kept = false;
    const auto keep = [&](FileError& cause) {
        if (!confirmUnchanged()) {
            cause = FileError::Replaced;
            return false;
        }
        keepBeforeChange(WalletKeeper::Change::Replace);
        kept = true;
        return true;
    };
    Replacement written = replaceFile(services_.files, walletPath, LinkAtTarget::Follow, {fill, file_->ownership(), keep});
    // The version kept for this change may be a link to the file that stays in use: the next
    // change in place must keep a copy of its own first.
    if (!written.inPlace() && kept) changedThisSession_ = changedBefore;
    return written;
}

bool WalletFile::rewrite(const WalletHeader& newHeader, const RecordEditor& editor,
                         const std::vector<std::uint8_t>& appended) {
    if (!file_) return false;
    if (readOnly_) return noteFailure(FileError::AccessDenied);
    if (!confirmUnchanged()) return false;  // before the work, and again before it is put in place
    // The new file is made where the wallet really lies, so that a wallet reached through a
    // symbolic link is replaced itself rather than the link.
    const std::string walletPath = services_.files.resolvedPath(path_);
    WalletHeader stamped = newHeader;
    stamped.setDateTime(format::header::kSavedAt, services_.clock.utcNow());
    // What the editor changed and dropped goes to the keeper's journal once the file is in place.
    const bool journalling = services_.keeper != nullptr;
    std::vector<std::uint8_t> changed;
    std::vector<std::pair<RecordKind, std::uint32_t>> removed;
    // Where the records of the new file end, and its size.
    DataEnd written{0, 0};
    const auto fill = [&](File& part, FileError& cause) {
        BlockWriter out(part);
        out.append(stamped.data(), stamped.kSize);
        RecordWalker walker(*file_);
        std::vector<std::uint8_t> bytes;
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
        // Added records go right behind the data, before any damaged bytes that are kept, so
        // every walk finds them.
        if (!walker.failed()) out.append(appended);
        written = DataEnd{out.written(), out.written() + (keptTailEnd(walker) - walker.dataEnd())};
        if (walker.failed() || !copyFileRange(*file_, walker.dataEnd(), keptTailEnd(walker), out)) {
            cause = readCause();
            return false;
        }
        return out.flush();
    };
    Replacement replaced = replaceWalletFile(walletPath, fill);
    if (!replaced.inPlace()) {
        secureWipe(changed.data(), changed.size());
        return noteFailure(replaced.cause);
    }
    // From here on the new file is the wallet, even when its folder could not be synced.
    file_ = std::move(replaced.file);
    header_ = stamped;
    walkedDataEnd_ = written;
    noteOwnWrite();
    for (const auto& [kind, id] : removed) services_.keeper->recordRemoved(walletPath, kind, id);
    journalRecords(stamped, changed);
    journalRecords(stamped, appended);
    secureWipe(changed.data(), changed.size());
    return replaced.done() || noteFailure(replaced.cause);
}

}  // namespace stashfolio::store
