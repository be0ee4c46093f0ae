#include "app/wallet_views.h"
// The views' keys and right-button menus, and the card pane's commands.

#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "ui/commands/command_ids.h"
#include "views/card_pane.h"
#include "views/contents_model.h"
#include "views/notes_editor.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;
using views::ItemRef;

bool isPlainKey(const QKeyEvent& key, int code) {
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEnter(const QKeyEvent& key) { return isPlainKey(key, Qt::Key_Return) || isPlainKey(key, Qt::Key_Enter); }

}  // namespace

bool WalletViews::cardCommand(int command) {
    switch (command) {
        case c::kEditCard: pane_->enterEditMode(); return true;
        case c::kToggleEditMode:  // the button shows the mode, so its state before and after agree
        case c::kEditModeButton:
            if (pane_->isEditMode()) {
                pane_->finishEditing();
            } else {
                pane_->enterEditMode();
            }
            return true;
        case c::kPlaySound: pane_->playSound(); return true;
        case c::kShowHiddenButton: pane_->setRevealed(!pane_->revealed()); return true;
        case c::kToggleHidden: pane_->toggleRevealed(); return true;
        case c::kCopyHiddenValue: pane_->copyHiddenValue(); return true;
        default: return false;
    }
}

bool WalletViews::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == s_.frame.tree() || watched == s_.frame.contents())) {
        if (s_.stateChanged) s_.stateChanged();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (s_.activity) s_.activity();
    if (watched == s_.frame.tree()) return treeKey(key);
    if (watched == s_.frame.contents()) return contentsKey(key);
    return false;
}

bool WalletViews::treeKey(const QKeyEvent& key) {
    const QModelIndex current = treeCurrent();
    const ItemRef ref = views::WalletTreeModel::refOf(current);
    if (isEnter(key)) {
        if (!current.isValid()) return true;
        if (ref.isRoot()) {
            if (s_.showWalletInformation) s_.showWalletInformation();
        } else if (ref.isCard()) {
            pane_->enterEditMode();
        } else if (!s_.frame.tree()->isExpanded(current)) {
            s_.frame.tree()->expand(current);
        } else if (s_.route) {
            s_.route(c::kProperties);
        }
        return true;
    }
    if (isPlainKey(key, Qt::Key_Tab)) {
        if (current.isValid() && ref.isCard()) {
            s_.notes.takeFocus();
        } else {
            focusContents();
        }
        return true;
    }
    // Shift+Tab reaches the card's rows, where a value is copied by the keyboard alone.
    if (key.key() == Qt::Key_Backtab && current.isValid() && ref.isCard() && pane_->holdsCard()) {
        pane_->takeFocus();
        return true;
    }
    if (isPlainKey(key, Qt::Key_Delete)) {
        if (s_.route) s_.route(c::kDelete);
        return true;
    }
    return false;
}

bool WalletViews::contentsKey(const QKeyEvent& key) {
    if (isPlainKey(key, Qt::Key_Tab)) {
        s_.frame.tree()->setFocus();
        return true;
    }
    if (isPlainKey(key, Qt::Key_Delete)) {
        if (s_.route) s_.route(c::kDelete);
        return true;
    }
    return false;
}

void WalletViews::showTreeMenu(const QPoint& at) {
    QTreeView* tree = s_.frame.tree();
    const QModelIndex hit = tree->indexAt(at);
    if (!hit.isValid()) return;
    tree->setCurrentIndex(hit);
    const ItemRef ref = views::WalletTreeModel::refOf(hit);
    const int menuId = ref.isRoot() ? kRootMenu : ref.isCategory() ? kCategoryMenu : kCardMenu;
    if (QMenu* menu = s_.popupMenu ? s_.popupMenu(menuId) : nullptr) menu->popup(tree->viewport()->mapToGlobal(at));
}

void WalletViews::showContentsMenu(const QPoint& at) {
    QListView* list = s_.frame.contents();
    const QModelIndex hit = list->indexAt(at);
    if (!hit.isValid()) return;
    list->setFocus();  // as a right click on an icon gives the view the focus
    list->setCurrentIndex(hit);
    list->scrollTo(hit);
    const int menuId = views::ContentsModel::refOf(hit).isCard() ? kCardMenu : kCategoryMenu;
    QMenu* menu = s_.popupMenu ? s_.popupMenu(menuId) : nullptr;
    if (!menu) return;
    QAction* ownPaste = offerPasteWhileShown(*menu);
    menu->popup(list->viewport()->mapToGlobal(at));
    if (ownPaste) ownPaste->setEnabled(true);  // after the menu's own state has been applied
}

// Unlike the tree's, the contents view's menu offers Paste whatever the clipboard holds; the
// command itself then finds out whether there is a card. The menus and their Paste action are
// shared with the tree and the toolbar, which follow the clipboard, so while the menu is up it
// shows an entry of its own in place of the shared one.
QAction* WalletViews::offerPasteWhileShown(QMenu& menu) {
    const QList<QAction*> entries = menu.actions();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const QAction* entry) { return entry->data().toInt() == c::kPaste; });
    if (found == entries.end()) return nullptr;
    QAction* shared = *found;
    if (!contentsPaste_) {
        contentsPaste_ = std::make_unique<QAction>();
        QObject::connect(contentsPaste_.get(), &QAction::triggered, this, [this] {
            if (s_.route) s_.route(c::kPaste);
        });
    }
    QAction* own = contentsPaste_.get();
    own->setText(shared->text());
    own->setIcon(shared->icon());
    own->setShortcut(shared->shortcut());
    own->setData(c::kPaste);
    menu.insertAction(shared, own);
    menu.removeAction(shared);
    // Put back once the chosen entry has been carried out.
    QObject::connect(
        &menu, &QMenu::aboutToHide, this,
        [this, guarded = QPointer<QMenu>(&menu), shared = QPointer<QAction>(shared)] {
            QTimer::singleShot(0, this, [this, guarded, shared] {
                if (!guarded || !shared) return;
                guarded->insertAction(contentsPaste_.get(), shared);
                guarded->removeAction(contentsPaste_.get());
            });
        },
        Qt::SingleShotConnection);
    return own;
}
}  // namespace stashfolio::app
