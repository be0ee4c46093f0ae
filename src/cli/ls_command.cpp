#include <algorithm>
#include <map>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/lookup.h"
#include "cli/texts.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kCategory = "--category";

// A name decoded once: the sort key (UTF-16 with ASCII letters folded, which orders as the
// wallet's name comparators do) and the text that is printed.
struct ListedName {
    std::u16string key;
    std::string text;
};

ListedName listedName(const std::u16string& name) {
    ListedName listed{name, store::utf16ToUtf8(name)};
    for (char16_t& unit : listed.key) {
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    }
    return listed;
}

struct ListedCard {
    std::uint32_t id;
    std::uint32_t form;
    ListedName name;
};

struct CategoryEntry {
    store::CategoryRecord record;
    ListedName name;
    std::vector<ListedCard> cards;
};

// Categories by name with their cards by name, as the wallet tree shows them; cards whose
// category is missing (a damaged wallet) come last, under the id they name.
struct Listing {
    std::vector<CategoryEntry> categories;
    std::map<std::uint32_t, std::vector<ListedCard>> orphans;
};

// Stable, so equal names keep their file order.
template <typename Item>
void sortByKey(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name.key < b.name.key; });
}

// Only the cards of `only` when it is given.
Listing makeListing(const store::WalletListing& all, const store::CategoryRecord* only) {
    Listing listing;
    std::map<std::uint32_t, std::size_t> positionOf;
    for (const auto& category : all.categories) {
        if (only && category.id() != only->id()) continue;
        positionOf.emplace(category.id(), listing.categories.size());
        listing.categories.push_back({category, listedName(category.name()), {}});
    }
    for (const auto& card : all.cards) {
        const auto at = positionOf.find(card.category());
        if (only && at == positionOf.end()) continue;
        ListedCard listed{card.id(), card.form(), listedName(card.name())};
        if (at != positionOf.end()) {
            listing.categories[at->second].cards.push_back(std::move(listed));
        } else {
            listing.orphans[card.category()].push_back(std::move(listed));
        }
    }
    sortByKey(listing.categories);
    for (auto& entry : listing.categories) sortByKey(entry.cards);
    for (auto& [id, cards] : listing.orphans) sortByKey(cards);
    return listing;
}

// Form names looked up once per form, not once per card.
class FormNames {
public:
    explicit FormNames(const forms::FormCatalog& forms) : forms_(forms) {}
    const std::string& text(std::uint32_t form) {
        auto at = names_.find(form);
        if (at == names_.end()) at = names_.emplace(form, formNameOrUnknown(forms_, form)).first;
        return at->second;
    }
    bool known(std::uint32_t form) const { return forms_.findForm(form) != nullptr; }

private:
    const forms::FormCatalog& forms_;
    std::map<std::uint32_t, std::string> names_;
};

void writeCardLines(std::string& out, FormNames& forms, const std::vector<ListedCard>& cards) {
    std::map<std::uint32_t, std::string> shownForms;
    for (const auto& card : cards) {
        auto form = shownForms.find(card.form);
        if (form == shownForms.end()) form = shownForms.emplace(card.form, printable(forms.text(card.form))).first;
        out += "  ";
        out += printable(card.name.text);
        out += "  [" + std::to_string(card.id) + "]  ";
        out += form->second;
        out += '\n';
    }
}

void writeText(std::ostream& stream, FormNames& forms, const Listing& listing) {
    std::string out;
    for (const auto& entry : listing.categories) {
        out += printable(entry.name.text) + "  [" + std::to_string(entry.record.id()) + "]" +
               (entry.record.isProtected() ? "  (protected)" : "") + '\n';
        writeCardLines(out, forms, entry.cards);
    }
    for (const auto& [categoryId, cards] : listing.orphans) {
        out += "(missing category " + std::to_string(categoryId) + ")\n";
        writeCardLines(out, forms, cards);
    }
    stream << out;
}

Json cardsJson(FormNames& forms, const std::vector<ListedCard>& cards) {
    Json list = Json::array();
    for (const auto& card : cards) {
        Json& item = list.push(Json::object());
        item.set("id", card.id);
        item.set("name", card.name.text);
        item.set("form", card.form);
        item.set("formName", forms.known(card.form) ? Json(forms.text(card.form)) : Json());
    }
    return list;
}

void writeJson(std::ostream& out, FormNames& forms, const Listing& listing) {
    Json root = Json::object();
    Json& categories = root.set("categories", Json::array());
    for (const auto& entry : listing.categories) {
        Json& item = categories.push(Json::object());
        item.set("id", entry.record.id());
        item.set("name", entry.name.text);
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
           "for it whenever it is opened. A password given with --password-stdin is checked all\n"
           "the same: a wrong one ends with exit code 4. --category lists that category alone\n"
           "(its id or name).";
}

ArgSpec LsCommand::arguments() const {
    return {{{kJson, "", false, "write JSON"}, {kCategory, "CAT", false, "list only this category"}}, 1, 1};
}

Status LsCommand::run(Context& context, const ParsedArgs& args) {
    auto session = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!session.ok()) return session.failure();
    WalletSession& opened = *session.value();
    if (context.passwordFromStdin) {
        if (Status unlocked = opened.unlock(); !unlocked.ok()) return unlocked;
    }
    const auto all = opened.records().listAll();
    if (Status read = readCheck(opened); !read.ok()) return read;
    std::optional<store::CategoryRecord> only;
    if (const auto wanted = args.value(kCategory)) {
        auto category = findCategory(all.categories, *wanted);
        if (!category.ok()) return category.failure();
        only = category.value();
    }
    const Listing listing = makeListing(all, only ? &*only : nullptr);
    FormNames forms(opened.forms());
    if (args.has(kJson)) {
        writeJson(context.out, forms, listing);
    } else {
        writeText(context.out, forms, listing);
    }
    return {};
}

}  // namespace stashfolio::cli
