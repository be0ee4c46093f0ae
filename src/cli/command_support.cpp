#include "cli/command_support.h"

#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/format.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::cli {

std::string nameOf(const store::CategoryRecord& category) { return store::utf16ToUtf8(category.name()); }
std::string nameOf(const store::CardRecord& card) { return store::utf16ToUtf8(card.name()); }

void note(Context& context, std::string_view line) {
    context.err << kProgramName << ": note: " << printable(line) << '\n';
}

Result<store::CategoryRecord> categoryNamed(WalletSession& session, std::string_view given) {
    const auto categories = session.records().listCategories();
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    return findCategory(categories, given);
}

Result<store::CardRecord> cardNamed(WalletSession& session, std::string_view given) {
    const auto cards = session.records().listAll().cards;
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    return findCard(cards, given);
}

Status unlockForCard(WalletSession& session, const store::CardRecord& card) {
    if (card.enciphered() == 1) return session.unlock();
    if (const auto category = session.records().readCategory(card.category())) {
        return session.unlockFor(*category);
    }
    return {};
}

Result<store::CardContent> readCardContent(WalletSession& session, const store::CardRecord& card) {
    if (Status unlocked = unlockForCard(session, card); !unlocked.ok()) return unlocked.failure();
    auto content = session.records().readCard(card.id());
    if (Status read = readCheck(session); !read.ok()) return read.failure();
    if (!content) {
        return fail(ExitCode::Io, "card " + std::to_string(card.id()) + " cannot be read from " + session.path());
    }
    return std::move(*content);
}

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
    const std::string_view kept = store::cutUtf8(value, kMaxValueBytes);
    if (kept.size() < value.size()) {
        note(context, "the value of field '" + fieldLabel(form.fields[position]) + "' is cut to " +
                          std::to_string(kMaxValueBytes) + " bytes");
    }
    store::wipeString(body.values[position]);
    body.values[position] = std::string(kept);
}

Status applyFieldValues(Context& context, const forms::CardForm& form, CardBody& body,
                        const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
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

Failure writeFailed(WalletSession& session, std::string_view what) {
    const store::WalletFile& wallet = session.wallet();
    if (wallet.refusedForDamage()) {
        return fail(ExitCode::Damaged, session.path() + " is damaged behind its last record, so " + std::string(what) +
                                           " was refused: what lies there could hide it. 'stashfolio-cli rebuild " +
                                           session.path() + "' writes a repaired copy");
    }
    std::string message = "cannot write " + session.path() + ": " + std::string(what) + " failed";
    if (wallet.lastError() != store::FileError::None) message += ": " + causeText(wallet.lastError());
    return fail(ExitCode::Io, std::move(message));
}

Status readCheck(WalletSession& session) {
    const store::FileError error = session.wallet().lastError();
    if (error == store::FileError::None) return {};
    return fail(ExitCode::Io, "cannot read " + session.path() + ": " + causeText(error));
}

}  // namespace stashfolio::cli
