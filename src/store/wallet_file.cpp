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
    appendOffset_.reset();
    secureWipe(header_.data(), header_.kSize);
    secureWipe(key_.data(), key_.size());
    secureWipe(passwordText_.data(), passwordText_.size());
    locked_ = true;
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
                            SecuritySettings* securityOut) {
    reset();
    file_ = services_.files.openExclusive(path);
    if (!file_) return OpenResult::CannotOpen;
    const auto size = file_->size();
    if (!size) {
        reset();
        return OpenResult::CannotOpen;
    }
    if (*size == 0) return createWallet(path, password);
    const OpenResult result = openExisting(password, securityOut);
    if (isOpen()) path_ = path;
    return result;
}

OpenResult WalletFile::createWallet(const std::string& path, std::string_view password) {
    if (!writeHeaderBytes(WalletHeader::forNewWallet(services_.clock.localNow()))) {
        discardNewFile(path);
        return OpenResult::HeaderWriteFailed;
    }
    if (password.empty()) {
        discardNewFile(path);
        return OpenResult::EmptyPassword;
    }
    if (!setPassword(password, {})) {
        discardNewFile(path);
        return OpenResult::SetPasswordFailed;
    }
    checkPassword(password, true);
    if (!validateHeader()) {
        discardNewFile(path);
        return OpenResult::HeaderInvalidAfterPassword;
    }
    path_ = path;
    if (services_.host.askYesNo({kAskDefaultCategories, kNewWalletTitle, MessageIcon::Question, {}})) {
        const bool protect =
            services_.host.askYesNo({kAskProtectDefaults, kNewWalletTitle, MessageIcon::Question, {}});
        addDefaultCategories(protect);
    }
    return OpenResult::Created;
}

void WalletFile::addDefaultCategories(bool protect) {
    for (const auto& category : kDefaultCategories) {
        addCategory(utf8ToUtf16(services_.host.text(category.nameString)), category.defaultForm,
                    protect ? 1 : 0, category.icon);
    }
}

void WalletFile::discardNewFile(const std::string& path) {
    reset();
    services_.files.remove(path);
}

OpenResult WalletFile::openExisting(std::string_view password, SecuritySettings* securityOut) {
    if (!validateHeader()) {
        reset();
        return OpenResult::NotAWallet;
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

void WalletFile::lock() { setLocked(true); }

std::uint64_t WalletFile::fileSize() const {
    if (!file_) return 0;
    return file_->size().value_or(0);
}

bool WalletFile::copyTo(const std::string& target) {
    if (!file_) return false;
    const auto size = file_->size();
    if (!size) return false;
    if (*size == 0) return true;
    const auto reportFailure = [this] {
        services_.host.show({kCopyFailedText, kErrorTitle, MessageIcon::Error, {}});
        return false;
    };
    // Creating the copy anew over the wallet itself would empty the wallet.
    if (services_.files.sameFile(path_, target)) return reportFailure();
    auto copy = services_.files.createAnew(target);
    if (!copy) return reportFailure();

    BlockWriter out(*copy);
    // A failed read or write leaves no partial copy behind, which would open as a wallet
    // that lacks cards.
    if (!copyFileRange(*file_, 0, *size, out) || !out.flush() || !copy->sync()) {
        copy.reset();
        services_.files.remove(target);
        return reportFailure();
    }
    return true;
}

bool WalletFile::getSettings(SecuritySettings* security, CardViewDefaults* view,
                             CustomFormsSetting* customForms) {
    if (!validateHeader()) return false;
    if (security) *security = header_.security();
    if (view) *view = header_.cardViewDefaults();
    if (customForms) *customForms = header_.customForms();
    return true;
}

bool WalletFile::setSettings(const SecuritySettings* security, const CardViewDefaults* view,
                             const CustomFormsSetting* customForms) {
    if (!validateHeader()) return false;
    if (security) header_.setSecurity(*security);
    if (view) header_.setCardViewDefaults(*view);
    if (customForms) header_.setCustomForms(*customForms);
    return saveHeader();
}

std::uint32_t WalletFile::nextRecordId() {
    if (!validateHeader()) return 0;
    const std::uint32_t id = header_.nextRecordId() + 1;
    header_.setNextRecordId(id);
    return saveHeader() ? id : 0;
}

bool WalletFile::validateHeader() {
    if (!file_) return false;
    WalletHeader fromDisk;
    const auto got = file_->readAt(0, fromDisk.bytes());
    if (!got || *got < format::kHeaderSize) return false;
    header_ = fromDisk;
    return header_.isValid();
}

bool WalletFile::saveHeader() {
    if (!file_) return false;
    header_.setDateTime(format::header::kSavedAt, services_.clock.utcNow());
    return writeHeaderBytes(header_);
}

bool WalletFile::writeHeaderBytes(const WalletHeader& header) {
    return file_ && file_->writeAt(0, header.bytes());
}

std::uint32_t WalletFile::addCategory(std::u16string_view name, std::uint32_t defaultForm,
                                      std::uint32_t protectedFlag, std::uint32_t icon) {
    CategoryRecord record;
    record.setId(nextRecordId());
    if (record.id() == 0) return 0;
    record.setWrittenAt(services_.clock.localNow());
    record.setProtected(protectedFlag);
    record.setDefaultForm(defaultForm);
    record.setIcon(icon);
    record.setName(name);
    if (!appendRecords({record.bytes().begin(), record.bytes().end()})) return 0;
    validateAndSaveHeader();  // the record is in the file either way
    return record.id();
}

// Records go behind the end of the file, except over a trailing fragment shorter than a
// record: an interrupted append leaves one, and records behind it could never be reached.
std::optional<std::uint64_t> WalletFile::appendOffset() {
    if (!file_) return std::nullopt;
    const auto size = file_->size();
    if (!size) return std::nullopt;
    // The offset is kept while the file still ends where it did.
    if (appendOffset_ && *size == appendOffset_->fileSize) return appendOffset_->offset;
    RecordWalker walker(*file_);
    while (walker.next()) {
    }
    if (walker.failed()) return std::nullopt;
    const std::uint64_t tail = walker.fileSize() - walker.dataEnd();
    const std::uint64_t offset = tail < format::kRecordSize ? walker.dataEnd() : walker.fileSize();
    appendOffset_ = AppendPoint{offset, walker.fileSize()};
    return offset;
}

bool WalletFile::appendRecords(const std::vector<std::uint8_t>& bytes) {
    const auto at = appendOffset();
    if (!at) return false;
    // A record is never shorter than the fragment it may cover, so nothing is left behind it.
    if (!file_->writeAt(*at, bytes)) {
        file_->truncate(*at);  // best effort: take back what a cut-short write left
        appendOffset_.reset();
        return false;
    }
    appendOffset_ = AppendPoint{*at + bytes.size(), *at + bytes.size()};
    return true;
}

std::vector<CategoryRecord> WalletFile::listCategories() {
    std::vector<CategoryRecord> categories;
    if (!file_) return categories;
    RecordWalker walker(*file_);
    while (const auto record = walker.next()) {
        if (record->kind == RecordKind::Category) categories.push_back(record->category());
    }
    return categories;
}

}  // namespace stashfolio::store
