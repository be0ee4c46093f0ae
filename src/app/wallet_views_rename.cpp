#include "app/wallet_views.h"
// Renaming a category or a card in the tree or the contents view.

#include <QApplication>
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

std::optional<QString> WalletViews::renameItem(QAbstractItemView& view, std::uint32_t id, const QString& name) {
    const std::string text = name.toStdString();
    if (const auto category = records_->readCategory(id)) {
        if (category->isProtected() && s_.wallet.isLocked()) return std::nullopt;
        if (!records_->renameCategory(id, text)) {
            offerRenameAgain(view, id, name, ui::writeFailure(ui::kCategoryNotRenamedText, s_.wallet, lookup()));
            return std::nullopt;
        }
        const auto renamed = records_->readCategory(id);
        tree_->updateCategory(*renamed);
        contents_->updateCategory(*renamed);
        return QString::fromStdU16String(renamed->name());
    }
    if (!records_->readCardRecord(id)) return std::nullopt;
    if (!records_->renameCard(id, text)) {
        offerRenameAgain(view, id, name, ui::writeFailure(ui::kCardNotRenamedText, s_.wallet, lookup()));
        return std::nullopt;
    }
    const auto renamed = records_->readCardRecord(id);
    const QString stored = QString::fromStdU16String(renamed->name());
    tree_->updateCard(*renamed);
    contents_->updateCard(*renamed);
    if (pane_->cardId() == id) pane_->setName(stored);
    return stored;
}

// A rename the wallet refused is told once the rename box has closed (a message over the open
// box would make it commit a second time), and the box opens again with the typed name.
void WalletViews::offerRenameAgain(QAbstractItemView& view, std::uint32_t id, const QString& typed,
                                   const store::Message& failure) {
    QTimer::singleShot(0, this, [this, &view, id, typed, failure] {
        s_.host.show(failure);
        const QModelIndex index = &view == s_.frame.tree() ? tree_->indexOfId(id) : contents_->indexOfId(id);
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
        const QModelIndex again = &view == s_.frame.tree() ? tree_->indexOfId(ref.id()) : contents_->indexOfId(ref.id());
        view.setFocus();
        if (again.isValid()) view.edit(again);
    });
    return false;
}
}  // namespace stashfolio::app
