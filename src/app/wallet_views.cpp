#include "app/wallet_views.h"
// The views made and filled, the tree's selection followed, and the card in the pane kept.

#include <QGuiApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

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
#include "views/tree_row_fetcher.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

using views::ItemRef;

// Later editions of the desktop may run at fewer colours; the item colours are then left out.
bool displayShowsColours() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->depth() >= 8;
}

}  // namespace

// The order matters: the pane keeps a reference to the records and calls into the tree model, and
// the two connect steps install the models in the frame's views.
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
    // The frame's views are only referenced here and hold plain pointers to the models, so they
    // are detached before the members are destroyed.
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
        },
        s_.generateSecret});
    backdrop_ = std::make_unique<views::PictureBackdrop>(s_.media.openCardPicture());
    pane_->setBackdrop(backdrop_.get());
    // Tab and Shift+Tab pass from the tree and the contents through the card's rows to the notes.
    QWidget::setTabOrder(s_.frame.tree(), s_.frame.contents());
    QWidget::setTabOrder(s_.frame.contents(), pane_->fieldList());
    QWidget::setTabOrder(pane_->fieldList(), s_.frame.notes());
}

void WalletViews::connectTree() {
    QTreeView* tree = s_.frame.tree();
    tree->setModel(tree_.get());
    fetcher_ = new views::TreeRowFetcher(*tree, *tree_);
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
    // One walk feeds the tree record by record: no listing of every card record is kept.
    tree_->beginFill(name);
    const store::PickedRecords picked = records_->pickCards([this](const store::WalkedRecord& card) {
        tree_->addFilledCard(card.card());
        return store::CardPick::Skip;
    });
    for (const store::CategoryRecord& category : picked.categories) tree_->addFilledCategory(category);
    tree_->endFill();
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
    // Called directly, so the right side and the pane facts are refreshed even if emptying the
    // tree gave no selection signal. With no wallet open, listContents gets no further than the
    // status text.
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
    const bool created = created_ && created_->id() == id;
    if (!(created ? pane_->loadNewCard(*created_) : pane_->loadCard(id, true))) switchRightSide(RightSide::Contents);
    updatePaneFacts();
}

// Empties the list and the notes whichever side is asked for, even if it is showing already, so
// callers fill the new side after this call. The card pane is left alone; its card has to be
// stored or cleared beforehand.
void WalletViews::switchRightSide(RightSide side) {
    contents_->clear();
    s_.notes.clearText();
    s_.frame.setRightSide(side);
}

// Prompts only when the item is protected and the wallet is locked. Without a password callback
// the answer is then no.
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
        const QModelIndex again = tree_->revealId(id);
        if (again.isValid()) tree->expand(again);
    });
}

void WalletViews::lockStateChanged(bool locked) {
    // Unlocking changes nothing in the views; only locking does, and only with a wallet in the
    // tree.
    if (!locked || !tree_->hasWallet()) return;
    storePendingCard();  // normally stored before the lock already; then nothing is written
    s_.media.openCardPicture().forgetRecent();  // no protected card's picture stays decoded
    QTreeView* tree = s_.frame.tree();
    collapsing_ = true;
    tree->collapseAll();
    tree->expand(tree_->rootIndex());
    collapsing_ = false;
    // Comes after the flag is lowered, so that the selection change is handled. If collapsing has
    // already left the root current, selectRoot runs the handler itself.
    selectRoot();
    tree->setFocus();
}

void WalletViews::storePendingCard() {
    // A card is stored only while the pane is the visible side; otherwise the pane is just
    // emptied.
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
}  // namespace stashfolio::app
