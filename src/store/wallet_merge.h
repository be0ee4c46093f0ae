#pragma once
// Merging one wallet into another: every category and card of the other wallet that the
// wallet lacks is brought in. Categories are matched by name, cards by their id within
// categories of the same name (a card of another name or form under the same id is another
// card, which each wallet made on its own); a category protected in either is protected
// afterwards. Of a card both hold in differing forms, the one written later
// keeps its place and id and the other is added beside it, named as the other copy. Nothing
// of either wallet is dropped; since the format records no deletions, a card deleted in one
// wallet comes back from the other.
//
// The wallet is changed by one rewrite, so a failure leaves it as it was. The other wallet is
// only read.

#include <cstdint>
#include <string>
#include <vector>

#include "store/wallet_file.h"

namespace stashfolio::store {

// Names are UTF-8.
struct MergedCard {
    std::string category;
    std::string name;
    std::uint32_t id = 0;  // in the merged wallet
};

struct KeptTwiceCard {
    std::string category;
    std::string name;            // of the card that kept its place
    std::uint32_t id = 0;
    std::string copyName;        // of the card added beside it
    std::uint32_t copyId = 0;
    bool otherWasLater = false;  // the other wallet's card took the place
};

struct MergeSummary {
    std::vector<std::string> addedCategories;
    // Categories that the other wallet protects and the wallet did not: protection wins, so
    // they are protected now, their cards enciphered.
    std::vector<std::string> protectedCategories;
    std::vector<MergedCard> addedCards;
    std::vector<KeptTwiceCard> keptTwice;
    bool changesWallet() const {
        return !addedCategories.empty() || !protectedCategories.empty() || !addedCards.empty() || !keptTwice.empty();
    }
};

enum class MergeResult {
    Merged,         // written (a dry run: worked out); the summary says what, and may be empty
    SameFile,       // the other wallet is the wallet itself, under this or another name
    OtherDamaged,   // the other wallet holds damage that may hide records: nothing is merged
    WalletDamaged,  // the wallet holds damage behind its data, which the rebuild must see first
    OtherLocked,    // the other wallet holds enciphered cards and its password was not given
    WalletLocked,   // the wallet's password was not given, so nothing can be enciphered
    ReadFailed,     // reading a wallet failed (its lastError() says why)
    WriteFailed,    // the wallet could not be written (its lastError() says why); it is as it was
};

struct MergeOutcome {
    MergeResult result = MergeResult::Merged;
    MergeSummary summary;
};

enum class MergeMode { Write, DryRun };

class WalletMerge {
public:
    // "%s (other copy, %s)": the name and the date-time the other copy was written.
    static constexpr std::uint32_t kOtherCopyName = 25240;

    // Whether otherPath names the open wallet itself, also through a link; to be asked before
    // the other wallet is opened, which the wallet's own hold would refuse.
    static bool isWalletItself(WalletFile& wallet, const std::string& otherPath);

    // Both wallets are open; the wallet for writing. The other wallet's password is given
    // when it holds enciphered cards, the wallet's always.
    static MergeOutcome merge(WalletFile& wallet, WalletFile& other, MergeMode mode);
};

}  // namespace stashfolio::store
