#pragma once
// Finding what a command line names: a category or card by id (decimal) or by name (exactly,
// then ignoring the case of ASCII letters, as the wallet's own name order does), a form by id
// or name, a field by id or label. A name that fits several records is refused with their
// ids, so the user can name one by its id.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/status.h"
#include "forms/card_forms.h"
#include "store/record_walk.h"
#include "store/records.h"

namespace stashfolio::cli {

Result<store::CategoryRecord> findCategory(const std::vector<store::CategoryRecord>& categories,
                                           std::string_view given);
Result<store::CardRecord> findCard(const std::vector<store::CardRecord>& cards, std::string_view given);
// How a card relates to what a command line gives: findCard over the cards that match in any
// way decides as it does over all cards, so a lookup needs to keep only those.
class CardNameFilter {
public:
    enum class Match { None, Id, Exact, Folded };

    explicit CardNameFilter(std::string_view given);
    Match match(const store::CardRecord& card) const { return match(card.id(), card.name()); }
    // The same for any record (a category's too) by its id and name.
    Match match(std::uint32_t id, const std::u16string& name) const;
    // The same for a record walked in the file, read from its name field in place.
    Match match(const store::WalkedRecord& record) const;

private:
    std::optional<std::uint32_t> id_;
    std::u16string wanted_;
};

Result<const forms::CardForm*> findForm(const forms::FormCatalog& forms, std::string_view given);
// The position of the field in the form.
Result<std::size_t> findField(const forms::CardForm& form, std::string_view given);

}  // namespace stashfolio::cli
