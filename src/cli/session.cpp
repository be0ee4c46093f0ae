#include "cli/session.h"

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

std::string causeText(store::FileError error) {
    using store::FileError;
    switch (error) {
        case FileError::None: break;
        case FileError::NotFound: return "no such file";
        case FileError::AlreadyExists: return "a file of that name is in the way";
        case FileError::InUse: return "it is in use by another program";
        case FileError::NotAFile: return "it is not a regular file";
        case FileError::AccessDenied: return "permission denied";
        case FileError::NoSpace: return "the disk is full";
        case FileError::Io: return "input/output error";
        case FileError::Replaced: return "another program replaced or changed it";
        case FileError::Other: break;
    }
    return "the system refused it";
}

Failure WalletSession::cannotOpen(std::string_view verb) const {
    return fail(ExitCode::Io, "cannot " + std::string(verb) + " " + path_ + ": " + causeText(wallet_.lastError()));
}

Status WalletSession::openExisting(store::OpenMode mode) {
    if (Status checked = checkIsExistingFile(); !checked.ok()) return checked;
    const OpenResult result = wallet_.open(path_, {}, nullptr, mode);
    switch (result) {
        case OpenResult::Opened:
            return {};
        case OpenResult::PasswordNeeded: {
            Status unlocked = gate_.unlock();
            if (!unlocked.ok()) wallet_.close();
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

Status WalletSession::createNew(const Secret& password) {
    if (Status checked = checkCanCreate(); !checked.ok()) return checked;
    const OpenResult result = wallet_.open(path_, password.view());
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
    return gate_.unlock();
}

Result<std::unique_ptr<WalletSession>> openWallet(Context& context, const std::string& path,
                                                  store::OpenMode mode) {
    auto session = std::make_unique<WalletSession>(context, path);
    if (Status opened = session->openExisting(mode); !opened.ok()) return opened.failure();
    return session;
}

}  // namespace stashfolio::cli
