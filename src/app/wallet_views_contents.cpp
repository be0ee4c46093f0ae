#include "app/wallet_views.h"
// The contents view: what it lists, its status text, and the focus it takes.

#include <QListView>

#include "app/status_bar.h"
#include "media/media_set.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "views/contents_model.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {

using views::ItemRef;

void WalletViews::connectContents() {
    QListView* list = s_.frame.contents();
    list->setModel(contents_.get());
    list->setIconSize(QSize(32, 32));
    const QSize cell(96, 72);
    list->setGridSize(cell);
    list->setWordWrap(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setItemDelegate(new views::ItemColourDelegate(renameHooks(*list), cell, list));
    list->installEventFilter(this);
    QObject::connect(list, &QAbstractItemView::activated, this,
                     [this](const QModelIndex& index) { contentsActivated(index); });
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (s_.activity) s_.activity();
        updatePaneFacts();
    });
    QObject::connect(list, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { showContentsMenu(at); });
}

// The root's categories, or a category's cards; a protected category of a locked wallet lists
// nothing and keeps the old status text unless the password is given.
void WalletViews::listContents(ItemRef ref) {
    switchRightSide(RightSide::Contents);
    if (!s_.wallet.isOpen() || !tree_->hasWallet()) {
        showContentsStatus();
        return;
    }
    // The tree holds what the file lists, in the same order: no walk of the file is needed.
    if (ref.isRoot()) {
        contents_->fillSorted(views::ContentsKind::Categories, 0, tree_->childrenOf(0));
    } else {
        if (!accessGranted(ref)) return;  // the prompt gives the focus back itself
        contents_->fillSorted(views::ContentsKind::Cards, ref.id(), tree_->childrenOf(ref.id()));
    }
    showContentsStatus();
}

void WalletViews::showContentsStatus() {
    StatusBar& status = *s_.frame.statusPanel();
    const int count = contents_->itemCount();
    const auto text = views::statusText(contents_->kind(), static_cast<std::uint32_t>(count));
    if (!text) {
        status.setPartText(kCountsPart, QString());
        status.setPartIcon(kCountsPart, QPixmap());
        return;
    }
    const std::string format = s_.text(static_cast<int>(text->stringId)).toStdString();
    status.setPartText(kCountsPart, QString::fromStdString(store::fillFormat(format, text->args)));
    status.setPartIcon(kCountsPart, s_.media.artwork().statusIcon(text->icon));
}

void WalletViews::showFormStatus(const QString& formName) {
    s_.frame.statusPanel()->setPartText(kCountsPart, formName);
    s_.frame.statusPanel()->setPartIcon(kCountsPart, s_.media.artwork().statusIcon(media::StatusIcon::Card));
}

void WalletViews::contentsActivated(const QModelIndex& index) {
    const ItemRef ref = views::ContentsModel::refOf(index);
    if (index.isValid()) selectById(ref.id(), true);
}

void WalletViews::focusContents() {
    QListView* list = s_.frame.contents();
    if (!list->isVisible()) return;
    list->setFocus();
    QModelIndex current = list->currentIndex();
    if (!current.isValid()) current = contents_->index(0, 0);
    if (current.isValid()) list->setCurrentIndex(current);
}
}  // namespace stashfolio::app
