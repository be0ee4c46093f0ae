#include <ctime>
#include <filesystem>
#include <locale>
#include <sstream>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/texts.h"
#include "cli/wallet_forms.h"
#include "interchange/wallet_export.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kStandardOutput = "-";
constexpr std::string_view kCrLf = "--crlf";

// Today in the user's locale, weekday, day, month and year written out.
std::string longDate(const store::DateTime& now) {
    std::tm tm{};
    tm.tm_year = now.year - 1900;
    tm.tm_mon = now.month - 1;
    tm.tm_mday = now.day;
    tm.tm_wday = now.dayOfWeek;
    std::ostringstream text;
    try {
        text.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: the classic one.
    }
    // The day's number as it is, never padded with a space.
    text << std::put_time(&tm, "%A, ") << now.day << std::put_time(&tm, " %B %Y");
    return text.str();
}

interchange::ExportHeading headingFor(Context& context, const std::string& walletPath, bool crLf) {
    return {std::filesystem::path(walletPath).stem().string(), longDate(context.clock.localNow()),
            crLf ? "\r\n" : "\n"};
}

Failure exportFailure(interchange::ExportFileResult result, const std::string& target,
                      store::FileError cause = store::FileError::None) {
    using R = interchange::ExportFileResult;
    using Written = store::PrivateFileResult;
    switch (result) {
    case R::NoCategory:
        return fail(ExitCode::Failure, "the wallet has no categories: nothing was exported");
    case R::CannotCreate:
        return privateFileFailure(Written::CannotCreate, target, "export", cause);
    case R::CannotReplace:
        return privateFileFailure(Written::CannotReplace, target, "export", cause);
    default:
        return privateFileFailure(Written::FillFailed, target, "export", cause);
    }
}

// A read of the wallet that failed, and what became of the export.
Failure readFailure(WalletSession& session, const std::string& outcome) {
    Status read = readCheck(session);
    Failure failure = read.ok() ? fail(ExitCode::Io, "cannot read " + session.path()) : read.failure();
    failure.message += "; " + outcome;
    return failure;
}

}  // namespace

std::string_view ExportCommand::details() const {
    return "Writes every category and card, by name, with their field values and notes as plain\n"
           "text: passwords and PINs included, in the clear. FILE is written whole or not at all\n"
           "and can be read by you alone; \"-\" writes to standard output. The password is asked\n"
           "when the wallet is locked. Lines end in LF, or in CR LF with --crlf.";
}

ArgSpec ExportCommand::arguments() const {
    return {{{kCrLf, "", false, "end every line with CR LF, as Windows programs expect"}}, 2, 2};
}

Status ExportCommand::run(Context& context, const ParsedArgs& args) {
    auto session = openWallet(context, args.positionals()[0]);
    if (!session.ok()) return session.failure();
    WalletSession& opened = *session.value();
    if (Status unlocked = opened.unlock(); !unlocked.ok()) return unlocked;
    const forms::FormCatalog& forms = opened.forms();
    const auto heading = headingFor(context, opened.path(), args.has(kCrLf));
    const std::string& target = args.positionals()[1];
    if (target == kStandardOutput) {
        const auto result = interchange::exportWallet(opened.wallet(), forms, resourceText, heading,
                                                      [&](std::string_view bytes) {
                                                          return static_cast<bool>(context.out << bytes);
                                                      });
        using R = interchange::ExportResult;
        if (result == R::Written) return {};
        if (result == R::ReadFailed) return readFailure(opened, "the export on standard output is incomplete");
        return exportFailure(result == R::NoCategory ? interchange::ExportFileResult::NoCategory
                                                     : interchange::ExportFileResult::WriteFailed,
                             "standard output");
    }
    store::FileError cause = store::FileError::None;
    const auto result =
        interchange::exportWalletToFile(context.files, target, opened.wallet(), forms, resourceText, heading, &cause);
    if (result == interchange::ExportFileResult::ReadFailed) {
        return readFailure(opened, "nothing was exported (" + target + " is as it was)");
    }
    if (result != interchange::ExportFileResult::Written) return exportFailure(result, target, cause);
    return {};
}

}  // namespace stashfolio::cli
