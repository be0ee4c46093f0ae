#include "platform/backup_shelf.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/keeper_folders.h"
#include "platform/posix_files.h"
#include "store/record_walk.h"
#include "store/records.h"
#include "store/file_replacement.h"

namespace stashfolio::platform {
namespace {

constexpr std::string_view kExtension = ".stw";

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYYMMDD-HHMMSS" at the start of text, as a calendar time.
std::optional<std::tm> stampOf(std::string_view text) {
    if (text.size() < 15 || text[8] != '-' || !allDigits(text.substr(0, 8)) || !allDigits(text.substr(9, 6))) {
        return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t length) { return std::stoi(std::string(text.substr(at, length))); };
    std::tm time{};
    time.tm_year = number(0, 4) - 1900;
    time.tm_mon = number(4, 2) - 1;
    time.tm_mday = number(6, 2);
    time.tm_hour = number(9, 2);
    time.tm_min = number(11, 2);
    time.tm_sec = number(13, 2);
    time.tm_isdst = -1;
    return time;
}

// Errors that say the backups folder cannot take a file, rather than that a link or clone
// is not offered there.
bool folderRefuses(int error) {
    return error == EACCES || error == EROFS || error == ENOSPC || error == EDQUOT || error == ENOENT ||
           error == ENOTDIR;
}

// The kernel copies without passing the bytes through this process where it can.
bool copyInKernel(int from, int to) {
    struct stat info {};
    if (::fstat(from, &info) != 0) return false;
    loff_t in = 0;
    loff_t out = 0;
    for (auto left = static_cast<std::uint64_t>(info.st_size); left > 0;) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, left, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        left -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool copyContent(store::File& from, int to) {
    const auto size = from.size();
    if (!size) return false;
    std::vector<std::uint8_t> block(1 << 20);
    for (std::uint64_t at = 0; at < *size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), *size - at));
        const auto got = from.readAt(at, {block.data(), want});
        if (!got || *got != want) return false;
        for (std::size_t done = 0; done < want;) {
            const ssize_t n = ::pwrite(to, block.data() + done, want - done, static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        at += want;
    }
    return true;
}

// Where a sync tool keeps the versions of the wallet, and the names they start with: the
// ".stversions" folder at the root of the synced folder, in the wallet's place below it.
std::optional<std::pair<std::string, std::string>> syncToolVersionsOf(const std::string& walletPath) {
    std::string folder = files::parentFolder(walletPath);
    std::string below;
    for (int depth = 0; depth < 64; ++depth) {
        const std::string versions = files::joinPath(folder, ".stversions");
        if (files::isFolder(versions)) return std::make_pair(below.empty() ? versions : files::joinPath(versions, below), folder);
        if (folder == "/" || folder == ".") break;
        const std::string name = folder.substr(folder.rfind('/') + 1);
        below = below.empty() ? name : name + "/" + below;
        folder = files::parentFolder(folder);
    }
    return std::nullopt;
}

}  // namespace

std::string BackupShelf::folderOf(const std::string& walletPath) const {
    return files::joinPath(folder_, keptNameOf(walletPath));
}

BackupShelf::Kept BackupShelf::turnOff() {
    if (!off_ && turnedOff_) turnedOff_(folder_);
    off_ = true;
    return Kept::Failed;
}

std::optional<std::string> BackupShelf::newName(const std::string& walletFolder) const {
    const store::DateTime now = clock_.utcNow();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u-%03u", now.year, now.month, now.day, now.hour,
                  now.minute, now.second, now.millisecond);
    // The counter keeps versions of one millisecond apart and in the order of their names.
    for (int n = 0; n < 100; ++n) {
        char counter[4];
        std::snprintf(counter, sizeof counter, "%02d", n);
        std::string name = files::joinPath(walletFolder, std::string(stamp) + "-" + counter);
        name += kExtension;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) return name;
    }
    return std::nullopt;
}

// The name for a new version of the wallet, its folder made; none, and backups turned off,
// when the folder cannot take one.
std::optional<std::string> BackupShelf::newTarget(const std::string& walletPath) {
    const std::string walletFolder = folderOf(walletPath);
    std::optional<std::string> target;
    if (files::ensureFolder(walletFolder) && ::access(walletFolder.c_str(), W_OK | X_OK) == 0) {
        target = newName(walletFolder);
    }
    if (!target) turnOff();
    return target;
}

// A new private file at target that fill writes; none is left behind when it fails.
bool BackupShelf::writeVersion(const std::string& target, const std::function<bool(int out)>& fill) {
    files::UniqueFd out = files::openRetrying(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, files::kFileMode);
    if (!out.valid()) return false;
    if (!fill(out.get()) || !files::syncRetrying(out.get()) || !out.close()) {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

void BackupShelf::settle(const std::string& walletPath) const {
    const std::string walletFolder = folderOf(walletPath);
    files::syncFolder(walletFolder);  // best effort: a version is no change to the wallet
    prune(walletFolder);
}

// True when nothing is kept; a wallet that keeps no versions now loses those kept before.
bool BackupShelf::keepsNone(const std::string& walletPath) const {
    if (!isOff()) return false;
    if (!off_) prune(folderOf(walletPath));
    return true;
}

BackupShelf::Kept BackupShelf::keep(const std::string& walletPath, store::File& current, bool mayLink, bool mayCopy) {
    if (keepsNone(walletPath)) return Kept::Skipped;
    const auto target = newTarget(walletPath);
    if (!target) return Kept::Failed;

    Kept kept = Kept::Skipped;
    struct stat wallet {};
    // A link shares the file's mode, so only a private wallet is kept by a link.
    if (mayLink && ::stat(walletPath.c_str(), &wallet) == 0 && (wallet.st_mode & 077) == 0) {
        if (::link(walletPath.c_str(), target->c_str()) == 0) {
            kept = Kept::Linked;
        } else if (folderRefuses(errno) && errno != ENOENT) {
            return turnOff();
        }
    }
    if (kept == Kept::Skipped && mayCopy) {
        const files::UniqueFd in = files::openRetrying(walletPath, O_RDONLY | O_NOFOLLOW);
        bool cloned = false;
        // A copy by the kernel that fails part way is started again through the open file.
        const bool copied = writeVersion(*target, [&](int out) {
            cloned = in.valid() && ::ioctl(out, FICLONE, in.get()) == 0;
            return cloned || (in.valid() && copyInKernel(in.get(), out)) ||
                   (::ftruncate(out, 0) == 0 && copyContent(current, out));
        });
        if (!copied) return turnOff();
        kept = cloned ? Kept::Cloned : Kept::Copied;
    }
    if (kept == Kept::Skipped) return kept;
    settle(walletPath);
    return kept;
}

// Only through the held file: the path may name another file by now.
std::optional<std::string> BackupShelf::keepHeld(const std::string& walletPath, store::File& held) {
    if (keepsNone(walletPath)) return std::nullopt;
    const auto target = newTarget(walletPath);
    if (!target) return std::nullopt;
    if (!writeVersion(*target, [&](int out) { return copyContent(held, out); })) {
        turnOff();
        return std::nullopt;
    }
    settle(walletPath);
    return target;
}

void BackupShelf::prune(const std::string& walletFolder) const {
    std::vector<std::string> versions;
    for (const auto& name : namesIn(walletFolder)) {
        if (endsWith(name, kExtension) && stampOf(name)) versions.push_back(name);
    }
    for (std::size_t i = 0; i + kept_ < versions.size(); ++i) {
        ::unlink(files::joinPath(walletFolder, versions[i]).c_str());
    }
}

void examineVersion(EarlierVersion& version, store::FileSystem& files) {
    version.damaged = true;
    version.cards = 0;
    const auto file = files.openShared(version.path);
    if (!file) return;
    version.size = file->size().value_or(0);
    store::WalletHeader header;
    const auto got = file->readAt(0, header.bytes());
    if (!got || *got < header.kSize || !header.isValid()) return;
    store::RecordWalker walker(*file);
    while (const auto record = walker.next()) version.cards += record->kind == store::RecordKind::Card ? 1 : 0;
    if (walker.failed()) return;
    const auto tail = store::classifyTail(*file, walker.dataEnd(), walker.fileSize());
    version.damaged = !tail || *tail == store::Tail::Damaged;
}

namespace {

// A version opened for reading once it is known to be whole; without a file, why not.
struct Restorable {
    RestoreResult refusal;
    std::unique_ptr<store::File> source;
};

Restorable openRestorable(const std::string& versionPath, store::FileSystem& files) {
    EarlierVersion version;
    version.path = versionPath;
    examineVersion(version, files);
    if (version.damaged) return {RestoreResult::Damaged, nullptr};
    return {RestoreResult::Failed, files.openShared(versionPath)};
}

}  // namespace

RestoreResult restoreEarlierVersion(store::WalletFile& wallet, const std::string& versionPath, store::FileSystem& files) {
    const Restorable restorable = openRestorable(versionPath, files);
    if (!restorable.source) return restorable.refusal;
    return wallet.restoreFrom(*restorable.source) ? RestoreResult::Restored : RestoreResult::Failed;
}

RestoreResult restoreInPlaceOf(const std::string& walletPath, const std::string& versionPath, store::FileSystem& files,
                               BackupShelf& shelf) {
    const Restorable restorable = openRestorable(versionPath, files);
    if (!restorable.source) return restorable.refusal;
    store::File& source = *restorable.source;
    const std::string place = files.resolvedPath(walletPath);
    const auto held = files.openExclusive(place);
    if (!held && files.lastError() != store::FileError::NotFound) return RestoreResult::Failed;
    if (held) shelf.keep(place, *held, true, true);
    const auto written = store::writePrivateFile(files, place, [&](store::File& out) {
        store::BlockWriter writer(out);
        const auto size = source.size();
        return size && store::copyFileRange(source, 0, *size, writer) && writer.flush();
    });
    return written == store::PrivateFileResult::Written ? RestoreResult::Restored : RestoreResult::Failed;
}

std::vector<EarlierVersion> BackupShelf::list(const std::string& walletPath, store::FileSystem& files) const {
    std::vector<EarlierVersion> versions;
    const std::string walletFolder = folderOf(walletPath);
    for (const auto& name : namesIn(walletFolder)) {
        auto stamp = stampOf(name);
        if (!endsWith(name, kExtension) || !stamp) continue;
        EarlierVersion version;
        version.path = files::joinPath(walletFolder, name);
        version.taken = ::timegm(&*stamp);
        versions.push_back(std::move(version));
    }
    if (const auto place = syncToolVersionsOf(walletPath)) {
        std::string stem = walletPath.substr(walletPath.rfind('/') + 1);
        std::string extension;
        if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
            extension = stem.substr(dot);
            stem.resize(dot);
        }
        for (const auto& name : namesIn(place->first)) {
            if (!name.starts_with(stem + "~") || !endsWith(name, extension)) continue;
            const std::string middle = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
            auto stamp = stampOf(middle);
            if (middle.size() != 15 || !stamp) continue;
            EarlierVersion version;
            version.path = files::joinPath(place->first, name);
            version.taken = std::mktime(&*stamp);
            version.source = EarlierVersion::Source::SyncTool;
            versions.push_back(std::move(version));
        }
    }
    for (auto& version : versions) examineVersion(version, files);
    std::sort(versions.begin(), versions.end(), [](const EarlierVersion& a, const EarlierVersion& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.path > b.path;
    });
    return versions;
}

}  // namespace stashfolio::platform
