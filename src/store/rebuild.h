#pragma once
// The rebuild of a damaged wallet. A damaged record stops every record walk, so the records
// behind it are out of reach; the rebuild writes a repaired copy beside the wallet instead:
// the header unchanged, then every record it can delimit by searching the whole file for
// record tags, each card's payload length corrected to where the next tag starts. The wallet
// itself is only read, and payloads are copied as they are, so no password is needed.

#include <cstdint>
#include <optional>
#include <string>

#include "store/file_system.h"
#include "store/file_replacement.h"

namespace stashfolio::store {

class WalletFile;

// The closing message: the copy's path and the two counts.
inline constexpr std::uint32_t kRebuildWrittenText = 590;
inline constexpr std::uint32_t kRebuildWrittenTitle = 501;

struct RebuildReport {
    std::string copyPath;
    std::uint32_t categories;
    std::uint32_t cards;
};

struct RebuildCounts {
    std::uint32_t categories = 0;
    std::uint32_t cards = 0;
};

// The copy's path: the wallet's folder, its title (the file name without its extension) and
// "_new.stw". A path without a folder names a file in the current folder.
std::string rebuildCopyPath(const std::string& walletPath);

// Scans the first `size` bytes of source, header area included, and appends every record it
// can delimit to out. A tag counts only where its four bytes end before the file's last byte.
// A record reaches from its tag to the next tag at least four bytes further on, or to the end
// of the file. A category is kept when that is one fixed part, or one fixed part whose reserved
// bytes are 0 followed by stray bytes, which are dropped; a card when it holds at least its
// fixed part, with its payload length set to the rest. Otherwise the search goes on one byte
// behind the tag. Reads and writes go in large blocks; memory stays bounded whatever
// the bytes. None when a read fails; write failures show in out.flush().
std::optional<RebuildCounts> rebuildScan(File& source, std::uint64_t size, BlockWriter& out);

// Writes the repaired copy of the open wallet beside the copy's path and puts it there once it
// is on disk, tells the user where it is and what it holds, and tells the sync companion. None,
// without a message, when the copy cannot be made (the cause is the wallet's lastError()):
// then no copy is left, and a file that was at the copy's path stays as it was. The wallet is
// never written.
std::optional<RebuildReport> rebuildWallet(WalletFile& wallet);

}  // namespace stashfolio::store
