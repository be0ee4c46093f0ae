#include "store/wallet_file.h"

#include <algorithm>
#include <cstring>

#include "store/lockout.h"
#include "store/record_walk.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

struct DefaultCategory {
    std::uint32_t nameString;
    std::uint32_t defaultForm;
    std::uint32_t icon;
};

constexpr DefaultCategory kDefaultCategories[] = {
    {558, 502, 61},
    {559, 526, 22},
    {560, 515, 5},
    {561, 500, 110},
};

}  // namespace

WalletFile::WalletFile(WalletServices services) : services_(services) { reset(); }

// The owner may be gone by now: the secrets are wiped without telling it.
WalletFile::~WalletFile() { forget(); }

void WalletFile::reset() {
    forget();
    setLocked(true);
}

void WalletFile::forget() {
    path_.clear();
    file_.reset();
    identity_.reset();
    walkedDataEnd_.reset();
    readOnly_ = false;
    changedThisSession_ = false;
    secureWipe(header_.data(), header_.kSize);
    forgetSecrets();
    locked_ = true;
}

void WalletFile::forgetSecrets() {
    secureWipe(key_.data(), key_.size());
    secureWipe(passwordText_.data(), passwordText_.size());
    keyHeld_ = false;
}

void WalletFile::setOwner(std::function<void(bool locked)> lockChanged) {
    lockChanged_ = std::move(lockChanged);
}

void WalletFile::setLocked(bool locked) {
    locked_ = locked;
    if (lockChanged_) lockChanged_(locked);
}

std::string_view WalletFile::passwordText() const {
    return {passwordText_.data(), std::strlen(passwordText_.data())};
}

OpenResult WalletFile::open(const std::string& path, std::string_view password,
                            SecuritySettings* securityOut, OpenMode mode) {
    reset();
    clearFailure();
    readOnly_ = mode == OpenMode::ReadOnly;
    file_ = readOnly_ ? services_.files.openShared(path) : services_.files.openExclusive(path);
    if (!file_) {
        const FileError error = services_.files.lastError();
        if (error == FileError::NotFound && !readOnly_) return createWallet(path, password);
        noteFailure(error);
        return OpenResult::CannotOpen;
    }
    const auto size = file_->size();
    if (!size) {
        noteFailure(file_->lastError());
        reset();
        return OpenResult::CannotOpen;
    }
    if (*size == 0) {
        // An empty file is no wallet to read. For writing it is replaced by a new wallet,
        // held meanwhile so that no other program takes it.
        if (readOnly_) {
            reset();
            return OpenResult::NotAWallet;
        }
        const std::unique_ptr<File> empty = std::move(file_);
        return createWallet(path, password);
    }
    const OpenResult result = openExisting(password, securityOut);
    if (isOpen()) {
        path_ = path;
        takeIdentity();
    }
    return result;
}

// Nothing is made for an empty password, and everything is made in a new file that takes the
// path only once complete, so a failure leaves the path as it was.
OpenResult WalletFile::createWallet(const std::string& path, std::string_view password) {
    if (password.empty()) {
        reset();
        return OpenResult::EmptyPassword;
    }
    auto made = services_.files.createReplacement(path, LinkAtTarget::Follow);
    if (!made) {
        noteFailure(services_.files.lastError());
        reset();
        return OpenResult::CannotOpen;
    }
    NewFile& fresh = *made;
    file_ = std::move(made);
    return buildNewWallet(path, password, fresh);
}

OpenResult WalletFile::buildNewWallet(const std::string& path, std::string_view password, NewFile& made) {
    if (!writeHeaderBytes(WalletHeader::forNewWallet(services_.clock.localNow()))) {
        reset();
        return OpenResult::HeaderWriteFailed;
    }
    if (!setPassword(password, {})) {
        reset();
        return OpenResult::SetPasswordFailed;
    }
    checkPassword(password, true);
    if (!validateHeader()) {
        reset();
        return OpenResult::HeaderInvalidAfterPassword;
    }
    // The ready-made categories go in before the new file takes the path, so that a wallet
    // cut off while they are added never stands there with only some of them.
    if (services_.host.askYesNo({kAskDefaultCategories, kNewWalletTitle, MessageIcon::Question, {}})) {
        const bool protect =
            services_.host.askYesNo({kAskProtectDefaults, kNewWalletTitle, MessageIcon::Question, {}});
        addDefaultCategories(protect);
    }
    if (!made.place()) {
        const FileError error = made.lastError();
        reset();
        noteFailure(error);
        return OpenResult::CannotOpen;
    }
    path_ = path;
    takeIdentity();
    return OpenResult::Created;
}

void WalletFile::addDefaultCategories(bool protect) {
    for (const auto& category : kDefaultCategories) {
        addCategory(utf8ToUtf16(services_.host.text(category.nameString)), category.defaultForm,
                    protect ? 1 : 0, category.icon);
    }
}

OpenResult WalletFile::openExisting(std::string_view password, SecuritySettings* securityOut) {
    if (!validateHeader()) {
        reset();
        // A header that cannot be read says nothing about the file: it is not called foreign.
        return lastError_ == FileError::None ? OpenResult::NotAWallet : OpenResult::CannotOpen;
    }
    const SecuritySettings security = header_.security();
    if (securityOut) *securityOut = security;
    if (security[security::kAskPasswordAtOpen] == 0) {
        if (!password.empty()) checkPassword(password, true);  // a wrong one leaves it locked
        return OpenResult::Opened;
    }
    if (isLockedOut()) {
        reset();
        return OpenResult::LockedOut;
    }
    if (password.empty()) return OpenResult::PasswordNeeded;
    if (checkPassword(password, true)) return OpenResult::Opened;
    reset();
    return OpenResult::WrongPassword;
}

bool WalletFile::isLockedOut() const {
    return lockoutInForce(header_.security(), services_.clock.localNow());
}

void WalletFile::close() {
    if (isOpen()) {
        file_.reset();
        if (services_.companion) services_.companion->walletFileReleased();
    }
    reset();
}

void WalletFile::lock() {
    forgetSecrets();
    setLocked(true);
}

std::uint64_t WalletFile::fileSize() const {
    if (!file_) return 0;
    return file_->size().value_or(0);
}

bool WalletFile::copyTo(const std::string& target) {
    clearFailure();
    if (!file_) return false;
    const auto size = file_->size();
    if (!size) return noteFailure(file_->lastError());
    if (*size == 0) return true;
    const auto reportFailure = [this](FileError error) {
        noteFailure(error);
        services_.host.show({kCopyFailedText, kErrorTitle, MessageIcon::Error, {}});
        return false;
    };
    // Replacing the wallet itself by its copy would gain nothing and risk it.
    if (services_.files.sameFile(path_, target)) return reportFailure(FileError::None);
    // A failed read leaves no partial copy, which would open as a wallet that lacks cards.
    const auto fill = [&](File& copy, FileError& cause) {
        BlockWriter out(copy);
        if (copyFileRange(*file_, 0, *size, out)) return out.flush();
        cause = file_->lastError();
        return false;
    };
    // A link at the target is replaced itself, as a file of that name would be.
    const Replacement copied = replaceFile(services_.files, target, LinkAtTarget::Replace, {fill});
    return copied.done() || reportFailure(copied.cause);
}

bool WalletFile::getSettings(SecuritySettings* security, CardViewDefaults* view,
                             CustomFormsSetting* customForms) {
    clearFailure();
    if (!validateHeader()) return false;
    if (security) *security = header_.security();
    if (view) *view = header_.cardViewDefaults();
    if (customForms) *customForms = header_.customForms();
    return true;
}

bool WalletFile::setSettings(const SecuritySettings* security, const CardViewDefaults* view,
                             const CustomFormsSetting* customForms) {
    clearFailure();
    if (!validateHeader()) return false;
    if (security) header_.setSecurity(*security);
    if (view) header_.setCardViewDefaults(*view);
    if (customForms) header_.setCustomForms(*customForms);
    keepBeforeChange(WalletKeeper::Change::InPlace);
    return saveHeader();
}

std::uint32_t WalletFile::nextRecordId() {
    if (!validateHeader()) return 0;
    const std::uint32_t id = header_.nextRecordId() + 1;
    header_.setNextRecordId(id);
    keepBeforeChange(WalletKeeper::Change::InPlace);  // an id is taken only for an addition
    return saveHeader() ? id : 0;
}

void WalletFile::clearFailure() {
    lastError_ = FileError::None;
    refusedForDamage_ = false;
}

bool WalletFile::noteFailure(FileError error) {
    lastError_ = error;
    return false;
}

// The path's identity is compared as well, so that a layer that can tell the open file's
// identity but not a path's is never taken for a replaced file.
void WalletFile::takeIdentity() {
    identity_ = file_ && services_.files.identityOf(path_) ? file_->identity() : std::nullopt;
}

// One fstat: the path was checked before the write.
void WalletFile::noteOwnWrite() {
    if (identity_) identity_ = file_->identity();
}

bool WalletFile::changedOnDisk() {
    return file_ && identity_ && services_.files.identityOf(path_) != identity_;
}

bool WalletFile::confirmUnchanged() {
    if (!changedOnDisk()) return true;
    if (replacedNotice_) replacedNotice_();
    return noteFailure(FileError::Replaced);
}

bool WalletFile::walkSucceeded(const RecordWalker& walker) {
    if (walker.failed()) {
        // A read that ended early gives no cause of its own; it failed all the same.
        const FileError cause = file_ ? file_->lastError() : FileError::None;
        return noteFailure(cause == FileError::None ? FileError::Io : cause);
    }
    if (walker.finished()) walkedDataEnd_ = DataEnd{walker.dataEnd(), walker.fileSize()};
    return true;
}

std::optional<UnreachedBytes> WalletFile::unreachedBytes() {
    const auto end = dataEnd();
    if (!end) return std::nullopt;
    return unreachedBehind(end->offset, end->fileSize);
}

// A walk that went to the end of the data, or the write that made them, told where they end
// in a file of its size; while the file keeps that size (the identity check before every
// write sees any other change) no walk is needed to know it again.
std::optional<WalletFile::DataEnd> WalletFile::dataEnd() {
    if (!file_) return std::nullopt;
    const auto size = file_->size();
    if (!size) {
        noteFailure(file_->lastError());
        return std::nullopt;
    }
    if (walkedDataEnd_ && walkedDataEnd_->fileSize == *size) return walkedDataEnd_;
    walkedDataEnd_.reset();
    RecordWalker walker(*file_);
    while (walker.next()) {
    }
    if (!walkSucceeded(walker)) return std::nullopt;
    return walkedDataEnd_;
}

bool WalletFile::validateHeader() {
    if (!file_) return false;
    WalletHeader fromDisk;
    const auto got = file_->readAt(0, fromDisk.bytes());
    if (!got) return noteFailure(file_->lastError());
    if (*got < format::kHeaderSize) {
        // A file that holds a whole header but gave less was not read: no sign of damage.
        const auto size = file_->size();
        return size && *size >= format::kHeaderSize ? noteFailure(FileError::Io) : false;
    }
    header_ = fromDisk;
    return header_.isValid();
}

bool WalletFile::saveHeader() {
    if (!file_) return false;
    header_.setDateTime(format::header::kSavedAt, services_.clock.utcNow());
    return writeHeaderBytes(header_);
}

// Every header written is synced before the operation that wrote it reports success.
bool WalletFile::writeHeaderBytes(const WalletHeader& header) {
    if (!file_) return false;
    if (readOnly_) return noteFailure(FileError::AccessDenied);
    if (!confirmUnchanged()) return false;
    const bool written = file_->writeAt(0, header.bytes()) && file_->sync();
    const FileError error = file_->lastError();
    noteOwnWrite();
    return written || noteFailure(error);
}

std::uint32_t WalletFile::addCategory(std::u16string_view name, std::uint32_t defaultForm,
                                      std::uint32_t protectedFlag, std::uint32_t icon) {
    if (!canAppend()) return 0;
    CategoryRecord record;
    record.setId(nextRecordId());
    if (record.id() == 0) return 0;
    record.setWrittenAt(services_.clock.localNow());
    record.setProtected(protectedFlag);
    record.setDefaultForm(defaultForm);
    record.setIcon(icon);
    record.setName(name);
    // The header was saved with the new id first, as for a new card: a header that cannot be
    // written stops the addition before the record is there, so what is reported is what the
    // file holds.
    if (!appendRecords({record.bytes().begin(), record.bytes().end()})) return 0;
    return record.id();
}

// Records go behind the data: at the end of the file, or over a torn last record, which
// would otherwise hide every record appended behind it.
std::optional<std::uint64_t> WalletFile::appendOffset() {
    const auto end = dataEnd();
    if (!end) return std::nullopt;
    const auto tail = classifyTail(*file_, end->offset, end->fileSize);
    if (!tail) {
        noteFailure(file_->lastError());
        return std::nullopt;
    }
    if (*tail == Tail::Damaged) {
        refusedForDamage_ = true;
        return std::nullopt;
    }
    return end->offset;
}

bool WalletFile::appendRecords(const std::vector<std::uint8_t>& bytes) {
    if (!file_) return false;
    if (readOnly_) return noteFailure(FileError::AccessDenied);
    if (!confirmUnchanged()) return false;
    const auto at = appendOffset();
    if (!at) return false;
    walkedDataEnd_.reset();
    keepBeforeChange(WalletKeeper::Change::InPlace);
    // A torn record is cut away before the new one is written, so no part of it can stay
    // behind a shorter new record.
    const auto size = file_->size();
    const bool written = size && (*size == *at || file_->truncate(*at)) && file_->writeAt(*at, bytes) &&
                         file_->sync();
    if (!written) {
        const FileError error = file_->lastError();
        file_->truncate(*at);  // best effort: take back what a cut-short write left
        noteOwnWrite();
        return noteFailure(error);
    }
    noteOwnWrite();
    // Whole records behind the data, over a torn one at most: the data now reach the end.
    walkedDataEnd_ = DataEnd{*at + bytes.size(), *at + bytes.size()};
    journalRecords(header_, bytes);
    return true;
}

std::optional<std::vector<CategoryRecord>> WalletFile::readCategories() {
    if (!file_) return std::nullopt;
    std::vector<CategoryRecord> categories;
    RecordWalker walker(*file_);
    while (const auto record = walker.next()) {
        if (record->kind == RecordKind::Category) categories.push_back(record->category());
    }
    if (!walkSucceeded(walker)) return std::nullopt;
    return categories;
}

std::vector<CategoryRecord> WalletFile::listCategories() {
    return readCategories().value_or(std::vector<CategoryRecord>{});
}

}  // namespace stashfolio::store
