#pragma once
// The wallet options command: the options sheet over copies of the open wallet's three
// settings blocks, with the automatic lock held off while it is open. The copies go back into
// the wallet's header whichever button closed the sheet, since some choices are stored as
// they are made; the shell's copy of the security settings and the custom forms then follow
// what the wallet holds.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "store/settings_blocks.h"

namespace stashfolio::options {
struct OptionsSheetServices;
}
namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class InactivityLock;

struct WalletOptionsRun {
    QWidget& owner;
    store::WalletFile& wallet;
    const ui::Messages& messages;
    InactivityLock& lock;
    // The shell's copy that the inactivity lock and the password prompt read.
    store::SecuritySettings& shellSecurity;
    const options::OptionsSheetServices& sheet;
    // Asks for the password of the locked wallet; true when it was given.
    std::function<bool()> confirmPassword;
    // Drops the custom forms held and reads those the wallet names (with its own message).
    std::function<void()> reloadCustomForms;
};

// The messages of the command: the blocks could not be read, or not written back.
inline constexpr std::uint32_t kSettingsUnreadable = 51112;
inline constexpr std::uint32_t kSettingsNotWritten = 25099;

// Carries out the command; nothing when no wallet is open or the password is not given.
void editWalletOptions(const WalletOptionsRun& run);

}  // namespace stashfolio::app
