#include "cli/lookup.h"

#include <algorithm>
#include <string>

#include "cli/args.h"
#include "cli/texts.h"
#include "store/format.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

// Changes only A to Z, so 'Q' becomes 'q' while accented letters stay as they are. The bytes of a
// multibyte UTF-8 character lie outside that range, so the same code serves UTF-8 and UTF-16 text.
template <typename Char>
Char foldAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Text>
bool equalIgnoringAsciiCase(const Text& a, const Text& b) {
    // The sizes must be compared first, because std::equal is given no end for b and would read
    // past a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) { return foldAscii(x) == foldAscii(y); });
}

std::string idList(const std::vector<std::uint32_t>& ids) {
    std::string list;
    for (const std::uint32_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

// Called with two or more ids, hence the plural kinds. Ids 3 and 7 are listed as "(ids 3, 7)".
Failure ambiguous(std::string_view given, std::string_view kinds, const std::vector<std::uint32_t>& ids) {
    return fail(ExitCode::Failure, "'" + std::string(given) + "' names " + std::to_string(ids.size()) +
                                       " " + std::string(kinds) + " (ids " + idList(ids) +
                                       "); name one by its id");
}

Failure notFound(std::string_view kind, std::string_view given) {
    return fail(ExitCode::NotFound, "no " + std::string(kind) + " '" + std::string(given) + "'");
}

Failure fieldNotFound(const forms::CardForm& form, std::string_view given) {
    return fail(ExitCode::NotFound, "form '" + formName(form) + "' has no field '" + std::string(given) + "'");
}

// Ids of the candidates whose key matches, first exactly, else ignoring ASCII case.
template <typename Item, typename Key, typename GetKey, typename GetId>
std::vector<std::uint32_t> matchingIds(const std::vector<Item>& items, const Key& wanted, GetKey key, GetId id) {
    std::vector<std::uint32_t> exact;
    std::vector<std::uint32_t> folded;
    for (const auto& item : items) {
        const Key k = key(item);
        if (k == wanted) exact.push_back(id(item));
        else if (equalIgnoringAsciiCase(k, wanted)) folded.push_back(id(item));
    }
    // One exact match hides all the folded ones. With records "Bank" and "BANK", the name "Bank"
    // finds the first alone, while "bank" matches both and is ambiguous.
    return exact.empty() ? folded : exact;
}

// Stored names are cut to 63 units; a longer name given in full still finds its record.
std::u16string storedFormOf(std::string_view given) {
    const std::u16string full = store::utf8ToUtf16(given);
    // The limit counts UTF-16 units, so the text is converted before it is cut. Two long names
    // that differ only after the cut lead to the same search.
    return std::u16string(store::cutUtf16(full, store::format::kMaxNameUnits));
}

template <typename Record>
Result<Record> findRecord(const std::vector<Record>& records, std::string_view given,
                          std::string_view kind, std::string_view kinds) {
    const auto byId = [&](std::uint32_t id) {
        return std::find_if(records.begin(), records.end(), [id](const Record& r) { return r.id() == id; });
    };
    // An id wins over a name: "2024" finds the record with that id if there is one, and otherwise
    // goes on to look for a record named "2024".
    if (const auto id = parseDecimal(given)) {
        if (const auto it = byId(*id); it != records.end()) return *it;
    }
    const std::u16string wanted = storedFormOf(given);
    const auto ids = matchingIds(records, wanted, [](const Record& r) { return r.name(); },
                                 [](const Record& r) { return r.id(); });
    if (ids.empty()) return notFound(kind, given);
    if (ids.size() > 1) return ambiguous(given, kinds, ids);
    // The id came from these same records, so the search cannot fail and needs no check.
    return *byId(ids.front());
}

}  // namespace

Result<store::CategoryRecord> findCategory(const std::vector<store::CategoryRecord>& categories,
                                           std::string_view given) {
    return findRecord(categories, given, "category", "categories");
}

Result<store::CardRecord> findCard(const std::vector<store::CardRecord>& cards, std::string_view given) {
    return findRecord(cards, given, "card", "cards");
}

// Parses and converts the given text once, so that match can be called for many cards without
// repeating it.
CardNameFilter::CardNameFilter(std::string_view given) : id_(parseDecimal(given)), wanted_(storedFormOf(given)) {}

CardNameFilter::Match CardNameFilter::match(std::uint32_t id, const std::u16string& name) const {
    if (id_ && id == *id_) return Match::Id;
    if (name == wanted_) return Match::Exact;
    return equalIgnoringAsciiCase(name, wanted_) ? Match::Folded : Match::None;
}

CardNameFilter::Match CardNameFilter::match(const store::WalkedRecord& record) const {
    if (id_ && record.id() == *id_) return Match::Id;
    const std::size_t nameAt = record.kind == store::RecordKind::Card ? store::format::card::kName
                                                                      : store::format::category::kName;
    const std::uint8_t* field = record.bytes + nameAt;
    bool exact = true;
    for (std::size_t i = 0; i < store::format::kNameUnits; ++i) {
        const auto unit = static_cast<char16_t>(store::getU16(field + 2 * i));
        if (i == wanted_.size()) return unit != 0 ? Match::None : exact ? Match::Exact : Match::Folded;
        if (unit == wanted_[i]) continue;
        if (foldAscii(unit) != foldAscii(wanted_[i])) return Match::None;
        exact = false;
    }
    return Match::None;  // a name never fills its whole field: no terminator, no such name
}

Result<const forms::CardForm*> findForm(const forms::FormCatalog& catalog, std::string_view given) {
    if (const auto id = parseDecimal(given)) {
        // A number is taken as an id and nothing else, so a form whose name is all digits is
        // reached only through its id.
        if (const forms::CardForm* form = catalog.findForm(*id)) return form;
        return notFound("form", given);
    }
    // Names are searched among the forms offered for choice, whereas the id lookup above asks the
    // catalog directly.
    const auto choice = catalog.formsForChoice();
    const auto ids = matchingIds(choice, std::string(given), [](const forms::CardForm* f) { return formName(*f); },
                                 [](const forms::CardForm* f) { return f->id; });
    if (ids.empty()) return notFound("form", given);
    if (ids.size() > 1) return ambiguous(given, "forms", ids);
    return catalog.findForm(ids.front());
}

Result<std::size_t> findField(const forms::CardForm& form, std::string_view given) {
    const auto& fields = form.fields;
    // Returns fields.size() when no field has the id, so a result must be tested against the size
    // unless the id is known to be in the form.
    const auto positionOf = [&](std::uint32_t id) -> std::size_t {
        return static_cast<std::size_t>(
            std::find_if(fields.begin(), fields.end(), [id](const forms::FormField& f) { return f.id == id; }) -
            fields.begin());
    };
    if (const auto id = parseDecimal(given)) {
        if (const std::size_t at = positionOf(*id); at < fields.size()) return at;
        return fieldNotFound(form, given);
    }
    // Labels are compared in full as UTF-8, without the cut that applies to stored record names.
    const auto ids = matchingIds(fields, std::string(given), [](const forms::FormField& f) { return fieldLabel(f); },
                                 [](const forms::FormField& f) { return f.id; });
    if (ids.empty()) return fieldNotFound(form, given);
    if (ids.size() > 1) return ambiguous(given, "fields of form '" + formName(form) + "'", ids);
    return positionOf(ids.front());
}

}  // namespace stashfolio::cli
