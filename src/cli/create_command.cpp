/*
 * Creates a new wallet at the given path and reports how many categories it starts with. The
 * options become preset answers in the session's host, then the path is checked, then the password
 * is read, and only then is the wallet made. The presets have to be in place before createNew,
 * which is where the store needs its answers.
 */
#include "cli/commands.h"
#include "cli/password.h"
#include "cli/session.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kDefaultCategories = "--default-categories";
constexpr std::string_view kProtectDefaults = "--protect-defaults";
constexpr std::string_view kNoDefaultCategories = "--no-default-categories";

// The command line answers the store's two questions for a new wallet, or leaves them to be
// asked on the terminal.
Status presetAnswers(const ParsedArgs& args, CliHost& host) {
    const bool defaults = args.has(kDefaultCategories);
    const bool protect = args.has(kProtectDefaults);
    const bool noDefaults = args.has(kNoDefaultCategories);
    if (defaults && noDefaults) {
        return fail(ExitCode::Usage, "--default-categories and --no-default-categories exclude each other");
    }
    // This also refuses --protect-defaults together with --no-default-categories, since defaults
    // is false there as well.
    if (protect && !defaults) return fail(ExitCode::Usage, "--protect-defaults needs --default-categories");
    // --default-categories alone presets yes and no, with --protect-defaults yes and yes, and
    // --no-default-categories no and no. With none of the three nothing is preset, which leaves
    // both questions open.
    if (defaults || noDefaults) {
        host.presetAnswer(store::WalletFile::kAskDefaultCategories, defaults);
        host.presetAnswer(store::WalletFile::kAskProtectDefaults, protect);
    }
    return {};
}

}  // namespace

std::string_view CreateCommand::details() const {
    return "The password is asked twice on the terminal, or read as one line from standard input\n"
           "with --password-stdin. A new wallet can start with four common categories; without\n"
           "these options the question is asked on the terminal, and answered no when there is\n"
           "no terminal.";
}

ArgSpec CreateCommand::arguments() const {
    return {{{kDefaultCategories, "", false, "start with the common categories, without asking"},
             {kProtectDefaults, "", false, "protect those categories"},
             {kNoDefaultCategories, "", false, "start empty, without asking"}},
            1,
            1};
}

Status CreateCommand::run(Context& context, const ParsedArgs& args) {
    WalletSession session(context, args.positionals()[0]);
    if (Status preset = presetAnswers(args, session.host()); !preset.ok()) return preset;
    // Done before the prompt, so that nobody types a password twice for a path where no wallet can
    // be created.
    if (Status free = session.checkCanCreate(); !free.ok()) return free;
    PasswordInput input(context);
    auto password = input.readNew("New password for " + session.path() + ": ", "Repeat the new password: ");
    if (!password.ok()) return password.failure();
    if (Status created = session.createNew(password.value()); !created.ok()) return created;
    const std::uint32_t categories = session.records().categoryCount();
    context.out << "created " << printable(session.path()) << " with " << categories
                << (categories == 1 ? " category" : " categories") << '\n';
    return {};
}

}  // namespace stashfolio::cli
