#pragma once
// A change the wallet could not take is never passed over: the user is told what was not
// stored and why, in the words of the string table, and the views keep what the user entered
// so that nothing typed is lost.

#include <cstdint>
#include <vector>

#include "store/file_system.h"
#include "store/wallet_host.h"
#include "ui/message_layer.h"
#include "ui/string_lookup.h"

namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::ui {

// What was not stored; each text is filled with the cause's sentence (%s).
inline constexpr std::uint32_t kCardNotStoredText = 25100;
inline constexpr std::uint32_t kCardNotAddedText = 25101;
// The same before the wallet is closed or the program ends, as a question: go on without it?
inline constexpr std::uint32_t kCardNotStoredLeaveText = 25107;
inline constexpr std::uint32_t kCategoryNotRenamedText = 25102;
inline constexpr std::uint32_t kCardNotRenamedText = 25106;
inline constexpr std::uint32_t kCategoryNotAddedText = 25103;
inline constexpr std::uint32_t kCategoryNotChangedText = 25104;
// The rebuild's copy: its path, then the cause.
inline constexpr std::uint32_t kRebuildNotWrittenText = 25105;
inline constexpr std::uint32_t kWriteFailureTitle = 500;
// Going on without what was not stored loses it: Enter answers no.
inline constexpr MessageStyle kGoOnWithoutStyle{MessageButtons::YesNoDefaultNo, MessageIcon::Warning};

// The sentence naming why a write failed: damage behind the wallet's data, else the file
// layer's cause (one that names none reads as a refusal of the system).
std::uint32_t writeCauseText(store::FileError cause, bool refusedForDamage = false);

// The error message textId for the wallet's last failure, its cause filled in; extra
// arguments go before the cause.
store::Message writeFailure(std::uint32_t textId, const store::WalletFile& wallet, const StringLookup& strings,
                            std::vector<store::MessageArg> before = {});

// Asks whether to go on without what the question says was not stored; true for yes.
bool askToGoOnWithout(const Messages& messages, QWidget* owner, const store::Message& question);

}  // namespace stashfolio::ui
