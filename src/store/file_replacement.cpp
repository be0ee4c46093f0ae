#include "store/file_replacement.h"

#include <algorithm>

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

Replacement replaceFile(FileSystem& files, const std::string& target, LinkAtTarget link,
                        const ReplacementSteps& steps) {
    Replacement result;
    std::unique_ptr<NewFile> made = files.createReplacement(target, link);
    if (!made) {
        result.cause = files.lastError();
        return result;
    }
    if (steps.ownership) made->adoptOwnership(*steps.ownership);
    result.reached = ReplacementStep::Filled;
    FileError cause = FileError::None;
    if (!steps.fill(*made, cause) || !made->sync()) {
        result.cause = cause != FileError::None ? cause : made->lastError();
        return result;  // the new file goes with made
    }
    result.reached = ReplacementStep::Placed;
    if (steps.beforePlace && !steps.beforePlace(cause)) {
        result.cause = cause;
        return result;
    }
    const bool placed = made->place();
    result.cause = placed ? FileError::None : made->lastError();
    if (placed || result.cause == FileError::FolderNotSynced) result.file = std::move(made);
    if (placed) result.reached = ReplacementStep::Done;
    return result;
}

PrivateFileResult writePrivateFile(FileSystem& files, const std::string& target,
                                   const std::function<bool(File&)>& fill, FileError* cause) {
    const Replacement written = replaceFile(
        files, target, LinkAtTarget::Follow, {[&fill](File& file, FileError&) { return fill(file); }});
    if (cause) *cause = written.cause;
    switch (written.reached) {
        case ReplacementStep::Created: return PrivateFileResult::CannotCreate;
        case ReplacementStep::Filled: return PrivateFileResult::FillFailed;
        case ReplacementStep::Placed: return PrivateFileResult::CannotReplace;
        case ReplacementStep::Done: return PrivateFileResult::Written;
    }
    return PrivateFileResult::CannotReplace;
}

}  // namespace stashfolio::store
