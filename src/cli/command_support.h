#pragma once
// Steps that several subcommands share: finding the records a command line names, reading a
// card with the password its category needs, and checking names and field values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/card_body.h"
#include "cli/context.h"
#include "cli/reports.h"
#include "cli/session.h"
#include "cli/status.h"
#include "forms/card_forms.h"
#include "store/records.h"
#include "store/settings_blocks.h"
#include "store/wallet_records.h"
#include "store/file_replacement.h"

namespace stashfolio::cli {

Result<store::CategoryRecord> categoryNamed(WalletSession& session, std::string_view given);

// Bytes that are wiped when they are dropped; empty when none were read.
class WipedOnDrop {
public:
    WipedOnDrop() = default;
    WipedOnDrop(WipedOnDrop&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.reset(); }
    WipedOnDrop& operator=(WipedOnDrop&& other) noexcept;
    ~WipedOnDrop() { wipe(); }

    WipedOnDrop& operator=(std::vector<std::uint8_t>&& bytes);
    explicit operator bool() const { return bytes_.has_value(); }
    // The bytes, which the caller now wipes.
    std::vector<std::uint8_t> take();
    void wipe();

private:
    std::optional<std::vector<std::uint8_t>> bytes_;
};

// The card a command line names with its category, found in one walk of the wallet, which
// also reads its payload (as stored) when asked to.
struct NamedCard {
    store::CardRecord record;
    std::optional<store::CategoryRecord> category;  // none: the wallet lacks it
    // The stored payload holds a plain category's values in the clear, so it is wiped however
    // the command ends.
    WipedOnDrop storedPayload;
};
Result<NamedCard> cardNamed(WalletSession& session, std::string_view given, bool withPayload = false);

// Asks for the password when the card's payload needs the wallet's key: its category is
// protected, or the card is enciphered whatever its category says.
Status unlockForCard(WalletSession& session, const NamedCard& card);
// The card and its plain payload (taken from the named card); asks for the password first
// when needed.
Result<store::CardContent> readCardContent(WalletSession& session, NamedCard& card);

// A new card's record as the program makes one: the form's icon, the wallet's card-view
// defaults for colours and field layout, the notes zoom left to the one in use.
store::CardRecord newCardRecord(const forms::CardForm& form, std::uint32_t categoryId, std::string_view name,
                                const store::CardViewDefaults& defaults);

// A name for a category or card must not be empty; one longer than a wallet keeps (63 UTF-16
// units) is cut by the store, which the user is told.
Status checkNewName(Context& context, std::string_view name);

// Sets the field at the position in the form; a value longer than 255 bytes is cut at a
// character (the user is told).
void setFieldValue(Context& context, const forms::CardForm& form, CardBody& body, std::size_t position,
                   std::string_view value);
// Applies "--field ID=VALUE" arguments to the body: ID is the field's id or label, an empty
// VALUE clears the field, a long one is cut to 255 bytes (the user is told).
Status applyFieldValues(Context& context, const forms::CardForm& form, CardBody& body,
                        const std::vector<std::string>& assignments);

// The form's name, or "unknown form N" for a form the wallet cannot find.
std::string formNameOrUnknown(const forms::FormCatalog& forms, std::uint32_t formId);

std::string nameOf(const store::CategoryRecord& category);
std::string nameOf(const store::CardRecord& card);

// The failure for a wallet whose data are followed by damage that may hide records: what
// names the refused operation ("the addition").
Failure damagedBehindData(const std::string& path, std::string_view what);
// The failure for a change the store could not make, with its cause: the file layer's, or
// damage behind the wallet's data that refused an addition (the rebuild is named then).
Failure writeFailed(WalletSession& session, std::string_view what);
// The failure for a change the store refused because another program replaced or changed the
// wallet file since it was opened; none for any other cause.
std::optional<Failure> refusedAsReplaced(WalletSession& session);
// The failure for a file written in the place of target that is not (Written is no failure):
// what names the content ("export", "picture").
Failure privateFileFailure(store::PrivateFileResult result, const std::string& target, std::string_view what,
                           store::FileError cause = store::FileError::None);
// The failure for a read of the wallet that failed, when the store noted one: a listing or a
// lookup that stopped at a read error is not taken for "not there".
Status readCheck(WalletSession& session);

}  // namespace stashfolio::cli
