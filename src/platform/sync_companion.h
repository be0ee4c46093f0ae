#pragma once
// The notice to a smartphone sync companion that a wallet file was closed or rebuilt, so it
// can pick the file up. No such companion exists on Linux, so there is nobody to tell; the
// program works the same without one.

#include "store/wallet_host.h"

namespace stashfolio::platform {

class SyncCompanion : public store::CompanionNotifier {
public:
    // True when a companion listens; never on this platform.
    bool isRunning() const { return false; }
    void walletFileReleased() override {}
};

}  // namespace stashfolio::platform
