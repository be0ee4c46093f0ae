#pragma once
// The card pane's state around its one open card: whether a card is loaded, view or edit mode,
// whether hidden values are revealed, and the request that the next load opens for editing.
// The pane's widget asks this what to show and tells it what the user did.

#include <cstdint>
#include <optional>
#include <vector>

#include "views/card_rows.h"
#include "views/open_card.h"

namespace stashfolio::views {

enum class PaneMode : std::uint8_t { Empty = 0, View = 1, Edit = 2 };

class CardSession {
public:
    // Replaces whatever is held by the card; on failure the session is empty and the message
    // is for the caller to show.
    std::optional<store::Message> load(store::WalletRecords& records, const forms::FormCatalog& forms,
                                       std::uint32_t id);
    // The same with the card's content at hand, nothing read.
    std::optional<store::Message> load(const forms::FormCatalog& forms, const store::CardContent& content);
    void clear();

    // Makes the next load open the card in edit mode (the New card command).
    void requestOpenForEdit() { openForEditRequest_ = true; }

    // False when there is no card or the pane is in edit mode already.
    bool enterEditMode();
    // Stores the card (its edit rows committed by the caller first) and returns to view mode;
    // does nothing outside edit mode, or for a card never stored that was not opened for
    // editing.
    CardStoreResult finishEditing(store::WalletRecords& records);
    // Nothing loaded stores nothing and succeeds.
    CardStoreResult store(store::WalletRecords& records);

    // The revealed state is also what the card keeps as last shown.
    void setRevealed(bool revealed);
    void toggleRevealed() { setRevealed(!revealed_); }

    PaneMode mode() const { return mode_; }
    bool isViewMode() const { return mode_ == PaneMode::View; }
    bool revealed() const { return revealed_; }
    bool openedForEditing() const { return openedForEditing_; }
    bool hasHiddenFields() const { return card_ && card_->hasHiddenFields(); }
    bool hasSound() const { return card_ && card_->sound && !card_->sound->bytes.empty(); }
    std::uint32_t cardId() const { return card_ ? card_->id : 0; }
    const OpenCard* card() const { return card_ ? &*card_ : nullptr; }
    OpenCard* card() { return card_ ? &*card_ : nullptr; }

    // The rows for the current mode: view rows masked by the revealed state, or edit rows.
    std::vector<CardRow> rows(const StringLookup& strings) const;

private:
    std::optional<store::Message> hold(CardLoadResult result);
    std::optional<OpenCard> card_;
    PaneMode mode_ = PaneMode::Empty;
    bool revealed_ = false;
    bool openForEditRequest_ = false;
    bool openedForEditing_ = false;
};

}  // namespace stashfolio::views
