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
#include "store/bytes.h"
#include "store/format.h"
#include "store/name_pool.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kCategory = "--category";

struct ListedCard {
    std::uint32_t id;
    std::uint32_t form;
    store::NamePool::Span name;
};

struct CategoryEntry {
    store::CategoryRecord record;
    std::u16string name;
    std::vector<ListedCard> cards;
};

// Categories by name with their cards by name, as the wallet tree shows them; cards whose
// category is missing (a damaged wallet) come last, under the id they name.
struct Listing {
    store::NamePool names;
    std::vector<CategoryEntry> categories;
    std::map<std::uint32_t, std::vector<ListedCard>> orphans;
};

// Stable, so equal names keep their file order. Cards often lie in the file in name order
// already (an import writes them so), which one pass tells.
void sortCards(std::vector<ListedCard>& cards, const store::NamePool& names) {
    const auto inOrder = [&](const ListedCard& a, const ListedCard& b) { return names.inOrder(a.name, b.name); };
    if (!std::is_sorted(cards.begin(), cards.end(), inOrder)) std::stable_sort(cards.begin(), cards.end(), inOrder);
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
    // Room for as many cards as the file could hold: only the memory filled is ever touched.
    cards.reserve(static_cast<std::size_t>(session.wallet().fileSize() / store::format::kRecordSize));
    const std::optional<CardNameFilter> named = only ? std::optional<CardNameFilter>(*only) : std::nullopt;
    std::unordered_map<std::uint32_t, bool> mayBeNamed;
    session.records().visitRecords([&](const store::WalkedRecord& record) {
        if (record.kind == store::RecordKind::Category) {
            const store::CategoryRecord& category = categories.emplace_back(record.category());
            if (named) mayBeNamed[category.id()] |= named->match(record) != CardNameFilter::Match::None;
            return;
        }
        if (named) {
            const auto known = mayBeNamed.find(record.cardCategory());
            if (known != mayBeNamed.end() && !known->second) return;
        }
        const ListedCard card{record.id(), store::getU32(record.bytes + store::format::card::kForm),
                              listing.names.add(record.bytes + store::format::card::kName)};
        cards.emplace_back(record.cardCategory(), card);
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
    std::unordered_map<std::uint32_t, std::size_t> positionOf;
    for (const auto& category : categories) {
        if (onlyId && category.id() != *onlyId) continue;
        positionOf.emplace(category.id(), listing.categories.size());
        listing.categories.push_back({category, category.name(), {}});
    }
    for (const auto& [categoryId, card] : cards) {
        const auto at = positionOf.find(categoryId);
        if (at != positionOf.end()) {
            listing.categories[at->second].cards.push_back(card);
        } else if (!onlyId) {
            listing.orphans[categoryId].push_back(card);
        }
    }
    std::stable_sort(listing.categories.begin(), listing.categories.end(),
                     [](const CategoryEntry& a, const CategoryEntry& b) { return store::namesInOrder(a.name, b.name); });
    for (auto& entry : listing.categories) sortCards(entry.cards, listing.names);
    for (auto& [id, orphans] : listing.orphans) sortCards(orphans, listing.names);
    return listing;
}

// A name as the terminal gets it: plain ASCII as it is, anything else made printable.
void appendName(std::string& out, std::u16string_view name) {
    const std::size_t at = out.size();
    out.resize(at + name.size());
    char* text = out.data() + at;
    for (const char16_t c : name) {
        if (c < 0x20 || c >= 0x7F) {
            out.resize(at);
            out.append(printable(store::utf16ToUtf8(name)));
            return;
        }
        *text++ = static_cast<char>(c);
    }
}

// Form names looked up once per form, not once per card.
class FormNames {
public:
    explicit FormNames(const forms::FormCatalog& forms) : forms_(forms) {}
    // The returned reference stays good while further forms are added, since a std::map does not
    // move its elements on insertion.
    const std::string& text(std::uint32_t form) {
        auto at = names_.find(form);
        if (at == names_.end()) at = names_.emplace(form, formNameOrUnknown(forms_, form)).first;
        return at->second;
    }
    // Asked separately because text() yields a string for an unknown form too, and the JSON output
    // has to tell the two cases apart.
    bool known(std::uint32_t form) const { return forms_.findForm(form) != nullptr; }

private:
    // Only a reference is kept, so the catalog must outlive this object.
    const forms::FormCatalog& forms_;
    std::map<std::uint32_t, std::string> names_;
};

// Text is handed to the stream a block at a time, so its memory does not grow with the wallet.
class BlockOutput {
public:
    explicit BlockOutput(std::ostream& stream) : stream_(stream) { text_.reserve(kBlock + 4096); }
    ~BlockOutput() { flush(); }
    std::string& text() { return text_; }
    void lineDone() {
        if (text_.size() >= kBlock) flush();
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    void flush() {
        stream_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
    std::ostream& stream_;
    std::string text_;
};

void writeCardLines(BlockOutput& output, FormNames& forms, const store::NamePool& names, const std::vector<ListedCard>& cards) {
    std::map<std::uint32_t, std::string> shownForms;
    for (const auto& card : cards) {
        auto form = shownForms.find(card.form);
        if (form == shownForms.end()) form = shownForms.emplace(card.form, printable(forms.text(card.form))).first;
        std::array<char, 16> id{};
        char* idEnd = std::to_chars(id.data(), id.data() + id.size(), card.id).ptr;
        std::string& out = output.text();
        out.append("  ");
        appendName(out, names.view(card.name));
        out.append("  [").append(id.data(), static_cast<std::size_t>(idEnd - id.data()));
        out.append("]  ").append(form->second).push_back('\n');
        output.lineDone();
    }
}

void writeText(std::ostream& stream, FormNames& forms, const Listing& listing) {
    BlockOutput output(stream);
    for (const auto& entry : listing.categories) {
        std::string& out = output.text();
        appendName(out, entry.name);
        out += "  [" + std::to_string(entry.record.id()) + "]" + (entry.record.isProtected() ? "  (protected)" : "") + '\n';
        writeCardLines(output, forms, listing.names, entry.cards);
    }
    for (const auto& [categoryId, cards] : listing.orphans) {
        output.text() += "(missing category " + std::to_string(categoryId) + ")\n";
        writeCardLines(output, forms, listing.names, cards);
    }
}

Json cardsJson(FormNames& forms, const store::NamePool& names, const std::vector<ListedCard>& cards) {
    Json list = Json::array();
    for (const auto& card : cards) {
        Json& item = list.push(Json::object());
        item.set("id", card.id);
        item.set("name", store::utf16ToUtf8(names.view(card.name)));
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
        item.set("name", store::utf16ToUtf8(entry.name));
        item.set("protected", entry.record.isProtected());
        item.set("defaultForm", entry.record.defaultForm());
        item.set("icon", entry.record.icon());
        item.set("cards", cardsJson(forms, listing.names, entry.cards));
    }
    Json& orphans = root.set("cardsWithoutCategory", Json::array());
    for (const auto& [categoryId, cards] : listing.orphans) {
        Json& item = orphans.push(Json::object());
        item.set("category", categoryId);
        item.set("cards", cardsJson(forms, listing.names, cards));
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
    // The two numbers bound the count of positionals: exactly one, the wallet, which lets run take
    // positionals()[0] without a test.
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
