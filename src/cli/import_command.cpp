#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <set>

#include "cli/card_body.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/foreign_export.h"
#include "cli/texts.h"
#include "store/format.h"
#include "store/text.h"
#include "store/wallet_key.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kProtect = "--protect";
constexpr std::string_view kNoProtect = "--no-protect";

// The built-in forms entries become: a web login (address, user name, password, ...) and a
// note for entries that have none of those.
constexpr std::uint32_t kLoginFormId = 535;
constexpr std::uint32_t kNoteFormId = 512;
// Positions in the login form's field list; a card's values are kept in the same order, so they
// index both.
constexpr std::size_t kAddressField = 0;
constexpr std::size_t kUserField = 1;
constexpr std::size_t kPasswordField = 2;
constexpr std::string_view kUntitled = "(untitled)";
// Names the category for entries whose group path is empty.
constexpr std::string_view kNoGroup = "(no group)";

// What the user is told besides the count: names cut, values moved, things left out.
struct Summary {
    std::vector<std::string> cut;
    std::vector<std::string> leftOut;
};

std::string quoted(std::string_view text) { return "'" + printable(text) + "'"; }

// The name as the wallet stores it, the cut told in the summary.
std::u16string storedName(std::string_view kind, std::string_view name, Summary& summary) {
    // The limit is counted in UTF-16 units, so the name is converted before it is cut, and
    // comparing the two lengths shows whether anything was lost.
    const std::u16string units = store::utf8ToUtf16(name);
    const std::u16string kept(store::cutUtf16(units, store::format::kMaxNameUnits));
    if (kept.size() < units.size()) {
        summary.cut.push_back(std::string(kind) + " " + quoted(name) + " is stored as " +
                              quoted(store::utf16ToUtf8(kept)));
    }
    return kept;
}

// What a first read of the export finds: every group that becomes a category, in file order
// (those of the export and those its entries name: the top group's own entries name it), and
// how many entries there are. The entries themselves are made into cards by a second read.
struct Survey {
    std::vector<std::string> groups;
    std::set<std::string> known;
    std::size_t entries = 0;

    void addGroup(const std::string& group) {
        if (known.insert(group).second) groups.push_back(group);
    }
};

Result<Survey> surveyExport(const std::string& path) {
    Survey survey;
    const ForeignExportHandler handler{[&](const std::string& group) { survey.addGroup(group); },
                                       [&](const ForeignEntry& entry) {
                                           survey.addGroup(entry.group);
                                           ++survey.entries;
                                           return Status{};
                                       }};
    auto read = readForeignExport(path, handler);
    if (!read.ok()) return read.failure();
    return survey;
}

bool isInGroups(const std::string& path, const std::vector<std::string>& groups) {
    for (const std::string& group : groups) {
        if (path == group || path.rfind(group + "/", 0) == 0) return true;
    }
    return false;
}

// Which groups' categories are protected: all of them unless the user opts out, and then
// those named with --protect.
struct Protection {
    bool all = true;
    std::vector<std::string> groups;

    bool covers(const std::string& group) const { return all || isInGroups(group, groups); }
};

struct TargetCategory {
    std::uint32_t id = 0;
    bool isProtected = false;
};

// A path as the user types it into a shell: quoted only where the shell would split or read it.
std::string shellWord(std::string_view path) {
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._-+,:@").find(c) != std::string_view::npos;
    });
    return plain ? std::string(path) : quoted(path);
}

// What a category already in the wallet and not protected needs before protected cards go in.
Failure unprotectedTarget(const WalletSession& session, std::string_view name, bool byDefault) {
    std::string message = "category " + quoted(name) + " is in the wallet and not protected; protect it first: " +
                          std::string(kProgramName) + " set-category " + shellWord(session.path()) + " " +
                          quoted(name) + " --protected";
    if (byDefault) message += " (or import with --no-protect)";
    return fail(ExitCode::Failure, std::move(message));
}

// The wallet as it will be: the new records behind the old ones, ids from the header's
// counter, the counter moved past them.
class ImportPlan {
public:
    ImportPlan(WalletSession& session, const store::CardViewDefaults& defaults, std::uint32_t lastId,
               std::string sourcePath)
        : session_(session), defaults_(defaults), lastId_(lastId), now_(session.wallet().services().clock.localNow()),
          sourcePath_(std::move(sourcePath)) {}

    Status addCategories(const std::vector<std::string>& groups, const Protection& protection) {
        std::map<std::u16string, TargetCategory> existing;
        for (const auto& category : session_.records().listCategories()) {
            existing.emplace(category.name(), TargetCategory{category.id(), category.isProtected()});
        }
        for (const std::string& group : groups) {
            if (targets_.count(group)) continue;
            const std::u16string name = storedName("category", group.empty() ? kNoGroup : group, summary_);
            const bool protect = protection.covers(group);
            if (const auto found = existing.find(name); found != existing.end()) {
                // Cards meant to be protected must not land in the clear.
                if (protect && !found->second.isProtected) {
                    return unprotectedTarget(session_, store::utf16ToUtf8(name), protection.all);
                }
                targets_.emplace(group, found->second);
                continue;
            }
            store::CategoryRecord record;
            record.setId(++lastId_);
            record.setWrittenAt(now_);
            record.setProtected(protect ? 1 : 0);
            record.setDefaultForm(kLoginFormId);
            record.setIcon(loginForm().icon);
            record.setName(name);
            categoryBytes_.insert(categoryBytes_.end(), record.bytes().begin(), record.bytes().end());
            targets_.emplace(group, TargetCategory{record.id(), record.isProtected()});
            existing.emplace(name, targets_.at(group));
            ++newCategories_;
        }
        return {};
    }

    // Also true when a group was matched to a protected category already in the wallet, and for a
    // protected group without entries.
    bool needsKey() const {
        for (const auto& [group, target] : targets_) {
            if (target.isProtected) return true;
        }
        return false;
    }

    // The entry's card, handed to put. The export is read twice: a second read that finds what
    // the first did not (the file changed in between) is refused.
    Status addCard(const ForeignEntry& entry, const store::RecordSink& put) {
        const auto found = targets_.find(entry.group);
        if (found == targets_.end() || cards_ == expectedCards_) return changedExport();
        const TargetCategory& target = found->second;
        const bool login = !entry.userName.empty() || !entry.password.empty() || !entry.url.empty();
        const forms::CardForm& form = login ? loginForm() : *session_.forms().findForm(kNoteFormId);
        const std::string title = entry.title.empty() ? std::string(kUntitled) : entry.title;
        store::CardRecord record = newCardRecord(form, target.id, {}, defaults_);
        record.setName(storedName("card", title, summary_));

        CardBody body = emptyCardBody(form);
        std::string extraNotes;
        if (login) {
            putValue(title, form, body, kAddressField, entry.url, extraNotes);
            putValue(title, form, body, kUserField, entry.userName, extraNotes);
            putValue(title, form, body, kPasswordField, entry.password, extraNotes);
        }
        for (const auto& [key, value] : entry.others) extraNotes += key + ": " + value + "\n";
        body.notes = entry.notes;
        if (!extraNotes.empty()) body.notes += (body.notes.empty() ? "" : "\n\n") + extraNotes.substr(0, extraNotes.size() - 1);
        store::wipeString(extraNotes);
        for (const std::string& file : entry.attachments) {
            summary_.leftOut.push_back("card " + quoted(title) + ": attached file " + quoted(file));
        }
        auto payload = buildPayload(body);
        if (!payload.ok()) return payload.failure();
        appendCard(record, target.isProtected, payload.value(), put);
        return {};
    }

    Status checkAllCards() const { return cards_ == expectedCards_ ? Status{} : changedExport(); }
    void expectCards(std::size_t cards) { expectedCards_ = cards; }
    const std::vector<std::uint8_t>& categoryBytes() const { return categoryBytes_; }
    std::uint32_t lastId() const { return lastId_; }
    std::uint32_t newCategories() const { return newCategories_; }
    std::uint32_t cards() const { return cards_; }
    Summary& summary() { return summary_; }

private:
    Failure changedExport() const {
        return fail(ExitCode::Failure, "cannot import " + sourcePath_ + ": it changed while it was read");
    }

    const forms::CardForm& loginForm() const { return *session_.forms().findForm(kLoginFormId); }

    // A value longer than a field holds goes whole into the notes instead.
    void putValue(const std::string& title, const forms::CardForm& form, CardBody& body, std::size_t field,
                  const std::string& value, std::string& extraNotes) {
        if (value.size() <= forms::kMaxValueBytes) {
            body.fields[field].value = value;
            return;
        }
        const std::string label = fieldLabel(form.fields[field]);
        extraNotes += label + ": " + value + "\n";
        summary_.cut.push_back("card " + quoted(title) + ": the " + label + " is longer than a field holds (" +
                               std::to_string(forms::kMaxValueBytes) + " bytes); it is in the notes");
    }

    void appendCard(store::CardRecord& record, bool encipher, std::vector<std::uint8_t>& payload,
                    const store::RecordSink& put) {
        record.setId(++lastId_);
        record.setEnciphered(encipher ? 1 : 0);
        record.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
        record.setWrittenAt(now_);
        if (encipher) store::applyWalletCipher(session_.wallet().key(), payload.data(), payload.size());
        cardBytes_.assign(record.bytes().begin(), record.bytes().end());
        cardBytes_.insert(cardBytes_.end(), payload.begin(), payload.end());
        wipeBytes(payload);
        put(cardBytes_);
        wipeBytes(cardBytes_);
        ++cards_;
    }

    WalletSession& session_;
    const store::CardViewDefaults& defaults_;
    std::uint32_t lastId_;
    const store::DateTime now_;  // every record is written at the same moment
    const std::string sourcePath_;
    std::map<std::string, TargetCategory> targets_;
    std::vector<std::uint8_t> categoryBytes_;
    std::vector<std::uint8_t> cardBytes_;  // one card's record on its way out
    std::size_t expectedCards_ = 0;
    // Categories that were already in the wallet are not counted, even when they take cards.
    std::uint32_t newCategories_ = 0;
    std::uint32_t cards_ = 0;
    Summary summary_;
};

Status checkProtectedGroups(const std::vector<std::string>& known, const std::vector<std::string>& groups,
                            const std::string& path) {
    for (const std::string& group : groups) {
        const bool found = std::any_of(known.begin(), known.end(), [&](const std::string& path) {
            return isInGroups(path, {group});
        });
        if (!found) return fail(ExitCode::NotFound, "no group '" + group + "' in " + path);
    }
    return {};
}

void writeSummary(std::ostream& out, ImportPlan& plan) {
    out << "imported " << plan.cards() << (plan.cards() == 1 ? " card" : " cards") << " into "
        << plan.newCategories() << (plan.newCategories() == 1 ? " new category" : " new categories") << '\n';
    const Summary& summary = plan.summary();
    if (!summary.cut.empty()) out << "cut to fit the wallet:\n";
    for (const auto& line : summary.cut) out << "  " << line << '\n';
    if (!summary.leftOut.empty()) out << "not imported:\n";
    for (const auto& line : summary.leftOut) out << "  " << line << '\n';
}

}  // namespace

std::string_view ImportCommand::details() const {
    return "FILE is what KeePassXC's 'export --format xml' (KeePass 2 XML) or its CSV export writes.\n"
           "Groups become categories named by their path below the top group (\"Banking/Cards\");\n"
           "entries of the top group go into a category of its name, and a category of the same\n"
           "name already in the wallet takes them. An entry with a user name, password or URL\n"
           "becomes a \"Web site\" card (Web address, User name, Password), any other a \"Note\"\n"
           "card; the title is the card's name and the entry's notes its notes. Custom attributes,\n"
           "the CSV's TOTP column and values longer than a field holds (255 bytes) are added to\n"
           "the notes as \"Key: value\" lines. Attached files and the recycle bin are not imported.\n"
           "Every category the import makes is protected (the password is asked), and a category\n"
           "already in the wallet that takes cards must be protected already (see set-category).\n"
           "--no-protect leaves them unprotected but for the groups named with --protect (and\n"
           "their subgroups), which may be repeated. Names longer than a wallet keeps are cut,\n"
           "and the summary lists each cut and whatever was left out.\n\n"
           "The file is read twice, for its groups and then for its entries, and each card is\n"
           "written as it is read into a new wallet file that takes the wallet's place in one\n"
           "step, synced: a failure leaves the wallet as it was. A file with a document type\n"
           "declaration or entity references, a text over 16 MiB or elements nested over 128 deep\n"
           "is refused.";
}

ArgSpec ImportCommand::arguments() const {
    return {{{kNoProtect, "", false, "leave the new categories unprotected"},
             {kProtect, "GROUP", true, "with --no-protect: protect this group's categories all the same"}},
            2,
            2};
}

// The second read of the export: each entry made into its card and handed to put as it comes.
Status writeCards(ImportPlan& plan, const std::string& sourcePath, const store::RecordSink& put) {
    put(plan.categoryBytes());
    const ForeignExportHandler handler{[](const std::string&) {},
                                       [&](const ForeignEntry& entry) { return plan.addCard(entry, put); }};
    auto read = readForeignExport(sourcePath, handler);
    if (!read.ok()) return read.failure();
    if (read->recycleBinLeftOut) plan.summary().leftOut.push_back("the recycle bin");
    return plan.checkAllCards();
}

Status ImportCommand::run(Context& context, const ParsedArgs& args) {
    const std::string& sourcePath = args.positionals()[1];
    auto survey = surveyExport(sourcePath);
    if (!survey.ok()) return survey.failure();
    const std::vector<std::string>& groups = survey->groups;
    const Protection protection{!args.has(kNoProtect), args.values(kProtect)};
    if (Status checked = checkProtectedGroups(groups, protection.groups, sourcePath); !checked.ok()) {
        return checked;
    }
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();

    store::CardViewDefaults defaults{};
    if (!session.wallet().getSettings(nullptr, &defaults, nullptr)) {
        if (Status read = readCheck(session); !read.ok()) return read;
        return fail(ExitCode::Damaged, session.path() + " is damaged: its header cannot be read");
    }
    const std::uint32_t lastId = session.wallet().header().nextRecordId();
    const std::size_t records = groups.size() + survey->entries;
    if (records > std::numeric_limits<std::uint32_t>::max() - lastId) {
        return fail(ExitCode::Failure, "the wallet has no ids left for " + std::to_string(records) + " records");
    }
    ImportPlan plan(session, defaults, lastId, sourcePath);
    plan.expectCards(survey->entries);
    Status planned = plan.addCategories(groups, protection);
    if (Status read = readCheck(session); !read.ok()) return read;
    if (!planned.ok()) return planned;
    if (plan.needsKey()) {
        if (Status unlocked = session.unlock(); !unlocked.ok()) return unlocked;
    }

    // The header is written first, so its counter is moved past every id the cards may take.
    store::WalletHeader header = session.wallet().header();
    header.setNextRecordId(lastId + static_cast<std::uint32_t>(plan.newCategories() + survey->entries));
    Status made;
    const bool written = session.wallet().rewrite(header, [](const auto&, auto&) { return true; },
                                                  [&](const store::RecordSink& put) {
                                                      made = writeCards(plan, sourcePath, put);
                                                      return made.ok();
                                                  });
    if (!made.ok()) return made;
    if (!written) return writeFailed(session, "the import");
    writeSummary(context.out, plan);
    return {};
}

}  // namespace stashfolio::cli
