/*
 * Deletes one card, or a category with all its cards, and prints what was removed. The target is
 * looked up and unlocked if needed before the deletion, which then happens at once, without a
 * question.
 */
#include "cli/command_support.h"
#include "cli/commands.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kCategory = "--category";

}  // namespace

ArgSpec RmCommand::arguments() const {
    return {{{kCategory, "CAT", false, "remove this category and all its cards (id or name)"}}, 1, 2};
}

Status RmCommand::run(Context& context, const ParsedArgs& args) {
    const auto& positionals = args.positionals();
    const auto categorySpec = args.value(kCategory);
    // With --category only the wallet is left as a positional; without it the card is the second.
    // This also guards the access to positionals[1] further down.
    if (positionals.size() != (categorySpec ? 1u : 2u)) {
        return fail(ExitCode::Usage, "rm takes WALLET --category CAT or WALLET CARD");
    }
    auto opened = openWallet(context, positionals[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    if (categorySpec) {
        auto category = categoryNamed(session, *categorySpec);
        if (!category.ok()) return category.failure();
        if (Status unlocked = session.unlockFor(category.value()); !unlocked.ok()) return unlocked;
        // The count includes the category itself, so 0 can only mean failure. An empty category
        // gives 1 and prints "0 cards", 2 prints "1 card", and 5 prints "4 cards".
        const std::uint32_t removed = session.records().deleteCategory(category->id());
        if (removed == 0) return writeFailed(session, "removing the category");
        context.out << "removed category " << category->id() << " and " << removed - 1
                    << (removed == 2 ? " card" : " cards") << '\n';
        return {};
    }
    auto card = cardNamed(session, positionals[1]);
    if (!card.ok()) return card.failure();
    if (Status unlocked = unlockForCard(session, card.value()); !unlocked.ok()) return unlocked;
    if (!session.records().deleteCard(card->record.id())) return writeFailed(session, "removing the card");
    context.out << "removed card " << card->record.id() << '\n';
    return {};
}

}  // namespace stashfolio::cli
