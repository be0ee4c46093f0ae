// The commands that make a category and change one: add-category and set-category.

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kProtected = "--protected";
constexpr std::string_view kUnprotected = "--unprotected";
constexpr std::string_view kName = "--name";
constexpr std::string_view kForm = "--form";
constexpr std::string_view kIcon = "--icon";

// The form a new category offers first: the one for plain notes.
constexpr std::uint32_t kDefaultForm = 512;

// The value of --icon, none when it is not given.
Result<std::optional<std::uint32_t>> iconOption(const ParsedArgs& args) {
    const auto given = args.value(kIcon);
    if (!given) return std::optional<std::uint32_t>();
    const auto icon = parseDecimal(*given);
    if (!icon) return fail(ExitCode::Usage, "--icon needs a number, not '" + *given + "'");
    return icon;
}

// What set-category says when the protection changed: the cards went with it.
std::string protectionChanged(const store::CategoryRecord& category, std::uint32_t cards) {
    const std::string count = std::to_string(cards) + (cards == 1 ? " card is" : " cards are");
    return "'" + printable(nameOf(category)) + "' is " +
           (category.isProtected() ? "protected: its " + count + " enciphered"
                                   : "not protected: its " + count + " stored unenciphered");
}

}  // namespace

std::string_view AddCategoryCommand::details() const {
    return "The category's default form is 512 (a note) unless --form names another, and its\n"
           "icon is the form's icon unless --icon gives one. Cards of a protected category are\n"
           "enciphered with the wallet's key.";
}

ArgSpec AddCategoryCommand::arguments() const {
    return {{{kProtected, "", false, "encipher the category's cards"},
             {kForm, "ID", false, "the form offered first for its cards (id or name)"},
             {kIcon, "N", false, "icon number"}},
            2,
            2};
}

Status AddCategoryCommand::run(Context& context, const ParsedArgs& args) {
    const std::string& name = args.positionals()[1];
    if (Status checked = checkNewName(context, name); !checked.ok()) return checked;
    auto icon = iconOption(args);
    if (!icon.ok()) return icon.failure();
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    auto form = findForm(session.forms(), args.value(kForm).value_or(std::to_string(kDefaultForm)));
    if (!form.ok()) return form.failure();
    const std::uint32_t id = session.records().addCategory(name, form.value()->id, args.has(kProtected) ? 1 : 0,
                                                           icon.value().value_or(form.value()->icon));
    if (id == 0) return writeFailed(session, "adding the category");
    context.out << id << '\n';
    return {};
}

std::string_view SetCategoryCommand::details() const {
    return "Turning protection on enciphers the category's cards with the wallet's key, turning it\n"
           "off stores them unenciphered; either asks for the password. The cards change with\n"
           "the category in one step.";
}

ArgSpec SetCategoryCommand::arguments() const {
    return {{{kProtected, "", false, "encipher the category's cards"},
             {kUnprotected, "", false, "store the category's cards unenciphered"},
             {kName, "NAME", false, "a new name"},
             {kForm, "ID", false, "the form offered first for its cards (id or name)"},
             {kIcon, "N", false, "icon number"}},
            2,
            2};
}

Status SetCategoryCommand::run(Context& context, const ParsedArgs& args) {
    if (args.has(kProtected) && args.has(kUnprotected)) {
        return fail(ExitCode::Usage, "--protected and --unprotected exclude each other");
    }
    const std::optional<bool> protect =
        args.has(kProtected) || args.has(kUnprotected) ? std::optional<bool>(args.has(kProtected)) : std::nullopt;
    const auto name = args.value(kName);
    if (!protect && !name && !args.has(kForm) && !args.has(kIcon)) {
        return fail(ExitCode::Usage, "nothing to change: give --protected, --unprotected, --name, --form or --icon");
    }
    if (name) {
        if (Status checked = checkNewName(context, *name); !checked.ok()) return checked;
    }
    auto icon = iconOption(args);
    if (!icon.ok()) return icon.failure();
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    auto category = categoryNamed(session, args.positionals()[1]);
    if (!category.ok()) return category.failure();
    store::CategoryRecord record = category.value();
    if (const auto formName = args.value(kForm)) {
        auto form = findForm(session.forms(), *formName);
        if (!form.ok()) return form.failure();
        record.setDefaultForm(form.value()->id);
    }
    if (name) record.setName(store::utf8ToUtf16(*name));
    if (icon.value()) record.setIcon(*icon.value());
    const bool reciphered = protect && *protect != record.isProtected();
    if (protect) record.setProtected(*protect ? 1 : 0);
    // The cards are enciphered or deciphered with the wallet's key.
    const Status unlocked = reciphered ? session.unlock() : session.unlockFor(category.value());
    if (!unlocked.ok()) return unlocked;
    if (!session.records().updateCategory(record)) return writeFailed(session, "changing the category");
    if (reciphered) {
        context.out << protectionChanged(record, session.records().countCardsInCategory(record.id())) << '\n';
    }
    return {};
}

}  // namespace stashfolio::cli
