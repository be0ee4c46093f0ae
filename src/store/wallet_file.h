#pragma once
// WalletFile: the one object through which the program holds a wallet. It owns the open file,
// the held copy of its header, the wallet key, the accepted password text and the lock state,
// and tells its owner whenever the lock state changes.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/datetime.h"
#include "store/file_system.h"
#include "store/records.h"
#include "store/settings_blocks.h"
#include "store/wallet_host.h"
#include "store/wallet_keeper.h"
#include "store/wallet_key.h"
#include "store/file_replacement.h"
#include "store/record_walk.h"

namespace stashfolio::store {

// Sees each walked record with its bytes (the fixed part and its payload), may change those
// bytes, and says whether the record goes into the new file.
using RecordEditor = std::function<bool(const WalkedRecord& record, std::vector<std::uint8_t>& bytes)>;

enum class OpenResult : std::uint32_t {
    Opened = 0,                    // existing wallet; unlocked when the password was right
    Created = 1,                   // new wallet, unlocked
    EmptyPassword = 2,             // new wallet refused; the new file is deleted
    CannotOpen = 3,                // in use, no access, bad path
    HeaderWriteFailed = 4,         // new wallet; file deleted
    SetPasswordFailed = 5,         // new wallet; file deleted
    HeaderInvalidAfterPassword = 6,// new wallet; file deleted
    NotAWallet = 7,                // the file is left unchanged
    PasswordNeeded = 8,            // open and locked; the caller asks for the password
    WrongPassword = 9,             // the wallet asks for its password at open
    LockedOut = 10,                // too many wrong passwords, for a while
};

// How a wallet is held while it is open. A wallet opened for reading can be listed and read,
// also when the file or its folder is read-only, alongside other readers; every change is
// refused. A writer holds the wallet alone.
enum class OpenMode { ReadWrite, ReadOnly };

struct WalletServices {
    FileSystem& files;
    const Clock& clock;
    WalletHost& host;
    CompanionNotifier* companion = nullptr;
    // Keeps earlier versions and the journal of written records; none keeps nothing.
    WalletKeeper* keeper = nullptr;
};

class WalletFile {
public:
    // Strings the store shows or asks.
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kCopyFailedText = 507;
    static constexpr std::uint32_t kAskDefaultCategories = 555;
    static constexpr std::uint32_t kNewWalletTitle = 556;
    static constexpr std::uint32_t kAskProtectDefaults = 557;

    explicit WalletFile(WalletServices services);
    ~WalletFile();
    WalletFile(const WalletFile&) = delete;
    WalletFile& operator=(const WalletFile&) = delete;

    // Drops the file without telling anyone, wipes header, key and password text, and reports
    // the wallet as locked.
    void reset();
    // The owner is told of every change of the lock state (true = locked).
    void setOwner(std::function<void(bool locked)> lockChanged);
    // The owner is told whenever a write is refused because the file was replaced or changed
    // by another program (FileError::Replaced), whichever operation made it.
    void setReplacedNotice(std::function<void()> notice) { replacedNotice_ = std::move(notice); }

    bool isOpen() const { return file_ != nullptr; }
    bool isLocked() const { return locked_; }
    const std::string& path() const { return path_; }

    // Only a regular file (links followed) is opened; anything else is CannotOpen and left
    // alone. A path with no file, or an empty file, becomes a new wallet when opened for
    // writing: it is made beside the path and put in its place once it is on disk, so a
    // failure leaves the path as it was. CannotOpen also when the header cannot be read.
    OpenResult open(const std::string& path, std::string_view password,
                    SecuritySettings* securityOut = nullptr, OpenMode mode = OpenMode::ReadWrite);
    void close();
    // Locks the wallet and wipes its key and password text: a protected card needs the
    // password again before anything reads or writes it.
    void lock();
    std::uint64_t fileSize() const;
    // Writes the copy beside the target and puts it in place once it is on disk: a failure
    // leaves no target (and an existing one as it was). The copy is a new file of mode 0600.
    bool copyTo(const std::string& target);
    bool isReadOnly() const { return readOnly_; }
    // Whether the path names another file now than the one held, or another program changed
    // the held file, since it was opened or this program last wrote it. Every write checks
    // this first and is refused with FileError::Replaced when it holds. False when the file
    // layer cannot tell.
    bool changedOnDisk();

    // Why the last operation that failed did so: the file layer's cause (None when it was no
    // fault of the file, as for a record that does not exist), and whether damage behind the
    // wallet's data refused an addition (the rebuild recovers what lies there).
    FileError lastError() const { return lastError_; }
    bool refusedForDamage() const { return refusedForDamage_; }
    void clearFailure();
    // Records a failure of the file layer; always false, for returning.
    bool noteFailure(FileError error);

    bool getSettings(SecuritySettings* security, CardViewDefaults* view,
                     CustomFormsSetting* customForms);
    bool setSettings(const SecuritySettings* security, const CardViewDefaults* view,
                     const CustomFormsSetting* customForms);
    // The next record id (the header is saved with it), 0 when the header does not validate.
    std::uint32_t nextRecordId();

    // Password.
    bool checkPassword(std::string_view password, bool store);
    bool setPassword(std::string_view newPassword, std::string_view oldPassword);
    // Enciphers (target 1) or deciphers (target 0) the cards of one category, or of every
    // category when categoryId is 0, whose flag differs from the target.
    bool setCardsEncryption(std::uint32_t categoryId, std::uint32_t target);
    // The password text last accepted by a stored check; empty when none, and after locking.
    std::string_view passwordText() const;
    // Whether the wallet key is known: a password has verified, or was set, since the wallet
    // was opened or last locked. Without it nothing may be enciphered or deciphered: the bytes
    // would be lost.
    bool holdsKey() const { return keyHeld_; }

    // For the record operations of the store.
    File* file() { return file_.get(); }
    const WalletHeader& header() const { return header_; }
    const WalletKey& key() const { return key_; }
    const WalletServices& services() const { return services_; }
    // Reads the header from disk into the held copy and checks it.
    bool validateHeader();
    // Writes the held copy back, stamped with the current UTC time.
    bool saveHeader();
    bool validateAndSaveHeader() { return validateHeader() && saveHeader(); }
    // Appends whole records behind the data and syncs them; false (and nothing added) on
    // failure. A torn last record (what an interrupted append leaves) is replaced; any other
    // bytes behind the data refuse the append, since records added behind them could never
    // be reached.
    bool appendRecords(const std::vector<std::uint8_t>& bytes);
    // Whether records can be appended now; checked before an addition takes its id, so that
    // a refused addition leaves even the header as it was.
    bool canAppend() { return appendOffset().has_value(); }
    // Appends a category record; its id, 0 on failure.
    std::uint32_t addCategory(std::u16string_view name, std::uint32_t defaultForm,
                              std::uint32_t protectedFlag, std::uint32_t icon);
    // Every category in file order; none when the walk failed (the cause is noted).
    std::optional<std::vector<CategoryRecord>> readCategories();
    // As readCategories, empty on failure.
    std::vector<CategoryRecord> listCategories();
    // True when the walk ended at the end of the data; else notes the read failure. A walk
    // that went as far as the data reach is remembered for unreachedBytes().
    bool walkSucceeded(const RecordWalker& walker);
    // Where the records stop short of the end of the file, hiding every record behind that
    // point from walks. Taken from the last walk to the end of the data since the file last
    // changed, else from a walk made now. None when nothing is hidden, or when a read fails
    // (the cause is noted).
    std::optional<UnreachedBytes> unreachedBytes();
    // Writes the wallet anew with this header, each walked record passed through the editor
    // and the appended bytes behind the data, and puts the new file in the old one's place,
    // with the old one's owner, group and mode where the system allows. Other hard links to
    // the old file keep the old content. On failure the wallet is as it was.
    bool rewrite(const WalletHeader& newHeader, const RecordEditor& editor,
                 const std::vector<std::uint8_t>& appended = {});
    // Puts a copy of source in the wallet's place as rewrite does (the current content is
    // kept as an earlier version first). The held password is checked against the new
    // header: the wallet stays unlocked only when it fits. On failure the wallet is as it was.
    bool restoreFrom(File& source);

private:
    OpenResult createWallet(const std::string& path, std::string_view password);
    OpenResult buildNewWallet(const std::string& path, std::string_view password, NewFile& made);
    OpenResult openExisting(std::string_view password, SecuritySettings* securityOut);
    bool isLockedOut() const;
    void addDefaultCategories(bool protect);
    void forget();
    void forgetSecrets();
    void setLocked(bool locked);
    void acceptPassword(const WalletKey& key, std::string_view password);
    void keepPasswordText(std::string_view password);
    bool writeHeaderBytes(const WalletHeader& header);
    std::optional<std::uint64_t> appendOffset();
    void markRolledBack();
    // The held file's identity becomes the one the path must keep: at open, when both the
    // file's and the path's can be told, and after every write of this program.
    void takeIdentity();
    void noteOwnWrite();
    // False, with FileError::Replaced noted, when the file at the path is no longer the one
    // held as it was last seen: called before every write of the wallet.
    bool confirmUnchanged();
    bool rewriteUnderNewKey(const WalletHeader& changed, const WalletKey& newKey);
    // Tells the keeper, if any, of a change about to be made.
    void keepBeforeChange(WalletKeeper::Change change);
    // New content for the wallet's file at walletPath (where it really lies), with the file's
    // ownership: checked unchanged (else Replaced) and its version kept just before it takes
    // the place. On a failure before the place is taken nothing counts as changed.
    Replacement replaceWalletFile(const std::string& walletPath, const std::function<bool(File&, FileError&)>& fill);
    // Tells the keeper of each whole record in bytes, written under header.
    void journalRecords(const WalletHeader& header, std::span<const std::uint8_t> bytes);

    WalletServices services_;
    std::array<char, kMaxPasswordBytes + 1> passwordText_{};
    WalletKey key_{};
    bool keyHeld_ = false;
    std::function<void(bool)> lockChanged_;
    std::function<void()> replacedNotice_;
    bool locked_ = true;
    std::unique_ptr<File> file_;
    std::string path_;
    WalletHeader header_;
    // The identity the path must still have before the next write; none while the file layer
    // cannot tell it, and while a new wallet is made away from its path.
    std::optional<FileIdentity> identity_;
    // Where the last walk to the end of the data found them end, in a file of that size.
    struct DataEnd {
        std::uint64_t offset;
        std::uint64_t fileSize;
    };
    std::optional<DataEnd> walkedDataEnd_;
    // Where the data end now, from the last walk or write while the size is the same, else
    // from a walk made now; none when a read fails (the cause is noted).
    std::optional<DataEnd> dataEnd();
    bool readOnly_ = false;
    bool changedThisSession_ = false;
    FileError lastError_ = FileError::None;
    bool refusedForDamage_ = false;
};

}  // namespace stashfolio::store
