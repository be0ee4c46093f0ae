#pragma once
// Passwords: where they are read from, and the check against a wallet with its count of
// wrong passwords and its lockout. A password is read from the terminal without echo, or one
// line at a time from standard input with --password-stdin; never from the command line or
// the environment, where other users or the shell history could see it.

#include <string>
#include <string_view>

#include "cli/context.h"
#include "cli/secret.h"
#include "cli/status.h"
#include "store/wallet_file.h"

namespace stashfolio::cli {

class PasswordInput {
public:
    explicit PasswordInput(Context& context) : context_(context) {}

    // One password as entered; a failure when none can be read or it is empty.
    Result<Secret> read(std::string_view prompt);
    // A password for a wallet to take: asked twice on the terminal, where a typing error
    // cannot be seen, and once from standard input. At most 63 bytes, the most a wallet uses.
    Result<Secret> readNew(std::string_view prompt, std::string_view againPrompt);
    // Whether a wrong password may be entered again: on the terminal, not from a script.
    bool canAskAgain() const { return !context_.passwordFromStdin; }
    void tell(std::string_view line);

private:
    Result<Secret> readLineFromStdin();

    Context& context_;
};

// After a password longer than the desktop program's new-password box takes has been set: a
// warning on standard error, which changes no exit code.
void warnOfLongPassword(Context& context, const Secret& password);

// The password check of a command: what the program's password prompt does, for one run of
// the tool. A running lockout refuses at once; wrong passwords are counted over the run, and
// when the wallet's lockout is on and the count reaches the attempts it allows, the lockout
// starts and is written into the wallet.
class PasswordGate {
public:
    PasswordGate(Context& context, store::WalletFile& wallet, std::string walletName)
        : context_(context), wallet_(wallet), input_(context), walletName_(std::move(walletName)) {}

    // Unlocks the wallet with its password; nothing is asked when it is unlocked already.
    Status unlock();

private:
    Status refuseWithLockout(const store::SecuritySettings& security);

    Context& context_;
    store::WalletFile& wallet_;
    PasswordInput input_;
    std::string walletName_;
    std::uint32_t wrongPasswords_ = 0;
};

}  // namespace stashfolio::cli
