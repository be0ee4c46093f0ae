/*
 * Gives a category or a card a new name. Either way the target is looked up, unlocked if it needs
 * to be, and then renamed by its id. The argument count and the new name are checked first, so a
 * bad call ends before the wallet is opened or a password is asked.
 */
#include "cli/command_support.h"
#include "cli/commands.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kCategory = "--category";

}  // namespace

ArgSpec RenameCommand::arguments() const {
    return {{{kCategory, "CAT", false, "rename this category (id or name)"}}, 2, 3};
}

Status RenameCommand::run(Context& context, const ParsedArgs& args) {
    const auto& positionals = args.positionals();
    const auto categorySpec = args.value(kCategory);
    // The ArgSpec admits two or three positionals but cannot tie the count to the option. With
    // --category the wallet and the new name make two; without it the card in between makes three.
    if (positionals.size() != (categorySpec ? 2u : 3u)) {
        return fail(ExitCode::Usage, "rename takes WALLET --category CAT NEWNAME or WALLET CARD NEWNAME");
    }
    const std::string& newName = positionals.back();
    if (Status checked = checkNewName(context, newName); !checked.ok()) return checked;
    auto opened = openWallet(context, positionals[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    if (categorySpec) {
        auto category = categoryNamed(session, *categorySpec);
        if (!category.ok()) return category.failure();
        if (Status unlocked = session.unlockFor(category.value()); !unlocked.ok()) return unlocked;
        if (!session.records().renameCategory(category->id(), newName)) {
            return writeFailed(session, "renaming the category");
        }
        return {};
    }
    auto card = cardNamed(session, positionals[1]);
    if (!card.ok()) return card.failure();
    if (Status unlocked = unlockForCard(session, card.value()); !unlocked.ok()) return unlocked;
    if (!session.records().renameCard(card->record.id(), newName)) return writeFailed(session, "renaming the card");
    return {};
}

}  // namespace stashfolio::cli
