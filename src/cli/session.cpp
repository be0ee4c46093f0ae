#include "cli/session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "cli/args.h"

#include "cli/texts.h"
#include "cli/wallet_forms.h"

#include "platform/file_keeper.h"
#include "platform/journal_recovery.h"
#include "cli/texts.h"
#include "cli/wallet_forms.h"

namespace stashfolio::cli {
namespace {

namespace fs = std::filesystem;
using store::OpenResult;

// How often a wallet in use is tried again while --wait lasts.
constexpr auto kWaitPoll = std::chrono::milliseconds(100);

store::WalletKeeper* keeperOf(Context& context) { return context.keeper; }

}  // namespace

WalletSession::WalletSession(Context& context, std::string path)
    : context_(context),
      path_(std::move(path)),
      host_(context.terminal, context.out, context.err),
      wallet_(store::WalletServices{context.files, context.clock, host_, &companion_, keeperOf(context)}),
      records_(wallet_, forms_),
      gate_(context, wallet_, path_) {}

const forms::FormCatalog& WalletSession::forms() {
    if (!customFormsRead_) {
        customFormsRead_ = true;
        addWalletForms(context_, wallet_, forms_);
    }
    return forms_;
}

WalletSession::~WalletSession() {
    warnOfHiddenRecords();
    keepSettled();
    wallet_.close();
}

// Said however the command ends, and without changing its exit code: a listing or a lookup
// that stopped at damage must not pass for the whole wallet.
void WalletSession::warnOfHiddenRecords() {
    const auto unreached = wallet_.unreachedBytes();
    if (!unreached) return;
    context_.err << kProgramName << ": warning: " << printable(path_) << ": " << unreached->count
                 << " bytes after offset " << unreached->offset
                 << " could not be read; cards there are hidden; run rebuild\n";
}

// The store would take a missing or empty file for a new wallet and, given no password,
// delete it again: only `create` may get that far.
Status WalletSession::checkIsExistingFile() const {
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    // A missing file can set the error as well; it is let through here to get the plainer message
    // below.
    if (error && error != std::errc::no_such_file_or_directory) {
        return fail(ExitCode::Io, "cannot open " + path_ + ": " + error.message());
    }
    if (!fs::exists(status)) return fail(ExitCode::Io, "cannot open " + path_ + ": no such file");
    if (fs::is_directory(status)) return fail(ExitCode::Io, "cannot open " + path_ + ": it is a folder");
    const auto size = fs::file_size(path_, error);
    // When the size cannot be determined, the decision is left to the store's open.
    if (!error && size == 0) return fail(ExitCode::Damaged, path_ + " is not a wallet: the file is empty");
    return {};
}

Status WalletSession::checkCanCreate() const {
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (!fs::exists(status)) {
        const fs::path folder = fs::path(path_).parent_path();
        // A bare file name such as "my.stw" has an empty parent path and means the current folder;
        // without the first test it would be refused.
        if (!folder.empty() && !fs::is_directory(folder, error)) {
            return fail(ExitCode::Io, "cannot create " + path_ + ": the folder does not exist");
        }
        return {};
    }
    if (fs::is_directory(status)) return fail(ExitCode::Io, "cannot create " + path_ + ": it is a folder");
    const auto size = fs::file_size(path_, error);
    // An existing file passes only when its size is known and zero, so nothing with content is
    // overwritten.
    if (error || size != 0) return fail(ExitCode::Failure, path_ + " already exists");
    return {};
}

Failure WalletSession::cannotOpen(std::string_view verb) const {
    std::string message = "cannot " + std::string(verb) + " " + path_ + ": " + causeText(wallet_.lastError(), path_);
    if (wallet_.lastError() == store::FileError::InUse) {
        message += context_.waitSeconds == 0 ? ", or let this one wait with " + std::string(kWaitOption) + " SECONDS"
                                             : " (waited " + std::to_string(context_.waitSeconds) +
                                                   (context_.waitSeconds == 1 ? " second)" : " seconds)");
    }
    return fail(ExitCode::Io, std::move(message));
}

store::OpenResult WalletSession::openWaiting(const std::function<store::OpenResult()>& open) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(context_.waitSeconds);
    for (;;) {
        const OpenResult result = open();
        if (result != OpenResult::CannotOpen || wallet_.lastError() != store::FileError::InUse) return result;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return result;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kWaitPoll, deadline - now));
    }
}

Status WalletSession::openExisting(store::OpenMode mode, std::string_view firstPassword) {
    if (Status checked = checkIsExistingFile(); !checked.ok()) return checked;
    OpenResult result = openWaiting([&] { return wallet_.open(path_, firstPassword, nullptr, mode); });
    if (result == OpenResult::WrongPassword && !firstPassword.empty()) {
        result = openWaiting([&] { return wallet_.open(path_, {}, nullptr, mode); });
    }
    switch (result) {
        case OpenResult::Opened:
            // A password given on standard input is checked before anything is done, also
            // where the command would not need it, so that a script learns of a wrong one;
            // a first password the wallet took was checked already.
            if (!context_.passwordFromStdin || wallet_.holdsKey()) {
                tellOfMissingRecords();
                return {};
            }
            [[fallthrough]];
        case OpenResult::PasswordNeeded: {
            Status unlocked = gate_.unlock();
            if (!unlocked.ok()) wallet_.close();
            if (unlocked.ok()) tellOfMissingRecords();
            return unlocked;
        }
        case OpenResult::CannotOpen:
            return cannotOpen("open");
        case OpenResult::NotAWallet:
            return fail(ExitCode::Damaged, path_ + " is not a wallet");
        case OpenResult::LockedOut:
            return fail(ExitCode::Password, path_ + " is locked out after too many wrong passwords");
        case OpenResult::WrongPassword:
            return fail(ExitCode::Password, "wrong password");
        default:
            // The other results belong to making a new wallet, which an existing file is not.
            wallet_.close();
            return fail(ExitCode::Failure, "cannot open " + path_);
    }
}

// Cards this computer wrote that a sync tool overwrote are told of, not put back: `recover`
// does that. The exit code stays the command's own.
void WalletSession::tellOfMissingRecords() {
    if (!tellsOfMissing_ || !context_.keeper) return;
    const auto& journal = context_.keeper->journalOf(context_.files.resolvedPath(path_));
    const auto identity = wallet_.file() ? wallet_.file()->identity() : std::nullopt;
    if (identity && journal.settledFor(*identity)) {
        settled_ = identity;
        return;
    }
    const auto missing = platform::findMissing(wallet_, journal.read());
    if (!missing) return;
    if (missing->empty()) {
        settled_ = identity;
        if (identity) journal.markSettled(*identity);
        return;
    }
    if (missing->cards.empty()) return;
    const std::size_t count = missing->cards.size();
    context_.err << kProgramName << ": " << count << (count == 1 ? " card" : " cards")
                 << " written on this computer " << (count == 1 ? "is" : "are") << " missing from " << printable(path_)
                 << "; a sync tool probably overwrote " << (count == 1 ? "it" : "them") << " (`" << kProgramName
                 << " recover WALLET` puts " << (count == 1 ? "it" : "them") << " back)\n";
}

// What this program writes is journalled as it is written, so a wallet that lacked nothing of
// its journal before still lacks nothing after: the next command need not look again.
void WalletSession::keepSettled() {
    if (!settled_ || !context_.keeper || !wallet_.file()) return;
    const auto identity = wallet_.file()->identity();
    if (identity && identity != settled_) context_.keeper->journalOf(context_.files.resolvedPath(path_)).markSettled(*identity);
}

Status WalletSession::createNew(const Secret& password) {
    if (Status checked = checkCanCreate(); !checked.ok()) return checked;
    const OpenResult result = openWaiting([&] { return wallet_.open(path_, password.view()); });
    switch (result) {
        case OpenResult::Created:
            return {};
        case OpenResult::EmptyPassword:
            return fail(ExitCode::Password, "a wallet needs a password");
        case OpenResult::CannotOpen:
            return cannotOpen("create");
        case OpenResult::HeaderWriteFailed:
        case OpenResult::SetPasswordFailed:
        case OpenResult::HeaderInvalidAfterPassword:
            return fail(ExitCode::Io, "cannot create " + path_ + ": writing the new wallet failed: " +
                                          causeText(wallet_.lastError()));
        case OpenResult::Opened:
        case OpenResult::PasswordNeeded:
        case OpenResult::NotAWallet:
        default:
            // The file was filled by someone else between the check and the open.
            wallet_.close();
            return fail(ExitCode::Failure, path_ + " already exists");
    }
}

Status WalletSession::unlockFor(const store::CategoryRecord& category) {
    if (!category.isProtected()) return {};
    // Returns at once when the wallet is unlocked already, so a password given at opening is not
    // asked for again.
    return gate_.unlock();
}

Result<std::unique_ptr<WalletSession>> openWallet(Context& context, const std::string& path,
                                                  store::OpenMode mode) {
    // Kept on the heap because the members refer to one another; handing on the pointer leaves
    // their addresses as they are.
    auto session = std::make_unique<WalletSession>(context, path);
    // On failure the session is destroyed on return, which closes the wallet, so a caller never
    // gets one that is only half open.
    if (Status opened = session->openExisting(mode); !opened.ok()) return opened.failure();
    return session;
}

}  // namespace stashfolio::cli
