#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/command_support.h"
#include "cli/health_commands.h"
#include "cli/json.h"
#include "cli/session.h"
#include "cli/texts.h"
#include "health/wallet_scan.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kDays = "--days";
constexpr std::string_view kBreached = "--breached";
constexpr std::string_view kJson = "--json";
constexpr std::uint16_t kMostDays = 3650;

std::string isoDate(const std::chrono::year_month_day& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

std::string_view expiryStateName(health::ExpiryState state) {
    switch (state) {
    case health::ExpiryState::Expired: return "expired";
    case health::ExpiryState::Expiring: return "expiring";
    case health::ExpiryState::Unreadable: return "unreadable";
    case health::ExpiryState::None: break;
    }
    return "none";
}

std::string_view reasonName(health::WeakReason reason) {
    switch (reason) {
    case health::WeakReason::CommonWord: return "a common password or word";
    case health::WeakReason::LookAlikeWord: return "a common word with look-alike symbols";
    case health::WeakReason::OwnWords: return "the card's own name or category";
    case health::WeakReason::Repeats: return "repeated characters";
    case health::WeakReason::Sequence: return "a run such as abcd or 6789";
    case health::WeakReason::KeyboardPattern: return "keys next to each other";
    case health::WeakReason::Date: return "a date or a year";
    case health::WeakReason::TooShort: return "too short";
    case health::WeakReason::None: break;
    }
    return "weak";
}

std::string_view pinReasonName(health::PinWeakness weakness) {
    switch (weakness) {
    case health::PinWeakness::Repeated: return "a PIN of repeated digits";
    case health::PinWeakness::Sequential: return "a PIN of digits in a row";
    case health::PinWeakness::Year: return "a PIN that is a year";
    }
    return "a weak PIN";
}

std::string weakText(const health::WeakFinding& finding) {
    if (finding.pin) return std::string(pinReasonName(*finding.pin));
    return std::string(reasonName(finding.password ? finding.password->reason : health::WeakReason::None));
}

std::string expiryText(const health::ExpiryFinding& finding) {
    switch (finding.state) {
    case health::ExpiryState::Expired:
        return "expired " + isoDate(finding.lastDay) + ", " + std::to_string(-finding.daysLeft) + " day(s) ago";
    case health::ExpiryState::Expiring:
        return "expires " + isoDate(finding.lastDay) + ", in " + std::to_string(finding.daysLeft) + " day(s)";
    case health::ExpiryState::None:
    case health::ExpiryState::Unreadable: break;
    }
    return "unreadable date";
}

// Why a breach list cannot be used, for the user.
std::string breachProblemText(const std::string& path, const health::BreachListProblem& problem) {
    const std::string at = " (at byte " + std::to_string(problem.offset) + ")";
    switch (problem.fault) {
    case health::BreachListFault::CannotOpen: return path + ": cannot be opened: " + std::strerror(problem.errorNumber);
    case health::BreachListFault::NotRegularFile: return path + ": not a regular file";
    case health::BreachListFault::Empty: return path + ": the breach list is empty";
    case health::BreachListFault::NotInForm:
        return path + ": not a breach list of SHA1HEX:COUNT lines" + at + "; nothing of it was used";
    case health::BreachListFault::NotSorted:
        return path + ": the breach list is not sorted by hash" + at + "; nothing of it was used";
    case health::BreachListFault::ReadFailed:
        return path + ": cannot be read" + (problem.errorNumber ? std::string(": ") + std::strerror(problem.errorNumber) : "") +
               at + "; nothing of it was used";
    }
    return path;
}

ExitCode breachProblemCode(const health::BreachListProblem& problem) {
    const bool unreadable = problem.fault == health::BreachListFault::CannotOpen ||
                            problem.fault == health::BreachListFault::NotRegularFile ||
                            problem.fault == health::BreachListFault::ReadFailed;
    return unreadable ? ExitCode::Io : ExitCode::Damaged;
}

std::string where(const health::HealthFindings& findings, std::size_t card) {
    const health::CardPlace& place = findings.cards[card];
    return printable(place.categoryName) + " / " + printable(place.cardName) + "  [" + std::to_string(place.cardId) + "]";
}

void writeText(std::ostream& out, const health::HealthFindings& findings, std::uint32_t days) {
    out << "Expiring within " << days << " days: " << findings.expiring.size() << '\n';
    for (const auto& finding : findings.expiring) {
        out << "  " << where(findings, finding.card) << "  " << printable(fieldLabel(finding.field)) << ": "
            << expiryText(finding) << '\n';
    }
    out << "Weak: " << findings.weak.size() << '\n';
    for (const auto& finding : findings.weak) {
        out << "  " << where(findings, finding.card) << "  " << printable(fieldLabel(finding.field)) << ": "
            << weakText(finding) << '\n';
    }
    out << "Reused: " << findings.reused.size() << '\n';
    for (const auto& group : findings.reused) {
        out << "  the same secret in " << group.size() << " cards:\n";
        for (const auto& finding : group) {
            out << "    " << where(findings, finding.card) << "  " << printable(fieldLabel(finding.field)) << '\n';
        }
    }
    if (findings.breachCheck == health::BreachCheck::Done) {
        out << "Breached: " << findings.breached.size() << '\n';
        for (const auto& finding : findings.breached) {
            out << "  " << where(findings, finding.card) << "  " << printable(fieldLabel(finding.field)) << ": seen "
                << finding.timesSeen << " times\n";
        }
    } else {
        out << "Breached: not checked (no --breached list)\n";
    }
    out << "Cards checked: " << findings.cardsChecked << "; could not be read: " << findings.damagedCards << '\n';
}

Json placeJson(const health::HealthFindings& findings, std::size_t card, const forms::FormField& field) {
    const health::CardPlace& place = findings.cards[card];
    Json item = Json::object();
    item.set("id", place.cardId);
    item.set("name", place.cardName);
    item.set("category", place.categoryId);
    item.set("categoryName", place.categoryName);
    item.set("field", field.id);
    item.set("label", fieldLabel(field));
    return item;
}

void writeJson(std::ostream& out, const health::HealthFindings& findings, std::uint32_t days) {
    Json root = Json::object();
    root.set("days", days);
    root.set("cardsChecked", findings.cardsChecked);
    root.set("damagedCards", findings.damagedCards);
    Json& expiring = root.set("expiring", Json::array());
    for (const auto& finding : findings.expiring) {
        Json& item = expiring.push(placeJson(findings, finding.card, finding.field));
        item.set("state", expiryStateName(finding.state));
        if (finding.state != health::ExpiryState::Unreadable) {
            item.set("lastDay", isoDate(finding.lastDay));
            item.set("daysLeft", finding.daysLeft);
        }
    }
    Json& weak = root.set("weak", Json::array());
    for (const auto& finding : findings.weak) {
        Json& item = weak.push(placeJson(findings, finding.card, finding.field));
        item.set("kind", finding.pin ? "pin" : "password");
        item.set("reason", weakText(finding));
        if (finding.password) item.set("score", finding.password->score);
    }
    Json& reused = root.set("reused", Json::array());
    for (const auto& group : findings.reused) {
        Json& cards = reused.push(Json::array());
        for (const auto& finding : group) cards.push(placeJson(findings, finding.card, finding.field));
    }
    Json& breached = root.set("breached", Json::object());
    breached.set("checked", findings.breachCheck == health::BreachCheck::Done);
    Json& found = breached.set("cards", Json::array());
    for (const auto& finding : findings.breached) {
        found.push(placeJson(findings, finding.card, finding.field)).set("timesSeen", finding.timesSeen);
    }
    root.write(out);
}

// The protected categories' cards are enciphered: checking them needs the key.
Status unlockIfAnyProtected(WalletSession& session) {
    for (const auto& category : session.records().listCategories()) {
        if (category.isProtected()) return session.unlock();
    }
    return readCheck(session);
}

}  // namespace

std::string_view HealthCommand::details() const {
    return "Lists the cards whose expiry or renewal date has passed or falls within the next N\n"
           "days (60 unless --days says otherwise), and those whose date cannot be read; the\n"
           "passwords zxcvbn rates as easy to guess and the PINs anyone tries first (0000, 1234,\n"
           "repeated or sequential digits, a year); the secrets used in more than one card; and,\n"
           "with --breached, the passwords found in a local copy of the list of breached-password\n"
           "SHA-1 hashes (\"HASH:COUNT\" lines sorted by hash), looked up in the file itself:\n"
           "nothing leaves the computer. Protected categories are included (the password is\n"
           "asked when the wallet has any). Values are never printed. Exit 0 when nothing was\n"
           "found, 1 when something was, for scripts and cron.";
}

ArgSpec HealthCommand::arguments() const {
    return {{{kDays, "N", false, "how many days ahead count as expiring soon, 0 to 3650 (60)"},
             {kBreached, "FILE", false, "check passwords against this offline breach list"},
             {kJson, "", false, "write JSON"}},
            1,
            1};
}

Status HealthCommand::run(Context& context, const ParsedArgs& args) {
    std::uint32_t days = health::kDefaultDaysAhead;
    if (const auto given = args.value(kDays)) {
        const auto parsed = parseDecimal(*given);
        if (!parsed || *parsed > kMostDays) {
            return fail(ExitCode::Usage, std::string(kDays) + " takes a whole number of days from 0 to 3650, not '" + *given + "'");
        }
        days = *parsed;
    }
    std::optional<health::BreachList> breaches;
    const auto breachPath = args.value(kBreached);
    if (breachPath) {
        health::BreachList::Opened opened = health::BreachList::open(*breachPath);
        if (!opened.list) return fail(breachProblemCode(opened.problem), breachProblemText(*breachPath, opened.problem));
        breaches = std::move(opened.list);
    }
    auto session = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!session.ok()) return session.failure();
    WalletSession& opened = *session.value();
    if (Status unlocked = unlockIfAnyProtected(opened); !unlocked.ok()) return unlocked;
    const auto findings = health::checkWallet(opened.wallet(), opened.forms(),
                                              {health::dayOf(context.clock.localNow()), static_cast<int>(days), breaches ? &*breaches : nullptr});
    if (Status read = readCheck(opened); !read.ok()) return read;
    if (!findings) return fail(ExitCode::Io, "cannot read " + opened.path());
    if (findings->breachCheck == health::BreachCheck::Refused && findings->breachProblem) {
        return fail(breachProblemCode(*findings->breachProblem), breachProblemText(*breachPath, *findings->breachProblem));
    }
    if (args.has(kJson)) {
        writeJson(context.out, *findings, days);
    } else {
        writeText(context.out, *findings, days);
    }
    if (findings->damagedCards > 0) {
        context.err << kProgramName << ": " << findings->damagedCards << " card(s) could not be read and were left out\n";
    }
    if (!context.out.flush()) return fail(ExitCode::Io, "the output could not be written");
    // Something found is the answer, not a failure: nothing more is said.
    if (findings->anyFound()) return fail(ExitCode::Failure, "");
    return {};
}

}  // namespace stashfolio::cli
