#pragma once
// A look at a path before the program opens it as a wallet, without changing it: whether a
// file is there and whether it could be a wallet at all. The store's open stays the judge of
// a wallet (and says when another open holds it); this only lets the program refuse early,
// before it lets go of the wallet it shows.

#include <string>

namespace stashfolio::platform {

enum class WalletPathKind {
    Missing,     // nothing there
    Other,       // not a regular file, or not readable: the store's open decides
    Empty,       // a regular file of 0 bytes
    NotAWallet,  // a regular file whose first bytes are no wallet header
    Wallet,      // a regular file that starts with a wallet header
};

// Never blocks: a FIFO or a device is not opened for reading.
WalletPathKind examineWalletPath(const std::string& path);

}  // namespace stashfolio::platform
