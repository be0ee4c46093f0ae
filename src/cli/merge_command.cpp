#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/session.h"
#include "cli/texts.h"
#include "store/conflict_copies.h"
#include "store/wallet_merge.h"

namespace stashfolio::cli {
namespace {

namespace fs = std::filesystem;
using store::MergeResult;

constexpr std::string_view kDryRun = "--dry-run";
constexpr std::string_view kRemoveCopy = "--remove-copy";
constexpr std::string_view kJson = "--json";

struct MergeReport {
    const std::string& wallet;
    const std::string& other;
    bool dryRun;
    const store::MergeSummary& summary;
    bool removed = false;
};

Failure mergeFailure(MergeResult result, WalletSession& wallet, WalletSession& other) {
    switch (result) {
        case MergeResult::SameFile:
            return fail(ExitCode::Failure, other.path() + " is the wallet " + wallet.path() +
                                               " itself; a wallet is not merged into itself");
        case MergeResult::OtherDamaged: return damagedBehindData(other.path(), "the merge");
        case MergeResult::WalletDamaged: return damagedBehindData(wallet.path(), "the merge");
        case MergeResult::OtherLocked: return fail(ExitCode::Password, "the password of " + other.path() + " is needed");
        case MergeResult::WalletLocked: return fail(ExitCode::Password, "the password of " + wallet.path() + " is needed");
        case MergeResult::WriteFailed: return writeFailed(wallet, "the merge");
        case MergeResult::ReadFailed:
        case MergeResult::Merged: break;
    }
    if (Status read = readCheck(other); !read.ok()) return read.failure();
    if (Status read = readCheck(wallet); !read.ok()) return read.failure();
    return fail(ExitCode::Io, "cannot read " + other.path());
}

std::string shownCard(const std::string& category, const std::string& name, std::uint32_t id) {
    return printable(category) + " / " + printable(name) + "  [" + std::to_string(id) + "]";
}

void writeChanges(std::ostream& out, const MergeReport& report) {
    const store::MergeSummary& s = report.summary;
    out << (report.dryRun ? "Merging " : "Merged ") << printable(report.other) << " into " << printable(report.wallet)
        << (report.dryRun ? " would make these changes (nothing was changed):\n" : ":\n");
    for (const auto& name : s.addedCategories) out << "  added category  " << printable(name) << '\n';
    for (const auto& name : s.protectedCategories) {
        out << "  protected now   " << printable(name) << ", as in " << printable(report.other) << '\n';
    }
    for (const auto& card : s.addedCards) out << "  added card      " << shownCard(card.category, card.name, card.id) << '\n';
    for (const auto& twice : s.keptTwice) {
        out << "  kept twice      " << shownCard(twice.category, twice.name, twice.id) << ", the later one, from "
            << printable(twice.otherWasLater ? report.other : report.wallet) << "; the other as "
            << shownCard(twice.category, twice.copyName, twice.copyId) << '\n';
    }
}

void writeText(std::ostream& out, const MergeReport& report) {
    const store::MergeSummary& s = report.summary;
    if (!s.changesWallet()) {
        out << printable(report.wallet) << " holds everything of " << printable(report.other) << "; nothing to merge\n";
    } else {
        writeChanges(out, report);
    }
    if (report.removed) out << "Removed the conflict copy " << printable(report.other) << '\n';
}

Json& addCardItem(Json& list, const std::string& category, const std::string& name, std::uint32_t id) {
    Json& item = list.push(Json::object());
    item.set("category", category);
    item.set("name", name);
    item.set("id", id);
    return item;
}

void writeJson(std::ostream& out, const MergeReport& report) {
    const store::MergeSummary& s = report.summary;
    Json root = Json::object();
    root.set("wallet", report.wallet);
    root.set("other", report.other);
    root.set("dryRun", report.dryRun);
    Json& categories = root.set("addedCategories", Json::array());
    for (const auto& name : s.addedCategories) categories.push(name);
    Json& protectedNow = root.set("protectedCategories", Json::array());
    for (const auto& name : s.protectedCategories) protectedNow.push(name);
    Json& cards = root.set("addedCards", Json::array());
    for (const auto& card : s.addedCards) addCardItem(cards, card.category, card.name, card.id);
    Json& twice = root.set("keptTwice", Json::array());
    for (const auto& card : s.keptTwice) {
        Json& item = addCardItem(twice, card.category, card.name, card.id);
        item.set("keptFrom", card.otherWasLater ? "other" : "wallet");
        item.set("copyName", card.copyName);
        item.set("copyId", card.copyId);
    }
    root.set("removedOther", report.removed);
    root.write(out);
}

bool isConflictCopyOf(const std::string& wallet, const std::string& other) {
    std::error_code error;
    const fs::path real = fs::canonical(wallet, error);
    return store::isConflictCopyName((error ? fs::path(wallet) : real).filename().string(),
                                     fs::path(other).filename().string());
}

// Whether the user wants the conflict copy gone, now that everything in it is in the wallet:
// --remove-copy says yes, a terminal is asked, and a script is told it may remove it.
bool removalWanted(Context& context, const ParsedArgs& args, const std::string& wallet, const std::string& other) {
    if (args.has(kRemoveCopy)) return true;
    if (context.terminal.available() && !context.passwordFromStdin) {
        const auto answer = context.terminal.readLine("Everything in the conflict copy " + printable(other) +
                                                      " is in " + printable(wallet) + " now. Remove the copy? [y/N] ");
        return answer && !answer->empty() && ((*answer)[0] == 'y' || (*answer)[0] == 'Y');
    }
    note(context, other + " is a conflict copy of " + wallet +
                      " and everything in it is in the wallet now; --remove-copy removes it");
    return false;
}

}  // namespace

std::string_view MergeCommand::details() const {
    return "Categories are matched by name and cards by their id and name within a category of\n"
           "the same name; a category protected in either wallet is protected afterwards. A card\n"
           "that both wallets hold in different forms is kept twice: the one written\n"
           "later keeps its place, the other is added beside it as \"NAME (other copy, DATE)\".\n"
           "Nothing of either wallet is lost, and a card deleted in one of them comes back from the\n"
           "other: a wallet keeps no record of deletions. OTHER is only read. Its password is asked\n"
           "when WALLET's does not open it (with --password-stdin: on the next line). Cards of\n"
           "protected categories are enciphered under WALLET's password. When OTHER is a conflict\n"
           "copy of WALLET that a sync tool left, the terminal is asked whether to remove it once\n"
           "it is merged; --remove-copy removes it without asking.";
}

ArgSpec MergeCommand::arguments() const {
    return {{{kDryRun, "", false, "show what would be merged and change nothing"},
             {kRemoveCopy, "", false, "remove OTHER after the merge when it is a conflict copy of WALLET"},
             {kJson, "", false, "write the summary as JSON"}},
            2,
            2};
}

Status MergeCommand::run(Context& context, const ParsedArgs& args) {
    const std::string& walletPath = args.positionals()[0];
    const std::string& otherPath = args.positionals()[1];
    const bool dryRun = args.has(kDryRun);
    auto opened = openWallet(context, walletPath, dryRun ? store::OpenMode::ReadOnly : store::OpenMode::ReadWrite);
    if (!opened.ok()) return opened.failure();
    WalletSession& wallet = *opened.value();
    if (Status unlocked = wallet.unlock(); !unlocked.ok()) return unlocked;
    auto other = std::make_unique<WalletSession>(context, otherPath);
    // The wallet's own hold would keep its second open out, with a misleading cause.
    if (store::WalletMerge::isWalletItself(wallet.wallet(), otherPath)) {
        return mergeFailure(MergeResult::SameFile, wallet, *other);
    }
    if (Status read = other->openExisting(store::OpenMode::ReadOnly, wallet.wallet().passwordText()); !read.ok()) {
        return read;
    }
    if (Status unlocked = other->unlock(); !unlocked.ok()) return unlocked;

    const store::MergeOutcome outcome = store::WalletMerge::merge(
        wallet.wallet(), other->wallet(), dryRun ? store::MergeMode::DryRun : store::MergeMode::Write);
    if (outcome.result != MergeResult::Merged) return mergeFailure(outcome.result, wallet, *other);
    MergeReport report{walletPath, otherPath, dryRun, outcome.summary};
    const bool conflictCopy = isConflictCopyOf(walletPath, otherPath);
    if (!conflictCopy && args.has(kRemoveCopy)) {
        note(context, otherPath + " is no conflict copy of " + walletPath + ", so it is kept");
    }
    if (!dryRun && conflictCopy && removalWanted(context, args, walletPath, otherPath)) {
        other.reset();
        report.removed = context.files.remove(otherPath);
        if (!report.removed) note(context, "the conflict copy " + otherPath + " could not be removed: " +
                                               causeText(context.files.lastError()));
    }
    if (args.has(kJson)) {
        writeJson(context.out, report);
    } else {
        writeText(context.out, report);
    }
    return {};
}

}  // namespace stashfolio::cli
