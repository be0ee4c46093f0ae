#pragma once
// What the program keeps for a wallet outside of it: earlier versions of the file and a
// journal of the records this machine wrote. The store calls its keeper before a change and
// after each record it wrote or removed; a keeper never refuses, delays or fails a change,
// and knows the folders it keeps them in, so the store itself knows no folders.

#include <cstdint>
#include <span>
#include <string>

#include "store/file_system.h"
#include "store/record_walk.h"
#include "store/records.h"

namespace stashfolio::store {

class WalletKeeper {
public:
    enum class Change {
        InPlace,  // the open file itself is about to be written (an addition, the settings)
        Replace,  // a new file is about to be renamed over it: the open file stays as it is
    };

    virtual ~WalletKeeper() = default;
    // Before the wallet at walletPath (as it really lies) changes. firstOfSession: nothing
    // was changed since the wallet was opened.
    virtual void beforeChange(const std::string& walletPath, File& current, Change change,
                              bool firstOfSession) = 0;
    // Records (each its fixed part and payload, as they stand in the file) are in the wallet,
    // under the header they were written with: all those one change wrote, in file order.
    // Called before the write is reported done.
    virtual void recordsWritten(const std::string& walletPath, const WalletHeader& header,
                                std::span<const std::span<const std::uint8_t>> records) = 0;
    // A record was removed from the wallet.
    virtual void recordRemoved(const std::string& walletPath, RecordKind kind, std::uint32_t id) = 0;
};

}  // namespace stashfolio::store
