#include "cli/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace stashfolio::cli {
namespace {

namespace fs = std::filesystem;
using store::OpenResult;

}  // namespace

WalletSession::WalletSession(Context& context, std::string path)
    : context_(context),
      path_(std::move(path)),
      host_(context.terminal, context.out, context.err),
      wallet_(store::WalletServices{context.files, context.clock, host_, &companion_}),
      records_(wallet_, forms_),
      gate_(context, wallet_, path_) {}

WalletSession::~WalletSession() { wallet_.close(); }

// The store would take a missing or empty file for a new wallet and, given no password,
// delete it again: only `create` may get that far.
Status WalletSession::checkIsExistingFile() const {
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return fail(ExitCode::Io, "cannot open " + path_ + ": " + error.message());
    }
    if (!fs::exists(status)) return fail(ExitCode::Io, "cannot open " + path_ + ": no such file");
    if (fs::is_directory(status)) return fail(ExitCode::Io, "cannot open " + path_ + ": it is a folder");
    const auto size = fs::file_size(path_, error);
    if (!error && size == 0) return fail(ExitCode::Damaged, path_ + " is not a wallet: the file is empty");
    return {};
}

Status WalletSession::checkCanCreate() const {
    std::error_code error;
    const fs::file_status status = fs::status(path_, error);
    if (!fs::exists(status)) {
        const fs::path folder = fs::path(path_).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, error)) {
            return fail(ExitCode::Io, "cannot create " + path_ + ": the folder does not exist");
        }
        return {};
    }
    if (fs::is_directory(status)) return fail(ExitCode::Io, "cannot create " + path_ + ": it is a folder");
    const auto size = fs::file_size(path_, error);
    if (error || size != 0) return fail(ExitCode::Failure, path_ + " already exists");
    return {};
}

Failure WalletSession::cannotOpen(std::string_view verb, int error) const {
    // The file layer refuses at once, without waiting, a wallet that another program holds.
    if (error == 0 && ::access(path_.c_str(), R_OK | W_OK) != 0) error = errno;
    const bool inUse = error == 0 || error == EWOULDBLOCK || error == EAGAIN;
    const std::string reason = inUse ? "it is in use by another program" : std::strerror(error);
    return fail(ExitCode::Io, "cannot " + std::string(verb) + " " + path_ + ": " + reason);
}

Status WalletSession::openExisting() {
    if (Status checked = checkIsExistingFile(); !checked.ok()) return checked;
    errno = 0;
    const OpenResult result = wallet_.open(path_, {});
    const int openError = errno;
    switch (result) {
        case OpenResult::Opened:
            return {};
        case OpenResult::PasswordNeeded: {
            Status unlocked = gate_.unlock();
            if (!unlocked.ok()) wallet_.close();
            return unlocked;
        }
        case OpenResult::CannotOpen:
            return cannotOpen("open", openError);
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

Status WalletSession::createNew(const Secret& password) {
    if (Status checked = checkCanCreate(); !checked.ok()) return checked;
    errno = 0;
    const OpenResult result = wallet_.open(path_, password.view());
    const int openError = errno;
    switch (result) {
        case OpenResult::Created:
            return {};
        case OpenResult::EmptyPassword:
            return fail(ExitCode::Password, "a wallet needs a password");
        case OpenResult::CannotOpen:
            return cannotOpen("create", openError);
        case OpenResult::HeaderWriteFailed:
        case OpenResult::SetPasswordFailed:
        case OpenResult::HeaderInvalidAfterPassword:
            return fail(ExitCode::Io, "cannot create " + path_ + ": writing the new wallet failed");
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
    return gate_.unlock();
}

Result<std::unique_ptr<WalletSession>> openWallet(Context& context, const std::string& path) {
    auto session = std::make_unique<WalletSession>(context, path);
    if (Status opened = session->openExisting(); !opened.ok()) return opened.failure();
    return session;
}

}  // namespace stashfolio::cli
