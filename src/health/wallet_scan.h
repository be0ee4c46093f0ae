#pragma once
// The health report of a whole wallet: one walk over its records, each card read, deciphered
// when it is protected and the wallet holds its key, and handed to the health check. A card
// whose content cannot be read is counted as damaged and the rest go on; protected cards are
// counted as left out while the wallet is locked.

#include <optional>

#include "forms/card_forms.h"
#include "health/health_check.h"
#include "store/wallet_file.h"

namespace stashfolio::health {

// The findings, or none when a read of the wallet failed part way (the wallet notes why).
std::optional<HealthFindings> checkWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                                          const HealthCheck::Options& options);

}  // namespace stashfolio::health
