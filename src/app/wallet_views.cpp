#include "app/wallet_views.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "ui/commands/command_ids.h"
#include "app/menu_builder.h"
#include "app/status_bar.h"
#include "interchange/external_viewers.h"
#include "media/media_set.h"
#include "store/wallet_file.h"
#include "store/wallet_host.h"
#include "store/wallet_records.h"
#include "ui/write_failure.h"
#include "views/card_pane.h"
#include "views/contents_model.h"
#include "views/notes_editor.h"
#include "views/picture_backdrop.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;
using views::ItemRef;

bool isPlainKey(const QKeyEvent& key, int code) {
    return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isEnter(const QKeyEvent& key) { return isPlainKey(key, Qt::Key_Return) || isPlainKey(key, Qt::Key_Enter); }

// Later editions of the desktop may run at fewer colours; the item colours are then left out.
bool displayShowsColours() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= 8;
}

}  // namespace

WalletViews::WalletViews(WalletViewsServices services) : s_(std::move(services)) {
    records_ = std::make_unique<store::WalletRecords>(s_.wallet, s_.forms);
    createModels();
    createCardPane();
    connectTree();
    connectContents();
    // Cut and Copy follow the notes' selection.
    QObject::connect(s_.frame.notes(), &QPlainTextEdit::selectionChanged, this, [this] {
        if (s_.stateChanged) s_.stateChanged();
    });
}

WalletViews::~WalletViews() {
    // Taking the models away closes an open rename box and moves the focus; the program around
    // the views may be half gone by then, so it hears nothing of that.
    s_.stateChanged = nullptr;
    s_.activity = nullptr;
    s_.frame.tree()->setModel(nullptr);
    s_.frame.contents()->setModel(nullptr);
}

void WalletViews::createModels() {
    media::Artwork& artwork = s_.media.artwork();
    tree_ = std::make_unique<views::WalletTreeModel>(
        [&artwork](int icon) { return artwork.smallIcon(icon); });
    tree_->setColoured(displayShowsColours());
    tree_->setRenameHandler(
        [this](std::uint32_t id, const QString& name) { return renameItem(*s_.frame.tree(), id, name); });
    contents_ = std::make_unique<views::ContentsModel>(
        [&artwork](int icon) { return QIcon(artwork.largeIcons().image(icon)); });
    contents_->setRenameHandler(
        [this](std::uint32_t id, const QString& name) { return renameItem(*s_.frame.contents(), id, name); });
}

void WalletViews::createCardPane() {
    pane_ = std::make_unique<views::CardPane>(*s_.frame.cardPane(), views::CardPaneServices{
        *records_, s_.forms, s_.fonts, s_.notes,
        lookup(),
        [this](const store::Message& message) { s_.host.show(message); },
        [this](const QString& formName) { showFormStatus(formName); },
        [this](const views::CardStoreResult& result) { cardStored(result); },
        [this](std::uint32_t id, const QString& name) { tree_->setItemText(id, name); },
        [this](const views::CardSoundItems& sound) {
            media::CardSound& open = s_.media.openCardSound();
            if (open.loadFromMemory(sound.playOnOpen, sound.fileName, sound.bytes)) open.play();
        },
        [this] { s_.media.openCardSound().reset(); },
        [this](const views::CardFieldValue& field) {
            if (!s_.viewers) return;
            const QString text = QString::fromStdString(field.value);
            if (field.kind == forms::FieldKind::Email) {
                s_.viewers->writeEmail(text);
            } else {
                s_.viewers->openWebAddress(text);
            }
        },
        [this](const QString& text, bool secret) {
            if (s_.copyText) s_.copyText(text, secret);
        },
        [this] {
            if (s_.activity) s_.activity();
        },
        [this] { updatePaneFacts(); },
        [this] { s_.notes.takeFocus(); },
        [this] {
            // A file that another program replaced gets its own question, which takes the card.
            const bool replaced = s_.wallet.lastError() == store::FileError::Replaced;
            if (replaced && !refusalAsked_ && s_.storeRefused && pane_->card()) s_.storeRefused(*pane_->card());
            if (!replaced && !refusalAsked_) s_.host.show(ui::writeFailure(ui::kCardNotStoredText, s_.wallet, lookup()));
        },
        [this](std::uint32_t categoryId) { return protectCategory(categoryId); },
        [this](const QString& value, const QString& fieldLabel) {
            if (s_.copySecret) s_.copySecret(value, fieldLabel);
        }});
    backdrop_ = std::make_unique<views::PictureBackdrop>(s_.media.openCardPicture());
    pane_->setBackdrop(backdrop_.get());
}

// ---- The tree ----

void WalletViews::connectTree() {
    QTreeView* tree = s_.frame.tree();
    tree->setModel(tree_.get());
    tree->setIconSize(QSize(16, 16));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setItemDelegate(new views::LabelEditDelegate(renameHooks(*tree), tree));
    tree->installEventFilter(this);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { treeSelectionChanged(); });
    QObject::connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) { expanded(index); });
    // The root always stays open.
    QObject::connect(tree, &QTreeView::collapsed, this, [this, tree](const QModelIndex& index) {
        if (ItemRef::fromValue(index.data(Qt::UserRole).toUInt()).isRoot()) tree->expand(index);
    });
    QObject::connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showTreeMenu(at); });
}

QModelIndex WalletViews::treeCurrent() const { return s_.frame.tree()->currentIndex(); }

void WalletViews::fill() {
    pane_->clear();
    pane_->forgetProtectionNotices();
    if (!s_.wallet.isOpen()) {
        clear();
        return;
    }
    QString name = QString::fromStdString(s_.wallet.path());
    name = name.mid(name.lastIndexOf('/') + 1);
    tree_->fill(name, records_->listAll());
    s_.frame.tree()->expand(tree_->rootIndex());
    selectRoot();
}

// The selection change lists the root's categories; when the root is selected already there
// is no change, and the listing runs here.
void WalletViews::selectRoot() {
    const QModelIndex root = tree_->rootIndex();
    if (treeCurrent() == root) {
        treeSelectionChanged();
    } else {
        s_.frame.tree()->setCurrentIndex(root);
    }
}

void WalletViews::clear() {
    pane_->clear();
    s_.media.openCardPicture().forgetRecent();
    tree_->clear();
    contents_->clear();
    switchRightSide(RightSide::Contents);
    treeSelectionChanged();
}

void WalletViews::treeSelectionChanged() {
    if (collapsing_) return;
    if (s_.activity) s_.activity();
    if (pane_->holdsCard()) {
        const ItemRef chosen = views::WalletTreeModel::refOf(treeCurrent());
        if (chosen.isCard() && chosen.id() == pane_->cardId()) return;  // back on the card kept
        // Reports itself; the tree follows through cardStored.
        if (!pane_->storeCard().stored && pane_->cardId() != 0) {
            keepPaneCard();
            return;
        }
        pane_->clear();
    }
    const QModelIndex current = treeCurrent();
    const ItemRef ref = views::WalletTreeModel::refOf(current);
    if (current.isValid() && ref.isCard()) {
        // Opened once this selection change has run, as a posted message would be.
        QTimer::singleShot(0, this, [this, id = ref.id()] { openCard(id); });
    } else {
        listContents(current.isValid() ? ref : ItemRef::root());
    }
    updatePaneFacts();
}

// A card the wallet refused stays in the pane with what was typed, and the tree goes back to
// it once this selection change has run, so that the user can store it again.
void WalletViews::keepPaneCard() {
    QTimer::singleShot(0, this, [this, id = pane_->cardId()] {
        if (pane_->cardId() == id) selectById(id, false);
    });
    updatePaneFacts();
}

ui::StringLookup WalletViews::lookup() const {
    return [this](std::uint32_t id) { return s_.text(static_cast<int>(id)).toStdString(); };
}

// A second request while a card is shown does not reload it.
void WalletViews::openCard(std::uint32_t id) {
    const ItemRef selected = views::WalletTreeModel::refOf(treeCurrent());
    if (pane_->holdsCard() || !selected.isCard() || selected.id() != id) return;
    switchRightSide(RightSide::Card);
    if (!pane_->loadCard(id, true)) switchRightSide(RightSide::Contents);
    updatePaneFacts();
}

void WalletViews::switchRightSide(RightSide side) {
    contents_->clear();
    s_.notes.clearText();
    s_.frame.setRightSide(side);
}

bool WalletViews::accessGranted(ItemRef ref) {
    if (!ref.isProtected() || !s_.wallet.isLocked()) return true;
    return s_.confirmPassword && s_.confirmPassword();
}

// A protected category of a locked wallet opens only with the password; it is closed at once
// and opened again once the password was given, so nothing of it shows meanwhile.
void WalletViews::expanded(const QModelIndex& index) {
    const ItemRef ref = views::WalletTreeModel::refOf(index);
    if (!ref.isProtected() || !s_.wallet.isLocked()) return;
    QTreeView* tree = s_.frame.tree();
    tree->collapse(index);
    QTimer::singleShot(0, this, [this, tree, id = ref.id()] {
        if (!accessGranted(ItemRef::category(id, true))) return;
        const QModelIndex again = tree_->indexOfId(id);
        if (again.isValid()) tree->expand(again);
    });
}

void WalletViews::lockStateChanged(bool locked) {
    if (!locked || !tree_->hasWallet()) return;
    storePendingCard();  // normally stored before the lock already; then nothing is written
    s_.media.openCardPicture().forgetRecent();  // no protected card's picture stays decoded
    QTreeView* tree = s_.frame.tree();
    collapsing_ = true;
    tree->collapseAll();
    tree->expand(tree_->rootIndex());
    collapsing_ = false;
    selectRoot();
    tree->setFocus();
}

void WalletViews::storePendingCard() {
    if (s_.frame.cardPane()->isVisible()) {
        pane_->storePendingAndClear();
    } else {
        pane_->clear();
    }
}

bool WalletViews::mayLetGoOfCard(const std::function<bool(const store::Message&)>& askToGoOn) {
    if (!pane_->holdsCard() || !s_.frame.cardPane()->isVisible()) return true;
    refusalAsked_ = true;
    const bool stored = pane_->storeCard().stored;
    refusalAsked_ = false;
    if (stored) return true;
    if (!askToGoOn(ui::writeFailure(ui::kCardNotStoredLeaveText, s_.wallet, lookup()))) {
        keepPaneCard();
        return false;
    }
    pane_->clear();
    return true;
}

// ---- The contents view ----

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
    if (ref.isRoot()) {
        contents_->fillCategories(records_->listCategories());
    } else {
        if (!accessGranted(ref)) return;  // the prompt gives the focus back itself
        contents_->fillCards(ref.id(), records_->listCardRecords(ref.id()));
    }
    showContentsStatus();
}

void WalletViews::showContentsStatus() {
    StatusBar& status = *s_.frame.statusPanel();
    const int count = contents_->rowCount();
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

// ---- Keeping the views in step ----

void WalletViews::selectById(std::uint32_t id, bool focus) {
    const QModelIndex index = id == 0 ? tree_->rootIndex() : tree_->indexOfId(id);
    if (!index.isValid()) return;
    s_.frame.tree()->setCurrentIndex(index);
    if (focus) s_.frame.tree()->setFocus();
}

void WalletViews::cardStored(const views::CardStoreResult& result) { showStoredCard(result.id, result.isNew, false); }

void WalletViews::showStoredCard(std::uint32_t id, bool isNew, bool select) {
    if (const auto record = records_->readCardRecord(id)) showStoredCard(*record, isNew, select);
}

void WalletViews::showStoredCard(const store::CardRecord& record, bool isNew, bool select) {
    const std::uint32_t id = record.id();
    QTreeView* tree = s_.frame.tree();
    if (!isNew) {
        tree_->updateCard(record);
        contents_->updateCard(record);
        tree->scrollTo(tree_->indexOfId(id));
        if (select) selectById(id, false);
        return;
    }
    tree_->insertCard(record);
    QListView* list = s_.frame.contents();
    if (list->isVisible()) {
        contents_->insertCard(record);
        showContentsStatus();
        list->setCurrentIndex(contents_->indexOfId(id));
        if (select) list->setFocus();
        return;
    }
    tree->scrollTo(tree_->indexOfId(id));
    if (select) selectById(id, false);
}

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

// ---- Commands of the card pane ----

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

void WalletViews::updatePaneFacts() {
    PaneFacts& panes = s_.panes;
    const QModelIndex current = treeCurrent();
    const ItemRef ref = views::WalletTreeModel::refOf(current);
    panes.treeRoot = current.isValid() && ref.isRoot();
    panes.treeCategory = current.isValid() && ref.isCategory();
    panes.treeCard = current.isValid() && ref.isCard();
    const ItemRef listed = views::ContentsModel::refOf(s_.frame.contents()->currentIndex());
    panes.listCategory = s_.frame.contents()->currentIndex().isValid() && listed.isCategory();
    panes.listCard = s_.frame.contents()->currentIndex().isValid() && listed.isCard();
    panes.paneCard = pane_->holdsCard();
    panes.viewMode = !pane_->isEditMode();
    panes.hasSound = pane_->hasSound();
    panes.hasHiddenFields = pane_->hasHiddenFields();
    panes.hasHiddenValue = pane_->firstHiddenValue() != nullptr;
    panes.showingHidden = pane_->revealed();
    if (s_.stateChanged) s_.stateChanged();
}

// ---- Keys and menus ----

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
