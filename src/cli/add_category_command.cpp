/*
 * Adds a category to a wallet and prints its id. The name and the icon number are checked before
 * the wallet is opened; the form is looked up afterwards, among the forms of the open session, and
 * supplies both the stored form id and the icon used when none is given.
 */
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/lookup.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kProtected = "--protected";
constexpr std::string_view kForm = "--form";
constexpr std::string_view kIcon = "--icon";

// The form a new category offers first: the one for plain notes.
constexpr std::uint32_t kDefaultForm = 512;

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
    std::optional<std::uint32_t> icon;
    if (const auto given = args.value(kIcon)) {
        // Signs, spaces and numbers above 4294967295 give none. 0 is a valid number and passes,
        // since the test below asks for presence, not for a non-zero value.
        icon = parseDecimal(*given);
        if (!icon) return fail(ExitCode::Usage, "--icon needs a number, not '" + *given + "'");
    }
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    // The default goes through the same lookup as a form the user names, as the text "512", so a
    // failed lookup is reported in the same way.
    auto form = findForm(session.forms(), args.value(kForm).value_or(std::to_string(kDefaultForm)));
    if (!form.ok()) return form.failure();
    const std::uint32_t id = session.records().addCategory(name, form.value()->id, args.has(kProtected) ? 1 : 0,
                                                           icon.value_or(form.value()->icon));
    if (id == 0) return writeFailed(session, "adding the category");
    context.out << id << '\n';
    return {};
}

}  // namespace stashfolio::cli
