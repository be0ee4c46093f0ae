#include <cstdlib>

#include "cli/card_body.h"
#include "cli/clipboard_holder.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kTimeout = "--timeout";
constexpr int kDefaultSeconds = 30;
constexpr int kMostSeconds = 86400;

// The field's label and its value; the value is wiped when it goes.
struct ClippedField {
    std::string label;
    std::string value;

    ClippedField() = default;
    ClippedField(ClippedField&&) = default;
    ~ClippedField() { store::wipeString(value); }
};

Result<std::uint32_t> timeoutSeconds(const ParsedArgs& args) {
    const auto given = args.value(kTimeout);
    if (!given) return static_cast<std::uint32_t>(kDefaultSeconds);
    const auto seconds = parseDecimal(*given);
    if (!seconds || *seconds == 0 || *seconds > static_cast<std::uint32_t>(kMostSeconds)) {
        return fail(ExitCode::Usage, std::string(kTimeout) + " needs a whole number of seconds from 1 to " +
                                         std::to_string(kMostSeconds) + ", not '" + *given + "'");
    }
    return *seconds;
}

// The named field, or the form's first hidden field that holds a value.
Result<std::size_t> chosenField(const forms::CardForm& form, const CardBody& body, const ParsedArgs& args,
                                const std::string& cardName) {
    if (args.positionals().size() > 2) {
        auto position = findField(form, args.positionals()[2]);
        if (!position.ok()) return position.failure();
        if (body.fields[position.value()].value.empty()) {
            return fail(ExitCode::NotFound, "the field '" + fieldLabel(form.fields[position.value()]) + "' of card '" +
                                                cardName + "' is empty");
        }
        return position.value();
    }
    for (std::size_t i = 0; i < body.fields.size(); ++i) {
        if (body.fields[i].field->hidden && !body.fields[i].value.empty()) return i;
    }
    return fail(ExitCode::NotFound, "card '" + cardName + "' has no hidden field with a value; name a FIELD");
}

// Reads the value with the wallet open only as long as that takes, so that the wallet is free
// again while the value waits on the clipboard.
Result<ClippedField> readField(Context& context, const ParsedArgs& args, std::string& cardName) {
    auto opened = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    auto named = cardNamed(session, args.positionals()[1], true);
    if (!named.ok()) return named.failure();
    cardName = printable(nameOf(named->record));
    const forms::CardForm* form = session.forms().findForm(named->record.form());
    if (!form) return fail(ExitCode::NotFound, "card '" + cardName + "' has a form the wallet cannot find");
    auto content = readCardContent(session, named.value());
    if (!content.ok()) return content.failure();
    const CardBody body = readCardBody(*form, content->record, content->payload);
    wipeBytes(content->payload);
    auto position = chosenField(*form, body, args, cardName);
    if (!position.ok()) return position.failure();
    ClippedField field;
    field.label = fieldLabel(form->fields[position.value()]);
    field.value = body.fields[position.value()].value;
    return field;
}

}  // namespace

std::string_view ClipCommand::details() const {
    return "Puts a value of the card on the clipboard without showing it, and takes it off again\n"
           "after SECONDS (30 unless --timeout is given), unless something else was copied\n"
           "since; the tool waits that long, then ends. FIELD is a field's id or label; without\n"
           "it the card's first hidden field (PIN, password) that holds a value is taken. A card\n"
           "in a protected category needs the password. The value is never printed.\n\n"
           "clip needs a graphical session: on Wayland wl-copy and wl-paste (wl-clipboard), on\n"
           "X11 xclip, which get the value on their standard input. Without a display it says\n"
           "so and exits with 7. Ending the tool early (Ctrl+C) takes the value off too.";
}

ArgSpec ClipCommand::arguments() const {
    return {{{kTimeout, "SECONDS", false, "how long the value stays on the clipboard (default 30)"}}, 2, 3};
}

Status ClipCommand::run(Context& context, const ParsedArgs& args) {
    auto seconds = timeoutSeconds(args);
    if (!seconds.ok()) return seconds.failure();
    // Asked before the password, so that nobody types it for nothing.
    ClipboardChoice choice = clipboardProgramFor(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                                                 std::getenv("PATH"));
    if (!choice.display) {
        return fail(ExitCode::NoDisplay,
                    "no display: clip needs a graphical session (DISPLAY or WAYLAND_DISPLAY) to reach the clipboard");
    }
    if (!choice.program) return fail(ExitCode::Failure, "wl-copy is not installed; clip needs it on Wayland");
    std::string cardName;
    auto field = readField(context, args, cardName);
    if (!field.ok()) return field.failure();

    ClipboardHolder holder(std::move(*choice.program));
    const Status held = holder.hold(field->value);
    if (!held.ok()) return held;
    context.out << "Copied the '" << printable(field->label) << "' field of card '" << cardName
                << "' to the clipboard; it is taken off in " << seconds.value() << " seconds." << std::endl;
    const HoldEnd end = holder.wait(std::chrono::seconds(seconds.value()));
    if (end == HoldEnd::TimedOut) {
        context.out << "The clipboard was cleared.\n";
    } else {
        context.out << "Something else was copied since; the clipboard was left as it is.\n";
    }
    return {};
}

}  // namespace stashfolio::cli
