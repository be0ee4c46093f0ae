#pragma once
// Conflict copies: the files a sync tool leaves beside a wallet when two machines changed it
// at once. They are recognised by the names those tools give them, built from the wallet's
// own name: for "home.stw"
//   home.sync-conflict-20260102-093015-ABCDEF7.stw      (the device's short id at the end)
//   home (conflicted copy 2026-01-02 093015).stw         (also with a user name before the date)
//   home_conflict-20260102-093015.stw                    (older clients of the same family)
//   home (laptop's conflicted copy 2026-01-02).stw       (the host's name first)

#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::store {

// Whether the file name `candidate` is a conflict copy of the wallet named `walletName`
// (both names without a folder).
bool isConflictCopyName(std::string_view walletName, std::string_view candidate);

// The conflict copies of the wallet at walletPath that lie in its folder (where a link to
// the wallet leads), as paths sorted by name; none when the folder cannot be read.
std::vector<std::string> findConflictCopies(const std::string& walletPath);

}  // namespace stashfolio::store
