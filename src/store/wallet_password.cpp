// The password of a wallet: checking it, setting and changing it, and the enciphering of the
// cards of protected categories that goes with it.

#include <algorithm>

#include "store/text.h"
#include "store/wallet_file.h"
#include "store/wipe.h"

namespace stashfolio::store {
namespace {

Salt saltOf(const WalletHeader& header) {
    Salt salt;
    std::copy_n(header.data() + format::header::kSalt, salt.size(), salt.begin());
    return salt;
}

VerificationBlock verificationOf(const WalletHeader& header) {
    VerificationBlock block;
    std::copy_n(header.data() + format::header::kVerification, block.size(), block.begin());
    return block;
}

void writePasswordFields(WalletHeader& header, const Salt& salt, const DerivedKey& derived) {
    namespace h = format::header;
    header.setU32(h::kKeySize, 128);
    std::copy(salt.begin(), salt.end(), header.data() + h::kSalt);
    const VerificationBlock block = makeVerificationBlock(derived);
    std::copy(block.begin(), block.end(), header.data() + h::kVerification);
    header.setU32(h::kPasswordMarker, 1);
}

}  // namespace

bool WalletFile::checkPassword(std::string_view password, bool store) {
    if (password.empty() || !validateHeader()) return false;
    const DerivedKey derived = deriveKey(saltOf(header_), password);
    if (!matchesVerificationBlock(derived, verificationOf(header_))) return false;
    if (store) acceptPassword(derived.key, password);
    return true;
}

void WalletFile::acceptPassword(const WalletKey& key, std::string_view password) {
    key_ = key;
    keyHeld_ = true;
    keepPasswordText(password);
    setLocked(false);
}

void WalletFile::keepPasswordText(std::string_view password) {
    secureWipe(passwordText_.data(), passwordText_.size());
    const std::string_view kept = cutUtf8(password, kMaxPasswordBytes);
    std::copy(kept.begin(), kept.end(), passwordText_.begin());
}

bool WalletFile::setPassword(std::string_view newPassword, std::string_view oldPassword) {
    clearFailure();
    if (!validateHeader()) return false;
    const Salt salt = makeSalt(services_.clock.utcNow());
    const DerivedKey derived = deriveKey(salt, newPassword);
    WalletHeader changed = header_;
    writePasswordFields(changed, salt, derived);

    bool written;
    if (oldPassword.empty()) {
        // A new wallet: there are no cards to move to the new key.
        header_ = changed;
        written = saveHeader();
    } else {
        written = rewriteUnderNewKey(changed, derived.key);
        if (!written && lastError_ != FileError::FolderNotSynced) {
            const FileError cause = lastError_;
            markRolledBack();
            lastError_ = cause;
        }
    }
    // A new file whose folder could not be synced is in place, under the new key all the same.
    if (!written && lastError_ != FileError::FolderNotSynced) return false;
    key_ = derived.key;
    keyHeld_ = true;
    // The old password is no longer of use: the text kept is the one now in force.
    keepPasswordText(newPassword);
    setLocked(false);
    return written;
}

// One rewrite moves every card to the key of the new header: cards of protected categories
// are enciphered under the new key, all others are stored plain. Until the new file is in
// place the old one, with its old password, is untouched. A listing cut short by a failed
// read would leave protected cards plain, so it stops the change.
bool WalletFile::rewriteUnderNewKey(const WalletHeader& changed, const WalletKey& newKey) {
    const auto categories = readCategories();
    if (!categories) return false;
    std::vector<std::uint32_t> protectedIds;
    for (const auto& category : *categories) {
        if (category.protectedFlag() == 1) protectedIds.push_back(category.id());
    }
    const auto isProtected = [&](std::uint32_t id) {
        return std::find(protectedIds.begin(), protectedIds.end(), id) != protectedIds.end();
    };
    const WalletCipher oldCipher(key_);
    const WalletCipher newCipher(newKey);
    return rewrite(changed, [&](const WalkedRecord& record, std::vector<std::uint8_t>& bytes) {
        if (record.kind != RecordKind::Card) return true;
        const std::uint32_t target = isProtected(record.cardCategory()) ? 1 : 0;
        std::uint8_t* payload = bytes.data() + format::kRecordSize;
        const std::size_t length = bytes.size() - format::kRecordSize;
        if (getU32(bytes.data() + format::card::kEnciphered) != 0) {
            oldCipher.apply(payload, length);
        }
        if (target == 1) newCipher.apply(payload, length);
        putU32(bytes.data() + format::card::kEnciphered, target);
        return true;
    });
}

// A change that could not be written leaves the old header in force, marked as rolled back.
void WalletFile::markRolledBack() {
    if (!validateHeader()) return;
    header_.setU32(format::header::kRollbackMarker1, format::kRollbackMark);
    header_.setU32(format::header::kRollbackMarker2, format::kRollbackMark);
    saveHeader();
}

bool WalletFile::setCardsEncryption(std::uint32_t categoryId, std::uint32_t target) {
    clearFailure();
    if (!holdsKey() || !validateHeader()) return false;
    const WalletCipher cipher(key_);
    return rewrite(header_, [&](const WalkedRecord& record, std::vector<std::uint8_t>& bytes) {
        if (record.kind != RecordKind::Card) return true;
        if (categoryId != 0 && record.cardCategory() != categoryId) return true;
        if (getU32(bytes.data() + format::card::kEnciphered) == target) return true;
        cipher.apply(bytes.data() + format::kRecordSize, bytes.size() - format::kRecordSize);
        putU32(bytes.data() + format::card::kEnciphered, target);
        return true;
    });
}

}  // namespace stashfolio::store
