#include "cli/commands.h"
#include "cli/password.h"
#include "cli/session.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kDefaultCategories = "--default-categories";
constexpr std::string_view kProtectDefaults = "--protect-defaults";
constexpr std::string_view kUnprotectedDefaults = "--unprotected-defaults";
constexpr std::string_view kNoDefaultCategories = "--no-default-categories";

// The command line answers the store's two questions for a new wallet, or leaves them to be
// asked on the terminal. The common categories are protected unless the user says otherwise:
// they are where card numbers and PINs go first.
Status presetAnswers(const ParsedArgs& args, CliHost& host) {
    const bool defaults = args.has(kDefaultCategories);
    const bool protect = args.has(kProtectDefaults);
    const bool unprotected = args.has(kUnprotectedDefaults);
    const bool noDefaults = args.has(kNoDefaultCategories);
    if (defaults && noDefaults) {
        return fail(ExitCode::Usage, "--default-categories and --no-default-categories exclude each other");
    }
    if (protect && unprotected) {
        return fail(ExitCode::Usage, "--protect-defaults and --unprotected-defaults exclude each other");
    }
    if ((protect || unprotected) && !defaults) {
        return fail(ExitCode::Usage, std::string(protect ? kProtectDefaults : kUnprotectedDefaults) +
                                         " needs --default-categories");
    }
    if (defaults || noDefaults) {
        host.presetAnswer(store::WalletFile::kAskDefaultCategories, defaults);
        host.presetAnswer(store::WalletFile::kAskProtectDefaults, !unprotected);
    } else {
        host.defaultAnswer(store::WalletFile::kAskProtectDefaults, true);
    }
    return {};
}

}  // namespace

std::string_view CreateCommand::details() const {
    return "The password is asked twice on the terminal, or read as one line from standard input\n"
           "with --password-stdin; it may have up to 63 bytes, but the desktop program's\n"
           "new-password box takes 23 characters (a longer one is warned of). A new wallet can\n"
           "start with four common categories, protected unless --unprotected-defaults is given;\n"
           "without these options the questions are asked on the terminal (Enter protects them),\n"
           "and with no terminal the wallet starts empty.";
}

ArgSpec CreateCommand::arguments() const {
    return {{{kDefaultCategories, "", false, "start with the common categories, without asking"},
             {kProtectDefaults, "", false, "protect those categories (the default)"},
             {kUnprotectedDefaults, "", false, "leave those categories unprotected"},
             {kNoDefaultCategories, "", false, "start empty, without asking"}},
            1,
            1};
}

Status CreateCommand::run(Context& context, const ParsedArgs& args) {
    WalletSession session(context, args.positionals()[0]);
    if (Status preset = presetAnswers(args, session.host()); !preset.ok()) return preset;
    if (Status free = session.checkCanCreate(); !free.ok()) return free;
    PasswordInput input(context);
    auto password = input.readNew("New password for " + session.path() + ": ", "Repeat the new password: ");
    if (!password.ok()) return password.failure();
    if (Status created = session.createNew(password.value()); !created.ok()) return created;
    warnOfLongPassword(context, password.value());
    const std::uint32_t categories = session.records().categoryCount();
    context.out << "created " << printable(session.path()) << " with " << categories
                << (categories == 1 ? " category" : " categories") << '\n';
    return {};
}

}  // namespace stashfolio::cli
