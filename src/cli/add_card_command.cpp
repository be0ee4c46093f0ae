#include "cli/card_body.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/value_sources.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kCategory = "--category";
constexpr std::string_view kForm = "--form";
constexpr std::string_view kName = "--name";
constexpr std::string_view kField = "--field";
constexpr std::string_view kNotes = "--notes";

}  // namespace

std::string_view AddCardCommand::details() const {
    return "CAT is a category's id or name, ID a form's id or name. Each --field sets one field:\n"
           "ID is the field's id or label (see 'forms'), VALUE its text, cut to 255 bytes.\n"
           "Adding to a protected category needs the password.\n\n"
           "Secret values are best kept off the command line, where the process list and the\n"
           "shell's history show them. --field-stdin takes a field's value from a line of\n"
           "standard input, one line per option in their order, and --notes-stdin the notes\n"
           "from the rest of it (less its last newline). With --password-stdin the password is\n"
           "the first line, read and checked even where the card would not need it.\n"
           "--field-ask and --notes-ask ask on the terminal without echo, twice.";
}

ArgSpec AddCardCommand::arguments() const {
    // The closing 1, 1 ask for exactly one positional argument, the wallet. Only --field is
    // repeatable, and an option's need to be present cannot be declared here, so run() checks
    // that.
    ArgSpec spec{{{kCategory, "CAT", false, "the category to add the card to"},
                  {kForm, "ID", false, "the card's form"},
                  {kName, "NAME", false, "the card's name"},
                  {kField, "ID=VALUE", true, "a field's value; may be repeated"},
                  {kNotes, "TEXT", false, "the card's notes"}},
                 1,
                 1};
    // These options must be part of the spec, or parseArguments would refuse them as unknown.
    for (auto& option : valueSourceOptions()) spec.options.push_back(option);
    return spec;
}

Status AddCardCommand::run(Context& context, const ParsedArgs& args) {
    for (const auto option : {kCategory, kForm, kName}) {
        if (!args.has(option)) return fail(ExitCode::Usage, std::string(option) + " is needed");
    }
    const std::string name = *args.value(kName);
    if (Status checked = checkNewName(context, name); !checked.ok()) return checked;
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    auto category = categoryNamed(session, *args.value(kCategory));
    if (!category.ok()) return category.failure();
    auto form = findForm(session.forms(), *args.value(kForm));
    if (!form.ok()) return form.failure();
    auto sources = ValueSources::resolve(args, *form.value());
    if (!sources.ok()) return sources.failure();
    CardBody body = emptyCardBody(*form.value());
    body.notes = args.value(kNotes).value_or(std::string());
    if (Status applied = applyFieldValues(context, *form.value(), body, args.values(kField)); !applied.ok()) {
        return applied;
    }
    // The payload is enciphered with the wallet's key on its way into a protected category.
    if (Status unlocked = session.unlockFor(category.value()); !unlocked.ok()) return unlocked;
    if (Status read = sources->readInto(context, *form.value(), body); !read.ok()) return read;

    store::CardViewDefaults defaults{};
    if (!session.wallet().getSettings(nullptr, &defaults, nullptr)) {
        if (Status read = readCheck(session); !read.ok()) return read;
        return fail(ExitCode::Damaged, session.path() + " is damaged: its header cannot be read");
    }
    auto payload = buildPayload(body);
    if (!payload.ok()) return payload.failure();
    store::CardRecord record = newCardRecord(*form.value(), category->id(), name, defaults);
    const std::uint32_t id = session.records().writeCard(record, payload.value());
    wipeBytes(payload.value());
    if (id == 0) return writeFailed(session, "adding the card");
    context.out << id << '\n';
    return {};
}

}  // namespace stashfolio::cli
