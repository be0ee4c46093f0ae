#include <map>
#include <vector>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/texts.h"
#include "cli/wallet_forms.h"
#include "forms/card_search.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";

// The protected categories' cards are enciphered: searching their payloads needs the key.
Status unlockIfAnyProtected(WalletSession& session, const std::vector<store::CategoryRecord>& categories) {
    for (const auto& category : categories) {
        // The first protected category settles it: one unlock serves the whole wallet, so the rest
        // need no look.
        if (category.isProtected()) return session.unlock();
    }
    return {};
}

std::map<std::uint32_t, std::string> categoryNames(const std::vector<store::CategoryRecord>& categories) {
    std::map<std::uint32_t, std::string> names;
    // If an id occurs twice, emplace keeps the name of the first category.
    for (const auto& category : categories) names.emplace(category.id(), nameOf(category));
    return names;
}

struct NamedHit {
    const forms::SearchResult& hit;
    const std::string& category;
};

// Each hit with its category's name, before anything is written. The listing and the search
// are two walks of the file; a hit whose category the listing lacks means the file changed
// between them, and nothing is shown rather than a half.
Result<std::vector<NamedHit>> namedHits(WalletSession& session, const forms::CardSearch& search,
                                        const std::map<std::uint32_t, std::string>& categories) {
    std::vector<NamedHit> hits;
    for (std::size_t i = 0; i < search.resultCount(); ++i) {
        const forms::SearchResult& hit = *search.resultAt(i);
        const auto category = categories.find(hit.categoryId);
        if (category == categories.end()) {
            return fail(ExitCode::Io, "cannot read " + session.path() + ": it changed while it was searched");
        }
        hits.push_back({hit, category->second});
    }
    return hits;
}

}  // namespace

std::string_view SearchCommand::details() const {
    return "Looks for TEXT, without regard to letter case, in every card's name, field values,\n"
           "notes and file names, protected categories included (the password is asked when\n"
           "the wallet has any). One trailing space of TEXT is dropped. Hits are listed in the\n"
           "order of the categories and cards in the file, with their category and form.";
}

ArgSpec SearchCommand::arguments() const { return {{{kJson, "", false, "write JSON"}}, 2, 2}; }

Status SearchCommand::run(Context& context, const ParsedArgs& args) {
    auto session = openWallet(context, args.positionals()[0]);
    if (!session.ok()) return session.failure();
    WalletSession& opened = *session.value();
    // One listing serves the password question and the names of the hits' categories.
    const std::vector<store::CategoryRecord> listed = opened.records().listCategories();
    if (Status read = readCheck(opened); !read.ok()) return read;
    if (Status unlocked = unlockIfAnyProtected(opened, listed); !unlocked.ok()) return unlocked;
    const forms::FormCatalog& forms = opened.forms();
    forms::CardSearch search;
    search.search(args.positionals()[1], opened.wallet());
    if (Status read = readCheck(opened); !read.ok()) return read;
    const auto categories = categoryNames(listed);
    auto hits = namedHits(opened, search, categories);
    if (!hits.ok()) return hits.failure();
    Json list = Json::array();
    for (const NamedHit& named : hits.value()) {
        const forms::SearchResult& hit = named.hit;
        const std::string form = searchFormName(forms, hit.formId);
        if (!args.has(kJson)) {
            context.out << printable(named.category) << "  /  " << printable(hit.name) << "  [" << hit.cardId
                        << "]  " << printable(form) << '\n';
            continue;
        }
        Json& item = list.push(Json::object());
        item.set("id", hit.cardId);
        item.set("name", hit.name);
        item.set("category", hit.categoryId);
        item.set("categoryName", named.category);
        item.set("form", hit.formId);
        item.set("formName", form);
        item.set("icon", hit.icon);
    }
    if (args.has(kJson)) list.write(context.out);
    return {};
}

}  // namespace stashfolio::cli
