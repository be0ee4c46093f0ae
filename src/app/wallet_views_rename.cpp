#include "app/wallet_views.h"
// Renaming a category or a card in the tree or the contents view.

#include <QApplication>
#include <QListView>
#include <QTimer>
#include <QTreeView>

#include "store/records.h"
#include "store/text.h"
#include "store/wallet_file.h"
#include "store/wallet_host.h"
#include "store/wallet_records.h"
#include "ui/write_failure.h"
#include "views/card_pane.h"
#include "views/contents_model.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {

using views::ItemRef;

namespace {

// The name as a record keeps it: cut to the units its name field holds, never inside a
// character. Category and card records hold names alike.
QString nameAsStored(const std::string& text) {
    store::CardRecord record;
    record.setName(store::utf8ToUtf16(text));
    return QString::fromStdU16String(record.name());
}

}  // namespace

// The tree tells what the id names, and the stored name is known once the store has renamed
// the record, so that nothing but the rename itself reads the file.
std::optional<QString> WalletViews::renameItem(QAbstractItemView& view, std::uint32_t id, const QString& name) {
    const auto item = tree_->itemOfId(id);
    if (!item) return std::nullopt;
    const ItemRef ref = item->ref;
    const std::string text = name.toStdString();
    if (ref.isProtected() && s_.wallet.isLocked()) return std::nullopt;
    const bool renamed = ref.isCategory() ? records_->renameCategory(id, text) : records_->renameCard(id, text);
    if (!renamed) {
        const std::uint32_t failure = ref.isCategory() ? ui::kCategoryNotRenamedText : ui::kCardNotRenamedText;
        offerRenameAgain(view, id, name, ui::writeFailure(failure, s_.wallet, lookup()));
        return std::nullopt;
    }
    const QString stored = nameAsStored(text);
    tree_->setItemText(id, stored);
    contents_->setItemText(id, stored);
    if (ref.isCard() && pane_->cardId() == id) pane_->setName(stored);
    return stored;
}

// A rename the wallet refused is told once the rename box has closed (a message over the open
// box would make it commit a second time), and the box opens again with the typed name.
void WalletViews::offerRenameAgain(QAbstractItemView& view, std::uint32_t id, const QString& typed,
                                   const store::Message& failure) {
    QTimer::singleShot(0, this, [this, &view, id, typed, failure] {
        s_.host.show(failure);
        const QModelIndex index = &view == s_.frame.tree() ? tree_->revealId(id) : contents_->revealId(id);
        auto* delegate = dynamic_cast<views::LabelEditDelegate*>(view.itemDelegate());
        if (!index.isValid() || !delegate) return;
        delegate->startNextWith(typed);
        view.setFocus();
        view.setCurrentIndex(index);
        view.edit(index);
    });
}

void WalletViews::renameSelection() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == s_.frame.tree()) {
        s_.frame.tree()->edit(treeCurrent());
    } else if (focus == s_.frame.contents()) {
        s_.frame.contents()->edit(s_.frame.contents()->currentIndex());
    }
}

views::LabelEditHooks WalletViews::renameHooks(QAbstractItemView& view) {
    return {[this, &view](const QModelIndex& index) { return mayBeginRename(view, index); },
            [this] {
                if (s_.stateChanged) s_.stateChanged();
            }};
}

// Every way of starting a rename comes here before the box opens. A protected category of a
// locked wallet asks for the password once the request has returned, and with the password the
// rename starts afresh.
bool WalletViews::mayBeginRename(QAbstractItemView& view, const QModelIndex& index) {
    const ItemRef ref = ItemRef::fromValue(index.data(Qt::UserRole).toUInt());
    if (!index.isValid() || ref.isRoot()) return false;
    if (!ref.isProtected() || !s_.wallet.isLocked()) return true;
    QTimer::singleShot(0, this, [this, &view, ref] {
        if (!accessGranted(ref)) return;
        const QModelIndex again = &view == s_.frame.tree() ? tree_->revealId(ref.id()) : contents_->revealId(ref.id());
        view.setFocus();
        if (again.isValid()) view.edit(again);
    });
    return false;
}
}  // namespace stashfolio::app
