#include "app/wallet_views.h"
// Keeping the views in step as cards and categories are stored, deleted, cut or protected.

#include <QListView>
#include <QTimer>
#include <QTreeView>

#include "store/wallet_file.h"
#include "store/wallet_host.h"
#include "store/wallet_records.h"
#include "ui/write_failure.h"
#include "views/card_pane.h"
#include "views/contents_model.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {

using views::ItemRef;

void WalletViews::selectById(std::uint32_t id, bool focus) {
    const QModelIndex index = id == 0 ? tree_->rootIndex() : tree_->revealId(id);
    if (!index.isValid()) return;
    s_.frame.tree()->setCurrentIndex(index);
    if (focus) s_.frame.tree()->setFocus();
}

// The pane holds the record as it was written, so the file need not be walked for it.
void WalletViews::cardStored(const views::CardStoreResult& result) {
    const views::OpenCard* open = pane_->card();
    if (open && open->id == result.id && open->record.id() == result.id) {
        showStoredCard(open->record, result.isNew, false);
    } else {
        showStoredCard(result.id, result.isNew, false);
    }
}

void WalletViews::showStoredCard(std::uint32_t id, bool isNew, bool select) {
    if (const auto record = records_->readCardRecord(id)) showStoredCard(*record, isNew, select);
}

void WalletViews::showStoredCard(const store::CardRecord& record, bool isNew, bool select) {
    const std::uint32_t id = record.id();
    QTreeView* tree = s_.frame.tree();
    if (!isNew) {
        // The tree is not scrolled back to a card stored on the way to another one.
        tree_->updateCard(record);
        contents_->updateCard(record);
        if (select) selectById(id, false);
        return;
    }
    tree_->insertCard(record);
    QListView* list = s_.frame.contents();
    if (list->isVisible()) {
        contents_->insertCard(record);
        showContentsStatus();
        list->setCurrentIndex(contents_->revealId(id));
        if (select) list->setFocus();
        return;
    }
    tree->scrollTo(tree_->revealId(id));
    if (select) selectById(id, false);
}

void WalletViews::showCreatedCard(const store::CardRecord& record) {
    created_ = record;
    showStoredCard(record, true, true);
    // Posted behind the opening that the selection posted, so that no later opening takes it.
    QTimer::singleShot(0, this, [this] { created_.reset(); });
}

views::ItemRef WalletViews::treeSelection() const { return views::WalletTreeModel::refOf(treeCurrent()); }

std::uint32_t WalletViews::treeParentId() const {
    return views::WalletTreeModel::refOf(treeCurrent().parent()).id();
}

views::ItemRef WalletViews::contentsSelection() const {
    return views::ContentsModel::refOf(s_.frame.contents()->currentIndex());
}

void WalletViews::forgetItem(std::uint32_t id) {
    const views::OpenCard* open = pane_->card();
    if (open && (open->id == id || open->category == id)) pane_->clear();
    tree_->removeItem(id);
    if (contents_->removeItem(id)) {
        if (contents_->rowCount() > 0) s_.frame.contents()->setCurrentIndex(contents_->index(0, 0));
        showContentsStatus();
    }
    updatePaneFacts();
}

void WalletViews::insertCategory(const store::CategoryRecord& record) {
    tree_->insertCategory(record);
    if (treeSelection().isRoot() && !pane_->holdsCard()) listContents(ItemRef::root());
}

void WalletViews::setCutCard(std::uint32_t id) {
    tree_->setCutCard(id);
    contents_->setCutCard(id);
}

// As the category's properties would: the password is asked while the wallet is locked, and
// the category's cards are enciphered with it in one rewrite.
bool WalletViews::protectCategory(std::uint32_t id) {
    auto record = records_->readCategory(id);
    if (!record) return false;
    if (record->isProtected()) return true;
    if (s_.wallet.isLocked() && !(s_.confirmPassword && s_.confirmPassword())) return false;
    record->setProtected(1);
    if (!records_->updateCategory(*record)) {
        s_.host.show(ui::writeFailure(ui::kCategoryNotChangedText, s_.wallet, lookup()));
        return false;
    }
    updateCategory(*record);
    return true;
}

void WalletViews::updateCategory(const store::CategoryRecord& record) {
    tree_->updateCategory(record);
    contents_->updateCategory(record);
}
}  // namespace stashfolio::app
