#pragma once
// Where the program keeps what it keeps for a wallet outside the wallet's own folder:
// $XDG_DATA_HOME/stashfolio (or ~/.local/share/stashfolio), one name per wallet in it.

#include <optional>
#include <string>

namespace stashfolio::platform {

// The program's data folder; empty when neither variable gives an absolute folder.
std::string programDataFolder(const std::optional<std::string>& dataHome, const std::optional<std::string>& home);
// The same, from the process's XDG_DATA_HOME and HOME.
std::string programDataFolder();

// The name under which a wallet's earlier versions and journal are kept: its file name
// without ".stw" and a digest of its whole path (as it really lies), so that two wallets of
// one name in different folders are kept apart.
std::string keptNameOf(const std::string& resolvedWalletPath);

}  // namespace stashfolio::platform
