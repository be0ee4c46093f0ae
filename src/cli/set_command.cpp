#include "cli/card_body.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/value_sources.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kField = "--field";
constexpr std::string_view kNotes = "--notes";
constexpr std::string_view kName = "--name";

}  // namespace

std::string_view SetCommand::details() const {
    return "CARD is a card's id or name. Each --field sets one field (ID is the field's id or\n"
           "label); an empty VALUE clears it. --notes replaces the notes (empty clears them).\n"
           "The card's picture and sound are kept. A card in a protected category needs the\n"
           "password; a card whose form the wallet cannot find is left as it is.\n\n"
           "--field-stdin, --notes-stdin, --field-ask and --notes-ask keep values off the\n"
           "command line, as for add-card: standard input holds the password first when\n"
           "--password-stdin is given, then one line per --field-stdin, then the notes.";
}

ArgSpec SetCommand::arguments() const {
    ArgSpec spec{{{kField, "ID=VALUE", true, "a field's new value; may be repeated"},
                  {kNotes, "TEXT", false, "the card's new notes"},
                  {kName, "NAME", false, "the card's new name"}},
                 2,
                 2};
    for (auto& option : valueSourceOptions()) spec.options.push_back(option);
    return spec;
}

Status SetCommand::run(Context& context, const ParsedArgs& args) {
    if (!args.has(kField) && !args.has(kNotes) && !args.has(kName) && !namesValueSources(args)) {
        return fail(ExitCode::Usage, "nothing to change: give --field, --notes or --name");
    }
    const auto newName = args.value(kName);
    if (newName) {
        if (Status checked = checkNewName(context, *newName); !checked.ok()) return checked;
    }
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    auto card = cardNamed(session, args.positionals()[1], true);
    if (!card.ok()) return card.failure();
    const store::CardRecord& found = card->record;
    const forms::CardForm* form = session.forms().findForm(found.form());
    if (!form) {
        if (card->storedPayload) wipeBytes(*card->storedPayload);
        return fail(ExitCode::NotFound, "card " + std::to_string(found.id()) + " has unknown form " +
                                            std::to_string(found.form()) + "; it is left unchanged");
    }

    auto sources = ValueSources::resolve(args, *form);
    if (!sources.ok()) return sources.failure();
    if (Status first = sources->takePasswordFirst(context, session); !first.ok()) return first;
    auto content = readCardContent(session, card.value());
    if (!content.ok()) return content.failure();
    CardBody body = readCardBody(*form, content->payload);
    wipeBytes(content->payload);
    if (Status applied = applyFieldValues(context, *form, body, args.values(kField)); !applied.ok()) {
        return applied;
    }
    if (const auto notes = args.value(kNotes)) body.notes = *notes;
    if (Status read = sources->readInto(context, *form, body); !read.ok()) return read;
    auto payload = buildPayload(*form, body);
    if (!payload.ok()) return payload.failure();

    store::CardRecord record = content->record;
    if (newName) record.setName(store::utf8ToUtf16(*newName));
    const std::uint32_t id = session.records().writeCard(record, payload.value());
    wipeBytes(payload.value());
    if (id == 0) return writeFailed(session, "storing the card");
    return {};
}

}  // namespace stashfolio::cli
