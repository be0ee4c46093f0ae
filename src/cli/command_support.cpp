#include "cli/command_support.h"

#include <array>

#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/format.h"
#include "store/settings_blocks.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::cli {

std::string nameOf(const store::CategoryRecord& category) { return store::utf16ToUtf8(category.name()); }
std::string nameOf(const store::CardRecord& card) { return store::utf16ToUtf8(card.name()); }

Result<store::CategoryRecord> categoryNamed(WalletSession& session, std::string_view given) {
    const auto categories = session.records().listCategories();
    // Comes before the search, because a list cut short by a read error would make an existing
    // category look missing.
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    return findCategory(categories, given);
}

namespace {

using Match = CardNameFilter::Match;

// Of each kind of match only the first can be the card named, so only its payload is read.
class PayloadPicker {
public:
    PayloadPicker(std::string_view given, bool withPayload) : filter_(given), withPayload_(withPayload) {}

    store::CardPick operator()(const store::WalkedRecord& card) {
        const Match match = filter_.match(card);
        if (match == Match::None) return store::CardPick::Skip;
        bool& seen = seen_[static_cast<std::size_t>(match)];
        const bool first = !seen;
        seen = true;
        return withPayload_ && first ? store::CardPick::RecordAndPayload : store::CardPick::Record;
    }

private:
    CardNameFilter filter_;
    bool withPayload_;
    // Indexed by the value of Match; a further kind of match needs room here, or the index runs
    // past the end.
    std::array<bool, 4> seen_{};
};

std::optional<store::CategoryRecord> categoryOf(const std::vector<store::CategoryRecord>& categories,
                                                std::uint32_t id) {
    for (const auto& category : categories) {
        if (category.id() == id) return category;
    }
    return std::nullopt;
}

}  // namespace

WipedOnDrop& WipedOnDrop::operator=(WipedOnDrop&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.reset();
    }
    return *this;
}

WipedOnDrop& WipedOnDrop::operator=(std::vector<std::uint8_t>&& bytes) {
    wipe();
    bytes_ = std::move(bytes);
    return *this;
}

std::vector<std::uint8_t> WipedOnDrop::take() {
    std::vector<std::uint8_t> bytes = std::move(*bytes_);
    bytes_.reset();
    return bytes;
}

void WipedOnDrop::wipe() {
    if (bytes_) store::secureWipe(bytes_->data(), bytes_->size());
    bytes_.reset();
}

Result<NamedCard> cardNamed(WalletSession& session, std::string_view given, bool withPayload) {
    auto picked = session.records().pickCards(PayloadPicker(given, withPayload));
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    std::vector<store::CardRecord> candidates;
    for (const auto& card : picked.cards) candidates.push_back(card.record);
    auto found = findCard(candidates, given);
    if (!found.ok()) return found.failure();
    NamedCard named{found.value(), categoryOf(picked.categories, found->category()), {}};
    for (auto& card : picked.cards) {
        if (!card.storedPayload) continue;
        if (card.record.id() == named.record.id() && !named.storedPayload) {
            named.storedPayload = std::move(*card.storedPayload);
        } else {
            store::secureWipe(card.storedPayload->data(), card.storedPayload->size());
        }
    }
    return named;
}

// The card's own mark is tested first, so an enciphered card asks for the password even when its
// category is missing or unprotected. A card with neither mark nor category needs none and
// succeeds.
Status unlockForCard(WalletSession& session, const NamedCard& card) {
    if (card.record.enciphered() == 1) return session.unlock();
    if (card.category) return session.unlockFor(*card.category);
    return {};
}

Result<store::CardContent> readCardContent(WalletSession& session, NamedCard& card) {
    if (Status unlocked = unlockForCard(session, card); !unlocked.ok()) return unlocked.failure();
    if (card.storedPayload) {
        return store::CardContent{card.record, session.records().plainPayload(card.record, card.storedPayload.take())};
    }
    auto content = session.records().readCard(card.record.id());
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    if (!content) {
        return fail(ExitCode::Io, "card " + std::to_string(card.record.id()) + " cannot be read from " +
                                      session.path());
    }
    return std::move(*content);
}

store::CardRecord newCardRecord(const forms::CardForm& form, std::uint32_t categoryId, std::string_view name,
                                const store::CardViewDefaults& defaults) {
    namespace c = store::format::card;
    namespace v = store::cardview;
    store::CardRecord record;
    record.setCategory(categoryId);
    record.setForm(form.id);
    record.setIcon(form.icon);
    record.setName(store::utf8ToUtf16(name));
    record.setU32(c::kTextColour, defaults[v::kTextColour]);
    record.setU32(c::kNotesTextColour, defaults[v::kNotesTextColour]);
    record.setU32(c::kBackColour, defaults[v::kBackColour]);
    record.setU32(c::kNotesBackColour, defaults[v::kNotesBackColour]);
    record.setU16(c::kZoomChoice, 5);
    record.setU16(c::kZoomInUse, 1);
    // The default is a wider word of which the record keeps the low 16 bits: 0x12345 is stored as
    // 0x2345.
    record.setU16(c::kFieldLayout, static_cast<std::uint16_t>(defaults[v::kFieldLayoutWord] & 0xFFFF));
    return record;
}

// Only an empty name fails; a long one gets a note and passes. Length counts in UTF-16 units, so
// 32 characters outside the basic plane make 64 units and are already one too many.
Status checkNewName(Context& context, std::string_view name) {
    if (name.empty()) return fail(ExitCode::Usage, "a name must not be empty");
    const std::u16string units = store::utf8ToUtf16(name);
    if (units.size() > store::format::kMaxNameUnits) {
        const std::string kept = store::utf16ToUtf8(store::cutUtf16(units, store::format::kMaxNameUnits));
        note(context, "the name is longer than a wallet keeps; it is stored as '" + printable(kept) + "'");
    }
    return {};
}

void setFieldValue(Context& context, const forms::CardForm& form, CardBody& body, std::size_t position,
                   std::string_view value) {
    const std::string_view kept = store::cutUtf8(value, forms::kMaxValueBytes);
    if (kept.size() < value.size()) {
        note(context, "the value of field '" + fieldLabel(form.fields[position]) + "' is cut to " +
                          std::to_string(forms::kMaxValueBytes) + " bytes");
    }
    store::wipeString(body.fields[position].value);
    body.fields[position].value = std::string(kept);
}

// Works in order, so the last of several values for one field wins. A failure stops at once and
// leaves the earlier ones in the body, which the caller should then not save.
Status applyFieldValues(Context& context, const forms::CardForm& form, CardBody& body,
                        const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        // Splits at the first equals sign, so a value may contain more: "pin=a=b" sets pin to
        // "a=b". "=x" has no id and is refused.
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            return fail(ExitCode::Usage, "--field needs ID=VALUE, not '" + assignment + "'");
        }
        const auto position = findField(form, std::string_view(assignment).substr(0, equals));
        if (!position.ok()) return position.failure();
        setFieldValue(context, form, body, position.value(), std::string_view(assignment).substr(equals + 1));
    }
    return {};
}

std::string formNameOrUnknown(const forms::FormCatalog& forms, std::uint32_t formId) {
    if (const forms::CardForm* form = forms.findForm(formId)) return formName(*form);
    return "unknown form " + std::to_string(formId);
}

std::optional<Failure> refusedAsReplaced(WalletSession& session) {
    if (session.wallet().lastError() != store::FileError::Replaced) return std::nullopt;
    return fail(ExitCode::Io, session.path() +
                                  " was replaced or changed by another program since it was opened; nothing was changed");
}

Failure damagedBehindData(const std::string& path, std::string_view what) {
    return fail(ExitCode::Damaged, path + " is damaged behind its last record, so " + std::string(what) +
                                       " was refused: what lies there could hide it. 'stashfolio-cli rebuild " + path +
                                       "' writes a repaired copy");
}

Failure writeFailed(WalletSession& session, std::string_view what) {
    const store::WalletFile& wallet = session.wallet();
    if (auto replaced = refusedAsReplaced(session)) return std::move(*replaced);
    if (wallet.refusedForDamage()) return damagedBehindData(session.path(), what);
    std::string message = "cannot write " + session.path() + ": " + std::string(what) + " failed";
    if (wallet.lastError() != store::FileError::None) message += ": " + causeText(wallet.lastError(), session.path());
    return fail(ExitCode::Io, std::move(message));
}

Status readCheck(WalletSession& session) {
    const store::FileError error = session.wallet().lastError();
    if (error == store::FileError::None) return {};
    return fail(ExitCode::Io, "cannot read " + session.path() + ": " + causeText(error));
}

Failure privateFileFailure(store::PrivateFileResult result, const std::string& target, std::string_view what,
                           store::FileError cause) {
    using R = store::PrivateFileResult;
    const std::string why = cause == store::FileError::None ? "" : ": " + causeText(cause, target);
    if (cause == store::FileError::FolderNotSynced) {
        return fail(ExitCode::Io, "the " + std::string(what) + " was written to " + target + ", but " +
                                      causeText(cause, target));
    }
    if (result == R::CannotCreate) return fail(ExitCode::Io, "cannot create a file for " + target + why);
    if (result == R::CannotReplace) {
        return fail(ExitCode::Io, "cannot put the " + std::string(what) + " in the place of " + target + why +
                                      "; it is unchanged");
    }
    return fail(ExitCode::Io, "writing the " + std::string(what) + " failed" + why + "; " + target + " is unchanged");
}

}  // namespace stashfolio::cli
