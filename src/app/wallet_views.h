#pragma once
// WalletViews: the three views of the open wallet working together — the wallet tree on the
// left, and on the right the contents view or the card pane over the notes. It fills them from
// the wallet, follows the tree's selection (listing a category, opening a card), keeps them in
// step when a card is stored or renamed, carries out their keys and right-button menus, and
// asks for the password before a protected category of a locked wallet shows anything.

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/main_frame.h"
#include "app/shell_state.h"
#include "store/records.h"
#include "ui/string_lookup.h"
#include "views/item_ref.h"

class QAction;
class QMenu;
class QAbstractItemView;
class QKeyEvent;

namespace stashfolio::forms {
class FormCatalog;
}
namespace stashfolio::media {
class MediaSet;
}
namespace stashfolio::options {
class FontSet;
}
namespace stashfolio::store {
struct Message;
class CardRecord;
class CategoryRecord;
class WalletFile;
class WalletHost;
class WalletRecords;
}
namespace stashfolio::views {
class CardPane;
class PictureBackdrop;
class ContentsModel;
class NotesEditor;
class WalletTreeModel;
class TreeRowFetcher;
struct CardStoreResult;
struct LabelEditHooks;
struct OpenCard;
}

namespace stashfolio::interchange {
class ExternalViewers;
}

namespace stashfolio::app {

struct WalletViewsServices {
    MainFrame& frame;
    store::WalletFile& wallet;
    const forms::FormCatalog& forms;
    options::FontSet& fonts;
    views::NotesEditor& notes;
    media::MediaSet& media;
    store::WalletHost& host;  // shows the views' messages
    PaneFacts& panes;
    std::function<QString(int id)> text;
    // Something changed that the toolbar and menu states depend on.
    std::function<void()> stateChanged;
    // The user did something in a view (for the inactivity lock).
    std::function<void()> activity;
    // Asks for the wallet password; true when it was given (the wallet is then unlocked).
    std::function<bool()> confirmPassword;
    // A command for the router, as if chosen from a menu.
    std::function<void(int command)> route;
    // The right-button menu of that resource id, ready to pop up; null when there is none.
    std::function<QMenu*(int menuId)> popupMenu;
    // Enter on the wallet's root item.
    std::function<void()> showWalletInformation;
    // A value the card pane copies, a secret one kept out of clipboard histories.
    std::function<void(const QString& text, bool secret)> copyText;
    // Where a click on a link value sends its address; it tells the user when nothing takes it.
    const interchange::ExternalViewers* viewers = nullptr;
    // A hidden value the card pane copies unseen; the status bar names its field.
    std::function<void(const QString& value, const QString& fieldLabel)> copySecret;
    // The card pane's store was refused by the wallet: the card as the user left it.
    std::function<void(const views::OpenCard&)> storeRefused;
    // The password generator for a hidden field of the card pane.
    std::function<std::optional<std::string>(const QString& fieldLabel)> generateSecret;
};

class WalletViews : public QObject {
public:
    static constexpr int kRootMenu = 177;
    static constexpr int kCardMenu = 183;
    static constexpr int kCategoryMenu = 184;
    static constexpr int kCountsPart = 1;

    explicit WalletViews(WalletViewsServices services);
    ~WalletViews() override;
    WalletViews(const WalletViews&) = delete;
    WalletViews& operator=(const WalletViews&) = delete;

    // The whole tree from one listing of the open wallet, the root expanded and selected; an
    // empty tree when no wallet is open.
    void fill();
    void clear();
    // Locking selects the root, collapses the categories and shows the contents view.
    void lockStateChanged(bool locked);
    // Before locking, closing or a new card: the card in the pane is stored and the pane emptied.
    void storePendingCard();
    // Before the wallet is closed or the program ends, while the user may still stay: the
    // card in the pane is stored. When the wallet refuses it, the user is asked whether to go
    // on without it; true to go on (the pane then lets go of the card unstored), false to stay
    // with the card kept in the pane.
    bool mayLetGoOfCard(const std::function<bool(const store::Message& question)>& askToGoOn);
    // After a card was stored, created or pasted: its items show the stored name and icon; a new
    // card gets its items.
    void showStoredCard(std::uint32_t id, bool isNew, bool select);
    // The same with the card's record header at hand.
    void showStoredCard(const store::CardRecord& record, bool isNew, bool select);
    // A card just made (New card): its items are added and selected, and it opens in the pane
    // from the record as written, without reading the file.
    void showCreatedCard(const store::CardRecord& record);
    // 0 selects the root; otherwise a category, then a card with that id. Nothing without one.
    void selectById(std::uint32_t id, bool focus);
    // The card pane's commands (edit mode, sound, hidden values); false for any other.
    bool cardCommand(int command);
    // The rename command on the focused view; a protected category of a locked wallet asks for
    // the password first.
    void renameSelection();

    // The selection of the tree (the root when nothing is selected), the category of a
    // selected card, and the contents view's selected item (the root value when none).
    views::ItemRef treeSelection() const;
    std::uint32_t treeParentId() const;
    views::ItemRef contentsSelection() const;
    // A category or card that is being deleted: its items go, and the card pane lets go of it
    // without storing it.
    void forgetItem(std::uint32_t id);
    // A new category gets its place in the tree, and in the contents view when it lists the
    // categories.
    void insertCategory(const store::CategoryRecord& record);
    void updateCategory(const store::CategoryRecord& record);
    void switchRightSide(RightSide side);
    // The card cut and waiting for its paste shows greyed in the tree and the contents view;
    // 0 when none waits.
    void setCutCard(std::uint32_t id);

    views::CardPane& cardPane() const { return *pane_; }
    views::WalletTreeModel& treeModel() const { return *tree_; }
    views::ContentsModel& contentsModel() const { return *contents_; }
    store::WalletRecords& records() const { return *records_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createModels();
    void createCardPane();
    void connectTree();
    void connectContents();

    void treeSelectionChanged();
    void keepPaneCard();
    ui::StringLookup lookup() const;
    void selectRoot();
    void openCard(std::uint32_t id);
    void listContents(views::ItemRef ref);
    void showContentsStatus();
    void showFormStatus(const QString& formName);
    void cardStored(const views::CardStoreResult& result);
    std::optional<QString> renameItem(QAbstractItemView& view, std::uint32_t id, const QString& name);
    void offerRenameAgain(QAbstractItemView& view, std::uint32_t id, const QString& typed,
                          const store::Message& failure);
    bool protectCategory(std::uint32_t id);
    bool accessGranted(views::ItemRef ref);
    void expanded(const QModelIndex& index);
    views::LabelEditHooks renameHooks(QAbstractItemView& view);
    bool mayBeginRename(QAbstractItemView& view, const QModelIndex& index);

    bool treeKey(const QKeyEvent& key);
    bool contentsKey(const QKeyEvent& key);
    void focusContents();
    void showTreeMenu(const QPoint& at);
    void showContentsMenu(const QPoint& at);
    QAction* offerPasteWhileShown(QMenu& menu);
    void contentsActivated(const QModelIndex& index);
    void updatePaneFacts();
    QModelIndex treeCurrent() const;

    WalletViewsServices s_;
    std::unique_ptr<store::WalletRecords> records_;
    std::unique_ptr<views::WalletTreeModel> tree_;
    std::unique_ptr<views::ContentsModel> contents_;
    std::unique_ptr<views::PictureBackdrop> backdrop_;  // drawn by the pane, so it outlives it
    std::unique_ptr<views::CardPane> pane_;
    views::TreeRowFetcher* fetcher_ = nullptr;  // owned by the tree view
    // The contents view menu's Paste entry (see offerPasteWhileShown).
    std::unique_ptr<QAction> contentsPaste_;
    bool collapsing_ = false;
    // While the user is to be asked instead, a refused store tells nothing itself.
    bool refusalAsked_ = false;
    // The card showCreatedCard selected, until its opening has run.
    std::optional<store::CardRecord> created_;
};

}  // namespace stashfolio::app
