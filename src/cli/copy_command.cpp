#include <filesystem>
#include <system_error>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kForce = "--force";

// Looks at the name itself and not through a symbolic link, so a link whose target is gone still
// counts as existing and needs --force.
bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace

ArgSpec CopyCommand::arguments() const {
    return {{{kForce, "", false, "replace TARGET when it exists"}}, 2, 2};
}

Status CopyCommand::run(Context& context, const ParsedArgs& args) {
    const std::string& target = args.positionals()[1];
    auto opened = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    if (context.files.sameFile(session.path(), target)) {
        return fail(ExitCode::Failure, target + " is the wallet itself");
    }
    if (exists(target)) {
        if (!args.has(kForce)) return fail(ExitCode::Failure, target + " exists; give --force to replace it");
        // A wallet that another program holds open must not be overwritten under it.
        if (!context.files.openExclusive(target)) {
            return fail(ExitCode::Io, "cannot replace " + target + ": it is in use or cannot be written");
        }
    }
    if (!session.wallet().copyTo(target)) {
        // The store has said that the copy failed; this says why.
        return fail(ExitCode::Io, "cannot copy " + session.path() + " to " + target + ": " +
                                      causeText(session.wallet().lastError(), target));
    }
    context.out << "copied to " << printable(target) << '\n';
    return {};
}

}  // namespace stashfolio::cli
