#include <algorithm>
#include <map>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";

using store::WalletRecords;

struct CategoryEntry {
    store::CategoryRecord record;
    std::vector<store::CardRecord> cards;
};

// Categories by name with their cards by name, as the wallet tree shows them; cards whose
// category is missing (a damaged wallet) come last, under the id they name.
struct Listing {
    std::vector<CategoryEntry> categories;
    std::map<std::uint32_t, std::vector<store::CardRecord>> orphans;
};

template <typename Record, typename Compare>
void sortByName(std::vector<Record>& records, Compare compare) {
    std::stable_sort(records.begin(), records.end(),
                     [compare](const Record& a, const Record& b) { return compare(a, b) < 0; });
}

Listing makeListing(store::WalletListing all) {
    sortByName(all.categories, &WalletRecords::compareCategoryNames);
    sortByName(all.cards, &WalletRecords::compareCardNames);
    Listing listing;
    std::map<std::uint32_t, std::size_t> positionOf;
    for (const auto& category : all.categories) {
        positionOf.emplace(category.id(), listing.categories.size());
        listing.categories.push_back({category, {}});
    }
    for (const auto& card : all.cards) {
        const auto at = positionOf.find(card.category());
        if (at != positionOf.end()) {
            listing.categories[at->second].cards.push_back(card);
        } else {
            listing.orphans[card.category()].push_back(card);
        }
    }
    return listing;
}

void writeCardLines(std::ostream& out, const forms::FormCatalog& forms, const std::vector<store::CardRecord>& cards) {
    for (const auto& card : cards) {
        out << "  " << printable(nameOf(card)) << "  [" << card.id() << "]  "
            << printable(formNameOrUnknown(forms, card.form())) << '\n';
    }
}

void writeText(std::ostream& out, const forms::FormCatalog& forms, const Listing& listing) {
    for (const auto& entry : listing.categories) {
        out << printable(nameOf(entry.record)) << "  [" << entry.record.id() << "]"
            << (entry.record.isProtected() ? "  (protected)" : "") << '\n';
        writeCardLines(out, forms, entry.cards);
    }
    for (const auto& [categoryId, cards] : listing.orphans) {
        out << "(missing category " << categoryId << ")\n";
        writeCardLines(out, forms, cards);
    }
}

Json cardsJson(const forms::FormCatalog& forms, const std::vector<store::CardRecord>& cards) {
    Json list = Json::array();
    for (const auto& card : cards) {
        Json& item = list.push(Json::object());
        item.set("id", card.id());
        item.set("name", nameOf(card));
        item.set("form", card.form());
        item.set("formName", forms.findForm(card.form()) ? Json(formNameOrUnknown(forms, card.form())) : Json());
    }
    return list;
}

void writeJson(std::ostream& out, const forms::FormCatalog& forms, const Listing& listing) {
    Json root = Json::object();
    Json& categories = root.set("categories", Json::array());
    for (const auto& entry : listing.categories) {
        Json& item = categories.push(Json::object());
        item.set("id", entry.record.id());
        item.set("name", nameOf(entry.record));
        item.set("protected", entry.record.isProtected());
        item.set("defaultForm", entry.record.defaultForm());
        item.set("icon", entry.record.icon());
        item.set("cards", cardsJson(forms, entry.cards));
    }
    Json& orphans = root.set("cardsWithoutCategory", Json::array());
    for (const auto& [categoryId, cards] : listing.orphans) {
        Json& item = orphans.push(Json::object());
        item.set("category", categoryId);
        item.set("cards", cardsJson(forms, cards));
    }
    root.write(out);
}

}  // namespace

std::string_view LsCommand::details() const {
    return "Names are kept plain in a wallet, so no password is needed unless the wallet asks\n"
           "for it whenever it is opened.";
}

ArgSpec LsCommand::arguments() const { return {{{kJson, "", false, "write JSON"}}, 1, 1}; }

Status LsCommand::run(Context& context, const ParsedArgs& args) {
    auto session = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!session.ok()) return session.failure();
    auto all = session.value()->records().listAll();
    if (Status read = readCheck(*session.value()); !read.ok()) return read;
    const Listing listing = makeListing(std::move(all));
    const auto& forms = session.value()->forms();
    if (args.has(kJson)) {
        writeJson(context.out, forms, listing);
    } else {
        writeText(context.out, forms, listing);
    }
    return {};
}

}  // namespace stashfolio::cli
