#include "cli/password.h"

#include <algorithm>
#include <array>

#include "cli/input_lines.h"
#include "cli/reports.h"
#include "cli/texts.h"
#include "store/lockout.h"
#include "store/settings_blocks.h"
#include "store/wallet_key.h"

namespace stashfolio::cli {
namespace {

namespace sec = store::security;

// The end of a lock-out still in force at `now`, by the program's rule: to the second, so that a
// lock-out of N minutes lasts N minutes.
std::optional<store::DateTime> runningLockoutEnd(const store::SecuritySettings& security,
                                                 const store::DateTime& now) {
    if (!store::lockoutInForce(security, now)) return std::nullopt;
    return store::addMinutes(store::lockoutStart(security), security[sec::kLockoutMinutes]);
}

Failure passwordFailure(std::string message) { return fail(ExitCode::Password, std::move(message)); }

// A header that could not be read is neither damage nor a wrong password.
Failure readFailure(const store::WalletFile& wallet, const std::string& walletName) {
    return fail(ExitCode::Io, "cannot read " + walletName + ": " + causeText(wallet.lastError()));
}

}  // namespace

Result<Secret> PasswordInput::read(std::string_view prompt) {
    if (context_.passwordFromStdin) return readLineFromStdin();
    if (!context_.terminal.available()) {
        return passwordFailure(
            "a password is needed and there is no terminal to ask for it (use --password-stdin)");
    }
    auto secret = context_.terminal.readSecret(prompt);
    if (!secret) return passwordFailure("no password given");
    if (secret->empty()) return passwordFailure("no password given");
    // A Secret cannot be copied, so it has to be moved out of the optional.
    return std::move(*secret);
}

Result<Secret> PasswordInput::readLineFromStdin() {
    Secret line;
    // The one newline that ends the line is not part of it.
    const LineRead read = readInputLine(context_.in, [&line](char c) { line.append(c); });
    if (read == LineRead::Failed) return standardInputFailure();
    if (read == LineRead::Ended) return passwordFailure("no password on standard input");
    if (line.empty()) return passwordFailure("the password on standard input is empty");
    return line;
}

Result<Secret> PasswordInput::readNew(std::string_view prompt, std::string_view againPrompt) {
    auto first = read(prompt);
    if (!first.ok()) return first;
    // Checked before the second prompt, so nobody has to repeat a password that will be refused.
    if (first->size() > store::kMaxPasswordBytes) {
        return passwordFailure("the password is longer than " +
                               std::to_string(store::kMaxPasswordBytes) + " bytes");
    }
    if (context_.passwordFromStdin) return first;
    auto again = read(againPrompt);
    if (!again.ok()) return again;
    if (!(again.value() == first.value())) return passwordFailure("the passwords do not match");
    return first;
}

void PasswordInput::tell(std::string_view line) {
    if (context_.terminal.available()) {
        context_.terminal.tell(line);
    } else {
        context_.err << kProgramName << ": " << line << '\n';
    }
}

void warnOfLongPassword(Context& context, const Secret& password) {
    const std::size_t characters = displayWidth(password.view());
    if (characters <= store::kNewPasswordCharacters) return;
    context.err << kProgramName << ": warning: the password has " << characters
                << " characters; it cannot be typed into a program that takes at most "
                << store::kNewPasswordCharacters << ", as the desktop program's new-password box does\n";
}

Status PasswordGate::unlock() {
    if (!wallet_.isLocked()) return {};
    store::SecuritySettings security{};
    if (!wallet_.getSettings(&security, nullptr, nullptr)) {
        // A failed call without a file error means the header was read but made no sense, which is
        // damage; with one, it is a read failure.
        if (wallet_.lastError() != store::FileError::None) return readFailure(wallet_, walletName_);
        return fail(ExitCode::Damaged, walletName_ + " is damaged: its header cannot be read");
    }
    // Comes before the first read, so a running lockout neither prompts nor takes a line from
    // standard input.
    if (const auto end = runningLockoutEnd(security, context_.clock.localNow())) {
        return passwordFailure(walletName_ + " is locked out after too many wrong passwords, until " +
                               formatDateTime(*end));
    }
    const bool lockoutOn = security[sec::kLockoutOn] != 0;
    const std::uint32_t attemptsAllowed = security[sec::kAttemptsAllowed];
    for (;;) {
        auto password = input_.read("Password for " + walletName_ + ": ");
        if (!password.ok()) return password.failure();
        // Clears older errors, so that an error seen after the check belongs to this attempt. Such
        // an error ends the run without counting as a wrong password.
        wallet_.clearFailure();
        if (wallet_.checkPassword(password->view(), true)) return {};
        if (wallet_.lastError() != store::FileError::None) return readFailure(wallet_, walletName_);
        ++wrongPasswords_;
        // The lockout is tested first, so it also starts when the password came from standard
        // input. With 3 attempts allowed, the third wrong one locks the wallet, or merely ends the
        // run if lockouts are off; from standard input, the first wrong one already ends it.
        if (lockoutOn && wrongPasswords_ >= attemptsAllowed) return refuseWithLockout(security);
        if (!input_.canAskAgain() || wrongPasswords_ >= std::max<std::uint32_t>(attemptsAllowed, 1)) {
            return passwordFailure("wrong password");
        }
        input_.tell("Wrong password, try again.");
    }
}

Status PasswordGate::refuseWithLockout(const store::SecuritySettings& security) {
    // Only the lockout words change; the rest is taken fresh from the header.
    store::SecuritySettings current = security;
    wallet_.getSettings(&current, nullptr, nullptr);
    store::startLockout(current, context_.clock.localNow());
    std::string message = "wrong password; " + walletName_ + " is now locked out for " +
                          std::to_string(security[sec::kLockoutMinutes]) + " minutes";
    // A wallet held for reading is taken for writing to record the lockout.
    if (wallet_.isReadOnly()) {
        const std::string path = wallet_.path();
        wallet_.close();
        wallet_.open(path, {});
    }
    if (!wallet_.setSettings(&current, nullptr, nullptr)) message += " (the lockout could not be written)";
    return passwordFailure(std::move(message));
}

}  // namespace stashfolio::cli
