#include "cli/keeper_commands.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "cli/json.h"
#include "cli/session.h"
#include "cli/texts.h"
#include "platform/backup_shelf.h"
#include "platform/journal_recovery.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kDryRun = "--dry-run";

Status needsKeeper(const Context& context) {
    if (context.keeper) return {};
    return fail(ExitCode::Failure, "this tool keeps no earlier versions or journal here");
}

std::string localTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

const char* sourceText(platform::EarlierVersion::Source source) {
    return source == platform::EarlierVersion::Source::SyncTool ? "sync tool" : "stashfolio";
}

std::vector<platform::EarlierVersion> versionsOf(Context& context, const std::string& wallet) {
    return context.keeper->backups().list(context.files.resolvedPath(wallet), context.files);
}

std::string nameIn(const std::vector<std::uint8_t>& record) {
    store::CardRecord card;  // categories and cards keep their names at one offset
    std::copy_n(record.begin(), card.kSize, card.data());
    return store::utf16ToUtf8(card.name());
}

std::string restoredText(const std::string& wallet, const std::string& source) {
    return "restored " + printable(wallet) + " from " + printable(source) +
           "; its previous content is kept as an earlier version\n";
}

// A wallet that is damaged, or gone, is what an earlier version is most wanted for: it is put in
// its place without opening it.
Status restoreUnopened(Context& context, const std::string& wallet, const std::string& source, const Failure& why) {
    std::error_code error;
    const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(wallet, error));
    if (why.code != ExitCode::Damaged && !gone) return why;
    switch (platform::restoreInPlaceOf(wallet, source, context.files, context.keeper->backups())) {
        case platform::RestoreResult::Restored:
            context.out << restoredText(wallet, source);
            return {};
        case platform::RestoreResult::Damaged:
            return fail(ExitCode::Damaged, printable(source) + " is damaged or not a wallet; nothing was changed");
        case platform::RestoreResult::Failed:
            break;
    }
    return fail(ExitCode::Io, "cannot restore " + wallet + ": " + causeText(context.files.lastError()));
}

}  // namespace

std::string keeperNoticeText(platform::FileKeeper::Notice notice, const std::string& folder) {
    if (notice == platform::FileKeeper::Notice::BackupsOff) {
        return "earlier versions are not kept from now on: " + printable(folder) + " cannot be written";
    }
    return "the journal of written cards is not kept from now on: " + printable(folder) + " cannot be written";
}

// ---- backups ----

std::string_view BackupsCommand::details() const {
    return "Before the first change of each session and before every rewrite the wallet's previous\n"
           "content is kept in $XDG_DATA_HOME/stashfolio/backups (the last 10). Versions that a sync\n"
           "tool keeps beside the wallet (.stversions) are listed too. A damaged version is shown as\n"
           "such; `restore` refuses it.";
}

ArgSpec BackupsCommand::arguments() const { return {{{kJson, "", false, "print the list as JSON"}}, 1, 1}; }

Status BackupsCommand::run(Context& context, const ParsedArgs& args) {
    if (Status kept = needsKeeper(context); !kept.ok()) return kept;
    const auto versions = versionsOf(context, args.positionals()[0]);
    if (args.has(kJson)) {
        Json list = Json::array();
        for (std::size_t i = 0; i < versions.size(); ++i) {
            const auto& version = versions[i];
            Json& item = list.push(Json::object());
            item.set("number", i + 1);
            item.set("date", localTimeText(version.taken));
            item.set("size", version.size);
            item.set("cards", version.cards);
            item.set("damaged", version.damaged);
            item.set("source", sourceText(version.source));
            item.set("path", version.path);
        }
        list.write(context.out);
    } else if (versions.empty()) {
        context.out << "no earlier versions\n";
    } else {
        for (std::size_t i = 0; i < versions.size(); ++i) {
            const auto& version = versions[i];
            context.out << i + 1 << "  " << localTimeText(version.taken) << "  " << version.size << " bytes  "
                        << (version.damaged ? std::string("damaged") : std::to_string(version.cards) + (version.cards == 1 ? " card" : " cards"))
                        << "  " << sourceText(version.source) << "  " << printable(version.path) << '\n';
        }
    }
    return {};
}

// ---- restore ----

std::string_view RestoreCommand::details() const {
    return "BACKUP is the number `backups` lists it under, or the path of the version's file. The\n"
           "wallet's present content is kept as an earlier version first, also when the wallet is\n"
           "damaged or gone. A damaged version is refused and nothing changes.";
}

ArgSpec RestoreCommand::arguments() const { return {{}, 2, 2}; }

Status RestoreCommand::run(Context& context, const ParsedArgs& args) {
    if (Status kept = needsKeeper(context); !kept.ok()) return kept;
    const std::string& given = args.positionals()[1];
    std::string source = given;
    if (const auto number = parseDecimal(given)) {
        const auto versions = versionsOf(context, args.positionals()[0]);
        if (*number == 0 || *number > versions.size()) {
            return fail(ExitCode::NotFound, "no earlier version " + given + " (`backups` lists them)");
        }
        source = versions[*number - 1].path;
    }
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return restoreUnopened(context, args.positionals()[0], source, opened.failure());
    WalletSession& session = *opened.value();
    if (context.files.sameFile(session.path(), source)) return fail(ExitCode::Failure, given + " is the wallet itself");
    switch (platform::restoreEarlierVersion(session.wallet(), source, context.files)) {
        case platform::RestoreResult::Restored:
            break;
        case platform::RestoreResult::Damaged:
            return fail(ExitCode::Damaged, printable(source) + " is damaged or not a wallet; nothing was changed");
        case platform::RestoreResult::Failed:
            return fail(ExitCode::Io, "cannot restore " + session.path() + ": " + causeText(session.wallet().lastError()));
    }
    context.out << restoredText(session.path(), source);
    return {};
}

// ---- recover ----

std::string_view RecoverCommand::details() const {
    return "Every record this computer writes to a wallet is also kept in a journal outside the\n"
           "wallet's folder ($XDG_DATA_HOME/stashfolio/journal, the last 90 days or 64 MiB). Cards of\n"
           "the journal that the wallet lacks, and that no later copy replaced, are put back; cards\n"
           "deleted on this computer stay deleted. --dry-run lists them and changes nothing.";
}

ArgSpec RecoverCommand::arguments() const {
    return {{{kDryRun, "", false, "list what would be put back; change nothing"},
             {kJson, "", false, "print what was put back as JSON"}},
            1,
            1};
}

Status RecoverCommand::run(Context& context, const ParsedArgs& args) {
    if (Status kept = needsKeeper(context); !kept.ok()) return kept;
    const bool dryRun = args.has(kDryRun);
    WalletSession session(context, args.positionals()[0]);
    session.setTellsOfMissingRecords(false);
    if (Status opened = session.openExisting(dryRun ? store::OpenMode::ReadOnly : store::OpenMode::ReadWrite);
        !opened.ok()) {
        return opened;
    }
    const auto& journal = context.keeper->journalOf(context.files.resolvedPath(session.path()));
    const auto missing = platform::findMissing(session.wallet(), journal.read());
    if (!missing) return fail(ExitCode::Io, "cannot read " + session.path() + ": " + causeText(session.wallet().lastError()));
    if (!dryRun && !platform::putBack(session.wallet(), *missing)) {
        return fail(ExitCode::Io, "cannot write " + session.path() + ": " + causeText(session.wallet().lastError()));
    }
    if (args.has(kJson)) {
        const auto listOf = [](const std::vector<platform::JournalEntry>& entries) {
            Json list = Json::array();
            for (const auto& entry : entries) {
                Json& item = list.push(Json::object());
                item.set("id", entry.id);
                item.set("name", nameIn(entry.record));
            }
            return list;
        };
        Json root = Json::object();
        root.set("wallet", session.path());
        root.set("dryRun", dryRun);
        root.set("categories", listOf(missing->categories));
        root.set("cards", listOf(missing->cards));
        root.write(context.out);
        return {};
    }
    if (missing->empty()) {
        context.out << "nothing to put back: the wallet holds every card written on this computer\n";
        return {};
    }
    const char* verb = dryRun ? "would put back" : "put back";
    for (const auto& entry : missing->categories) {
        context.out << verb << " category " << entry.id << "  " << printable(nameIn(entry.record)) << '\n';
    }
    for (const auto& entry : missing->cards) {
        context.out << verb << " card " << entry.id << "  " << printable(nameIn(entry.record)) << '\n';
    }
    return {};
}

}  // namespace stashfolio::cli
