#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/password.h"

namespace stashfolio::cli {

std::string_view PasswdCommand::details() const {
    return "Asks for the current password, then twice for the new one. With --password-stdin\n"
           "standard input holds two lines: the current password, then the new one. The cards\n"
           "of protected categories are enciphered anew with the new password. A wallet damaged\n"
           "behind its last record is refused, as the cards hidden there would keep the old one:\n"
           "rebuild it first.";
}

namespace {

// Only the cards the walk reaches are enciphered anew. Those behind damage would stay under
// the old password, where the repaired copy could no longer read them.
Status checkWhole(WalletSession& session) {
    store::WalletFile& wallet = session.wallet();
    wallet.clearFailure();
    if (wallet.canAppend()) return {};
    if (!wallet.refusedForDamage()) return readCheck(session);
    return fail(ExitCode::Damaged, session.path() + " is damaged behind its last record, so the password was not "
                                                    "changed: the cards there would keep the old one. "
                                                    "'stashfolio-cli rebuild " + session.path() +
                                                    "' writes a repaired copy; change the password of that");
}

}  // namespace

ArgSpec PasswdCommand::arguments() const { return {{}, 1, 1}; }

Status PasswdCommand::run(Context& context, const ParsedArgs& args) {
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    // The current password, unless the wallet asked for it at open already.
    if (Status unlocked = session.unlock(); !unlocked.ok()) return unlocked;
    if (Status whole = checkWhole(session); !whole.ok()) return whole;

    PasswordInput input(context);
    auto newPassword = input.readNew("New password: ", "Repeat the new password: ");
    if (!newPassword.ok()) return newPassword.failure();
    if (!session.wallet().setPassword(newPassword->view(), session.wallet().passwordText())) {
        if (auto replaced = refusedAsReplaced(session)) return std::move(*replaced);
        if (session.wallet().lastError() == store::FileError::FolderNotSynced) return writeFailed(session, "the password change");
        return fail(ExitCode::Io, "the password of " + session.path() + " could not be changed (" +
                                      causeText(session.wallet().lastError()) + "); the old one stays");
    }
    warnOfLongPassword(context, newPassword.value());
    context.out << "password changed\n";
    return {};
}

}  // namespace stashfolio::cli
