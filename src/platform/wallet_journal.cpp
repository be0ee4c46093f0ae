#include "platform/wallet_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix_files.h"
#include "store/bytes.h"
#include "store/md5.h"

namespace stashfolio::platform {
namespace {

constexpr std::array<std::uint8_t, kJournalFileHeaderSize> kFileMagic{'S', 'F', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr std::array<std::uint8_t, 4> kEntryMarker{'J', 'E', 'N', 'T'};
constexpr std::size_t kEntryFrame = 12;  // marker, body length, check
constexpr std::size_t kBodyFixed = 24;   // time, action, kind, id, key mark
constexpr std::int64_t kFileTimePerDay = 864'000'000'000;

void putU64(std::uint8_t* at, std::uint64_t value) {
    store::putU32(at, static_cast<std::uint32_t>(value));
    store::putU32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t getU64(const std::uint8_t* at) {
    return store::getU32(at) | (static_cast<std::uint64_t>(store::getU32(at + 4)) << 32);
}

std::array<std::uint8_t, 4> checkOf(std::span<const std::uint8_t> body) {
    const store::Md5Digest digest = store::md5(body);
    return {digest[0], digest[1], digest[2], digest[3]};
}

std::optional<JournalEntry> decodeBody(std::span<const std::uint8_t> body) {
    if (body.size() < kBodyFixed) return std::nullopt;
    JournalEntry entry;
    entry.time = static_cast<std::int64_t>(getU64(body.data()));
    // Anything the writer never writes means the entry does not hold together.
    if ((body[8] != 1 && body[8] != 2) || body[9] > 1 || body[10] != 0 || body[11] != 0) return std::nullopt;
    entry.action = static_cast<JournalEntry::Action>(body[8]);
    entry.kind = body[9] == 0 ? store::RecordKind::Category : store::RecordKind::Card;
    entry.id = store::getU32(body.data() + 12);
    std::copy_n(body.data() + 16, entry.keyMark.size(), entry.keyMark.begin());
    entry.record.assign(body.begin() + kBodyFixed, body.end());
    return entry;
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readWhole(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// The journal file at path, open and locked, and still the one the path names: another
// process may have put a shortened journal in its place while this one waited for the lock.
files::UniqueFd openLocked(const std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        files::UniqueFd fd = files::openRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW, files::kFileMode);
        if (!fd.valid()) return fd;
        int rc;
        do {
            rc = ::flock(fd.get(), LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        struct stat held {}, named {};
        if (rc != 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) return files::UniqueFd(-1);
        if (::stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            return fd;
        }
    }
    return files::UniqueFd(-1);
}

std::uint64_t encodedSize(const JournalEntry& entry) { return journalEntrySize(entry.record.size()); }

}  // namespace

std::uint64_t journalEntrySize(std::size_t recordBytes) { return kEntryFrame + kBodyFixed + recordBytes; }

std::vector<std::uint8_t> encodeJournalEntry(const JournalEntry& entry) {
    std::vector<std::uint8_t> out(encodedSize(entry));
    std::copy(kEntryMarker.begin(), kEntryMarker.end(), out.begin());
    store::putU32(out.data() + 4, static_cast<std::uint32_t>(kBodyFixed + entry.record.size()));
    std::uint8_t* body = out.data() + kEntryFrame;
    putU64(body, static_cast<std::uint64_t>(entry.time));
    body[8] = static_cast<std::uint8_t>(entry.action);
    body[9] = entry.kind == store::RecordKind::Category ? 0 : 1;
    store::putU32(body + 12, entry.id);
    std::copy(entry.keyMark.begin(), entry.keyMark.end(), body + 16);
    std::copy(entry.record.begin(), entry.record.end(), body + kBodyFixed);
    const auto check = checkOf({body, out.size() - kEntryFrame});
    std::copy(check.begin(), check.end(), out.begin() + 8);
    return out;
}

DecodedJournal decodeJournal(std::span<const std::uint8_t> bytes) {
    DecodedJournal journal;
    if (bytes.size() < kFileMagic.size() || !std::equal(kFileMagic.begin(), kFileMagic.end(), bytes.begin())) {
        return journal;
    }
    std::size_t at = kFileMagic.size();
    journal.goodEnd = at;
    while (bytes.size() - at >= kEntryFrame) {
        const std::uint8_t* frame = bytes.data() + at;
        if (!std::equal(kEntryMarker.begin(), kEntryMarker.end(), frame)) break;
        const std::uint32_t length = store::getU32(frame + 4);
        if (length > bytes.size() - at - kEntryFrame) break;
        const auto body = bytes.subspan(at + kEntryFrame, length);
        const auto check = checkOf(body);
        if (!std::equal(check.begin(), check.end(), frame + 8)) break;
        auto entry = decodeBody(body);
        if (!entry) break;
        journal.entries.push_back(std::move(*entry));
        at += kEntryFrame + length;
        journal.goodEnd = at;
    }
    return journal;
}

std::optional<DecodedJournal> WalletJournal::readAll(int fd) const {
    const auto bytes = readWhole(fd);
    if (!bytes) return std::nullopt;
    return decodeJournal(*bytes);
}

std::vector<JournalEntry> WalletJournal::read() const {
    const files::UniqueFd fd = files::openRetrying(path_, O_RDONLY | O_NOFOLLOW);
    if (!fd.valid()) return {};
    auto journal = readAll(fd.get());
    return journal ? std::move(journal->entries) : std::vector<JournalEntry>{};
}

namespace {

constexpr std::array<std::uint8_t, 8> kSettledMagic{'S', 'F', 'J', 'S', 'E', 'T', '1', '\n'};

void putIdentity(std::vector<std::uint8_t>& out, const store::FileIdentity& identity) {
    std::array<std::uint8_t, 32> bytes{};
    putU64(bytes.data(), identity.device);
    putU64(bytes.data() + 8, identity.inode);
    putU64(bytes.data() + 16, identity.size);
    putU64(bytes.data() + 24, static_cast<std::uint64_t>(identity.modifiedNs));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Whether the note file holds exactly these bytes.
bool noteHolds(const std::string& file, std::span<const std::uint8_t> expected) {
    const files::UniqueFd fd = files::openRetrying(file, O_RDONLY | O_NOFOLLOW);
    if (!fd.valid()) return false;
    std::vector<std::uint8_t> held(expected.size() + 1);
    const ssize_t got = ::pread(fd.get(), held.data(), held.size(), 0);
    return got == static_cast<ssize_t>(expected.size()) && std::equal(expected.begin(), expected.end(), held.begin());
}

// A note is a cache: one that is not written, or cut short, only costs a read later.
void writeNote(const std::string& file, std::span<const std::uint8_t> note) {
    const std::string temporary = file + ".tmp";
    ::unlink(temporary.c_str());
    const files::UniqueFd out =
        files::openRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, files::kFileMode);
    if (!out.valid() || !writeAllAt(out.get(), note, 0) || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

store::FileIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

constexpr std::array<std::uint8_t, 8> kEndMagic{'S', 'F', 'J', 'E', 'N', 'D', '1', '\n'};

// The note of where a journal of that identity ends, its entries all whole, and the time of
// its first entry: what an append must know, so that the next program that appends need not
// read the whole journal to learn it again.
std::vector<std::uint8_t> endNote(const store::FileIdentity& journal, std::optional<std::int64_t> firstTime) {
    std::vector<std::uint8_t> note(kEndMagic.begin(), kEndMagic.end());
    putIdentity(note, journal);
    std::array<std::uint8_t, 16> first{};
    putU64(first.data(), firstTime ? 1 : 0);
    putU64(first.data() + 8, static_cast<std::uint64_t>(firstTime.value_or(0)));
    note.insert(note.end(), first.begin(), first.end());
    return note;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WalletJournal::settledNote(const store::FileIdentity& wallet) const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return std::nullopt;
    std::vector<std::uint8_t> note(kSettledMagic.begin(), kSettledMagic.end());
    putIdentity(note, identityOf(info));
    putIdentity(note, wallet);
    return note;
}

bool WalletJournal::settledFor(const store::FileIdentity& wallet) const {
    const auto expected = settledNote(wallet);
    return expected && noteHolds(path_ + ".settled", *expected);
}

void WalletJournal::markSettled(const store::FileIdentity& wallet) const {
    if (const auto note = settledNote(wallet)) writeNote(path_ + ".settled", *note);
}

// What the end note says of the journal as fstat describes it now; none when it says nothing
// of this very file.
std::optional<WalletJournal::Known> WalletJournal::notedEnd(const struct stat& info) const {
    const store::FileIdentity identity = identityOf(info);
    const std::vector<std::uint8_t> expected = endNote(identity, std::nullopt);
    constexpr std::size_t kFirstAt = kEndMagic.size() + 32;  // behind the magic and the identity
    const files::UniqueFd fd = files::openRetrying(path_ + ".end", O_RDONLY | O_NOFOLLOW);
    if (!fd.valid()) return std::nullopt;
    std::vector<std::uint8_t> held(expected.size() + 1);
    if (::pread(fd.get(), held.data(), held.size(), 0) != static_cast<ssize_t>(expected.size()) ||
        !std::equal(expected.begin(), expected.begin() + kFirstAt, held.begin())) {
        return std::nullopt;
    }
    const std::uint64_t hasFirst = getU64(held.data() + kFirstAt);
    if (hasFirst > 1) return std::nullopt;
    const std::optional<std::int64_t> firstTime =
        hasFirst == 1 ? std::optional(static_cast<std::int64_t>(getU64(held.data() + kFirstAt + 8))) : std::nullopt;
    return Known{identity.device, identity.inode, identity.size, firstTime};
}

// Writes the entries that fit the bounds, with room left for `room` more bytes, to a new
// file that takes the journal's place.
bool WalletJournal::rewriteWithin(DecodedJournal& journal, std::uint64_t room, std::int64_t now) {
    const std::int64_t oldest = now - bounds_.maxAgeDays * kFileTimePerDay;
    auto& entries = journal.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const JournalEntry& entry) { return entry.time < oldest; }),
                  entries.end());
    std::uint64_t total = kJournalFileHeaderSize + room;
    for (const auto& entry : entries) total += encodedSize(entry);
    std::size_t first = 0;
    for (; first < entries.size() && total > bounds_.maxBytes; ++first) total -= encodedSize(entries[first]);

    std::vector<std::uint8_t> bytes(kFileMagic.begin(), kFileMagic.end());
    for (std::size_t i = first; i < entries.size(); ++i) {
        const auto encoded = encodeJournalEntry(entries[i]);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    const std::string temporary = path_ + ".tmp";
    ::unlink(temporary.c_str());
    files::UniqueFd out = files::openRetrying(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, files::kFileMode);
    if (!out.valid()) return false;
    // The new file is locked before it takes the name, so no other writer slips in between.
    if (!writeAllAt(out.get(), bytes, 0) || !files::syncRetrying(out.get()) || ::flock(out.get(), LOCK_EX) != 0 ||
        ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Until the folder is synced, a crash could bring the old journal back without the entry
    // about to be appended to the new one.
    if (!files::syncFolder(files::parentFolder(path_))) return false;
    journal.goodEnd = bytes.size();
    journal.entries.erase(journal.entries.begin(), journal.entries.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

bool WalletJournal::append(std::span<const JournalEntry> entries, std::int64_t now) {
    if (entries.empty()) return true;
    if (!files::ensureFolder(files::parentFolder(path_))) return false;
    std::vector<std::uint8_t> encoded;
    for (const auto& entry : entries) {
        const auto bytes = encodeJournalEntry(entry);
        encoded.insert(encoded.end(), bytes.begin(), bytes.end());
    }
    const std::int64_t oldest = now - bounds_.maxAgeDays * kFileTimePerDay;
    // A journal past its bounds is written anew first, and then appended to.
    for (int pass = 0; pass < 2; ++pass) {
        const files::UniqueFd fd = openLocked(path_);
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return false;
        const bool knownAsIs = known_ && known_->device == info.st_dev && known_->inode == info.st_ino &&
                               known_->goodEnd == static_cast<std::uint64_t>(info.st_size);
        if (!knownAsIs) known_ = notedEnd(info);
        if (!knownAsIs && !known_) {
            const auto journal = readAll(fd.get());
            if (!journal) return false;
            known_ = Known{info.st_dev, info.st_ino, journal->goodEnd, std::nullopt};
            if (!journal->entries.empty()) known_->firstTime = journal->entries.front().time;
        }
        const bool tooOld = known_->firstTime && *known_->firstTime < oldest;
        const bool tooLarge = known_->goodEnd + encoded.size() > bounds_.maxBytes;
        if (pass == 0 && (known_->goodEnd < kJournalFileHeaderSize || tooOld || tooLarge)) {
            auto journal = readAll(fd.get());
            known_.reset();
            if (!journal || !rewriteWithin(*journal, encoded.size(), now)) return false;
            continue;
        }
        // A torn tail left by a crash is cut off, so the new entries follow the last whole one.
        const std::uint64_t at = known_->goodEnd;
        const std::optional<std::int64_t> firstTime = known_->firstTime ? known_->firstTime : entries.front().time;
        known_.reset();  // known again only once the entries are on disk
        if (::ftruncate(fd.get(), static_cast<off_t>(at)) != 0) return false;
        if (!writeAllAt(fd.get(), encoded, static_cast<off_t>(at)) || !files::syncRetrying(fd.get())) return false;
        known_ = Known{info.st_dev, info.st_ino, at + encoded.size(), firstTime};
        struct stat after {};
        if (::fstat(fd.get(), &after) == 0 && static_cast<std::uint64_t>(after.st_size) == known_->goodEnd) {
            writeNote(path_ + ".end", endNote(identityOf(after), firstTime));
        }
        return true;
    }
    return false;
}

}  // namespace stashfolio::platform
