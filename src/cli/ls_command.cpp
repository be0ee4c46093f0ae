#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <unordered_map>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/conflict_notice.h"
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

// One walk: the categories, and of each card (of `only`, when it is given) what is listed;
// the card records themselves are not kept. With `only`, a card is kept when its category may
// be the one named (which findCategory decides once all are known) or is not known yet, so
// the memory taken follows the cards listed, not the wallet.
Listing makeListing(WalletSession& session, const std::optional<std::string>& only,
                    std::optional<Failure>& failure) {
    Listing listing;
    std::vector<store::CategoryRecord> categories;
    std::vector<std::pair<std::uint32_t, ListedCard>> cards;
    const std::optional<CardNameFilter> named = only ? std::optional<CardNameFilter>(*only) : std::nullopt;
    std::unordered_map<std::uint32_t, bool> mayBeNamed;
    session.records().visitRecords([&](const store::WalkedRecord& record) {
        if (record.kind == store::RecordKind::Category) {
            const store::CategoryRecord& category = categories.emplace_back(record.category());
            if (named) mayBeNamed[category.id()] |= named->match(category.id(), category.name()) != CardNameFilter::Match::None;
            return;
        }
        if (named) {
            const auto known = mayBeNamed.find(record.cardCategory());
            if (known != mayBeNamed.end() && !known->second) return;
        }
        const store::CardRecord card = record.card();
        cards.emplace_back(card.category(), ListedCard{card.id(), card.form(), listedName(card.name())});
    });
    if (Status read = readCheck(session); !read.ok()) {
        failure = read.failure();
        return listing;
    }
    std::optional<std::uint32_t> onlyId;
    if (only) {
        auto category = findCategory(categories, *only);
        if (!category.ok()) {
            failure = category.failure();
            return listing;
        }
        onlyId = category->id();
    }
    std::map<std::uint32_t, std::size_t> positionOf;
    for (const auto& category : categories) {
        if (onlyId && category.id() != *onlyId) continue;
        positionOf.emplace(category.id(), listing.categories.size());
        listing.categories.push_back({category, listedName(category.name()), {}});
    }
    for (auto& [categoryId, card] : cards) {
        const auto at = positionOf.find(categoryId);
        if (at != positionOf.end()) {
            listing.categories[at->second].cards.push_back(std::move(card));
        } else if (!onlyId) {
            listing.orphans[categoryId].push_back(std::move(card));
        }
    }
    sortByKey(listing.categories);
    for (auto& entry : listing.categories) sortByKey(entry.cards);
    for (auto& [id, orphans] : listing.orphans) sortByKey(orphans);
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
    out.reserve(out.size() + cards.size() * 48);
    for (const auto& card : cards) {
        auto form = shownForms.find(card.form);
        if (form == shownForms.end()) form = shownForms.emplace(card.form, printable(forms.text(card.form))).first;
        std::array<char, 16> id{};
        char* idEnd = std::to_chars(id.data(), id.data() + id.size(), card.id).ptr;
        out.append("  ").append(printable(card.name.text)).append("  [").append(id.data(), static_cast<std::size_t>(idEnd - id.data()));
        out.append("]  ").append(form->second).push_back('\n');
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
    std::optional<Failure> failure;
    const Listing listing = makeListing(opened, args.value(kCategory), failure);
    if (failure) return *failure;
    noteConflictCopies(context, opened.path());
    FormNames forms(opened.forms());
    if (args.has(kJson)) {
        writeJson(context.out, forms, listing);
    } else {
        writeText(context.out, forms, listing);
    }
    return {};
}

}  // namespace stashfolio::cli
