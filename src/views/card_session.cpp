#include "views/card_session.h"

namespace stashfolio::views {

std::optional<store::Message> CardSession::load(store::WalletRecords& records, const forms::FormCatalog& forms,
                                                std::uint32_t id) {
    return hold(loadCard(records, forms, id));
}

std::optional<store::Message> CardSession::load(const forms::FormCatalog& forms, const store::CardContent& content) {
    return hold(cardOfContent(forms, content));
}

std::optional<store::Message> CardSession::hold(CardLoadResult result) {
    const bool forEdit = openForEditRequest_;
    openForEditRequest_ = false;
    clear();
    if (!result.card) return result.failure;
    card_ = std::move(result.card);
    revealed_ = revealedOnOpening(*card_);
    openedForEditing_ = forEdit;
    mode_ = forEdit ? PaneMode::Edit : PaneMode::View;
    return std::nullopt;
}

void CardSession::clear() {
    card_.reset();
    mode_ = PaneMode::Empty;
    revealed_ = false;
    openedForEditing_ = false;
}

bool CardSession::enterEditMode() {
    if (!card_ || mode_ == PaneMode::Edit) return false;
    mode_ = PaneMode::Edit;
    return true;
}

CardStoreResult CardSession::finishEditing(store::WalletRecords& records) {
    if (!card_ || mode_ != PaneMode::Edit) return {true, false, cardId(), std::nullopt};
    // A card with id 0 that was not opened for editing is not stored, and the mode stays Edit.
    if (card_->id == 0 && !openedForEditing_) return {true, false, 0, std::nullopt};
    CardStoreResult result = store(records);
    // A card the wallet refused stays in edit mode with the user's changes.
    if (result.stored) mode_ = PaneMode::View;
    return result;
}

CardStoreResult CardSession::store(store::WalletRecords& records) {
    if (!card_) return {true, false, 0, std::nullopt};
    return storeCard(records, *card_);
}

// The choice is also written into the open card, so a later store hands it over with the rest.
// Rows built earlier keep their text.
void CardSession::setRevealed(bool revealed) {
    revealed_ = revealed;
    if (card_) card_->hiddenLastShown = revealed ? 1 : 0;
}

std::vector<CardRow> CardSession::rows(const StringLookup& strings) const {
    if (!card_) return {};
    return mode_ == PaneMode::Edit ? buildEditRows(*card_, strings) : buildViewRows(*card_, revealed_, strings);
}

}  // namespace stashfolio::views
