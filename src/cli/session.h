#pragma once
// One wallet held open for the length of a command: the store's WalletFile over the files
// and clock of the context, the tool's host, the forms, the record operations and the
// password check. The wallet is closed when the session ends, on every way out of a command,
// after a warning on standard error when damage hides records behind it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/cli_host.h"
#include "cli/context.h"
#include "cli/password.h"
#include "cli/reports.h"
#include "cli/status.h"
#include "forms/card_forms.h"
#include "platform/sync_companion.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"

namespace stashfolio::cli {

class WalletSession {
public:
    WalletSession(Context& context, std::string path);
    ~WalletSession();
    WalletSession(const WalletSession&) = delete;
    WalletSession& operator=(const WalletSession&) = delete;

    // Opens an existing wallet, for reading only (shared with other readers) or for changes.
    // The password is asked only when the wallet asks for it at open, and read and checked
    // whenever it comes from standard input; a missing or empty file is refused, never turned
    // into a new wallet. A first password, when given, is tried before anything is asked.
    Status openExisting(store::OpenMode mode, std::string_view firstPassword = {});
    // Makes a new wallet at the path, which must not exist or be empty. The store's questions
    // go through host(), so answers preset there are not asked.
    Status createNew(const Secret& password);
    // Whether createNew may make a wallet at the path: checked before a password is asked.
    Status checkCanCreate() const;

    // Asks for the password when the wallet is locked.
    Status unlock() { return gate_.unlock(); }
    // The cards of a protected category are enciphered: reading or changing them needs the
    // wallet's key, so the password is asked when the wallet is locked.
    Status unlockFor(const store::CategoryRecord& category);

    const std::string& path() const { return path_; }
    // Whether opening says on standard error that the journal holds cards the wallet lacks;
    // on by default.
    void setTellsOfMissingRecords(bool tells) { tellsOfMissing_ = tells; }
    CliHost& host() { return host_; }
    store::WalletFile& wallet() { return wallet_; }
    store::WalletRecords& records() { return records_; }
    // The built-in forms and those of the wallet's custom forms file, read on first use.
    const forms::FormCatalog& forms();

private:
    Status checkIsExistingFile() const;
    // The result of open, tried again while the wallet is in use and --wait lasts.
    store::OpenResult openWaiting(const std::function<store::OpenResult()>& open);
    void warnOfHiddenRecords();
    // Why the file layer refused the file.
    Failure cannotOpen(std::string_view verb) const;
    void tellOfMissingRecords();
    void keepSettled();

    Context& context_;
    std::string path_;
    CliHost host_;
    platform::SyncCompanion companion_;
    forms::FormCatalog forms_;
    store::WalletFile wallet_;
    store::WalletRecords records_;
    PasswordGate gate_;
    bool tellsOfMissing_ = true;
    bool customFormsRead_ = false;
    // The wallet's identity when it was found to lack nothing of its journal, at open.
    std::optional<store::FileIdentity> settled_;
};

// A session on the existing wallet at path, open and ready; the failure otherwise. Commands
// that only read open it for reading: a read-only wallet can be listed, and readers share it.
Result<std::unique_ptr<WalletSession>> openWallet(Context& context, const std::string& path,
                                                  store::OpenMode mode = store::OpenMode::ReadWrite);

}  // namespace stashfolio::cli
