#include "cli/command_support.h"
#include "cli/commands.h"
#include "store/rebuild.h"

namespace stashfolio::cli {

std::string_view RebuildCommand::details() const {
    return "A damaged record hides every record behind it. The rebuild searches the whole file\n"
           "for records and writes those it finds to a new wallet in the same folder, named\n"
           "after the wallet with \"_new.stw\"; the wallet itself is only read. No password is\n"
           "needed unless the wallet asks for it whenever it is opened.";
}

ArgSpec RebuildCommand::arguments() const { return {{}, 1, 1}; }

Status RebuildCommand::run(Context& context, const ParsedArgs& args) {
    auto opened = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    // The store tells where the copy is and what it holds.
    const bool rebuilt = store::rebuildWallet(session.wallet()).has_value();
    const store::FileError cause = session.wallet().lastError();
    // Closed here, so the session's warning of hidden records does not ask for what this did.
    session.wallet().close();
    if (!rebuilt) {
        // The cause may lie in reading the wallet as well as in writing the copy.
        return fail(ExitCode::Io, "cannot make the repaired copy " + store::rebuildCopyPath(session.path()) +
                                      " of " + session.path() + ": " + causeText(cause));
    }
    return {};
}

}  // namespace stashfolio::cli
