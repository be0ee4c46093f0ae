#pragma once
// The item model of the wallet tree: the wallet as the single root, its categories beneath it
// and each category's cards beneath the category, siblings in name order (UTF-16 code units
// with ASCII letters folded to lower case, ties in file order). It holds only what the tree
// shows; the wallet file stays the one place of the data, and the model follows its changes
// item by item, never refilled for a single change.
//
// A category of many cards shows its first rows only, more as they are asked for while the
// user scrolls towards them (see TreeRowFetcher): a view lays out every row it is given, which
// for a million cards would keep the window still for a second. The rows shown are always the
// first in name order; a card that sorts behind them waits unshown.

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/records.h"
#include "store/wallet_records.h"
#include "views/item_ref.h"
#include "views/listed_item.h"

namespace stashfolio::views {

class WalletTreeModel : public QAbstractItemModel {
public:
    // The small icon of an icon index; a null icon is shown as none.
    using IconSource = std::function<QIcon(int iconIndex)>;
    // Asked when the user gives an item a new name: stores it and answers the name as stored
    // (cut as the wallet cuts it), or none when the rename is refused.
    using RenameHandler = std::function<std::optional<QString>(std::uint32_t id, const QString& name)>;

    static constexpr int kRootIcon = 0;

    explicit WalletTreeModel(IconSource icons, QObject* parent = nullptr);
    ~WalletTreeModel() override;

    void setRenameHandler(RenameHandler handler) { renameHandler_ = std::move(handler); }
    // Cards in blue and protected categories in red, while they are not selected.
    void setColoured(bool coloured) { coloured_ = coloured; }

    // Rebuilds everything from one listing of the wallet; cards of a category that the
    // listing lacks are left out.
    void fill(const QString& walletName, const store::WalletListing& listing);
    // The same record by record, as one walk of the wallet meets them: categories and cards
    // in file order each, a card before its category too. The model is empty from beginFill
    // on and shows what it was given at endFill.
    void beginFill(const QString& walletName);
    void addFilledCategory(const store::CategoryRecord& record);
    void addFilledCard(const store::CardRecord& record);
    void endFill();
    // No wallet: not even the root.
    void clear();

    // The rows a category shows at first, and the least a fetch adds; a fetch adds half of
    // what is shown when that is more, so that a long scroll lays the rows out few times.
    static constexpr int kFirstRows = 256;

    bool hasWallet() const { return root_ != nullptr; }
    QModelIndex rootIndex() const;
    // The item of a category or card id; invalid when no item has it (0 gives the root) or it
    // is a card not yet fetched.
    QModelIndex indexOfId(std::uint32_t id) const;
    // The same, fetching the card's category up to the card first: for an item that is to be
    // selected or scrolled to.
    QModelIndex revealId(std::uint32_t id);
    static ItemRef refOf(const QModelIndex& index);
    // Every child of the root (0) or a category, fetched or not, in name order; none for an id
    // without an item.
    std::vector<ListedItem> childrenOf(std::uint32_t id) const;
    // What the tree holds of a category or card, fetched or not, and the id of its category
    // (0 for a category); none for an id without an item.
    std::optional<ListedItem> itemOfId(std::uint32_t id) const;
    std::optional<std::uint32_t> parentOfId(std::uint32_t id) const;

    // Each false when there is no wallet, the id is taken or (for a card) its category has
    // no item; otherwise the item is in its sorted place.
    bool insertCategory(const store::CategoryRecord& record);
    bool insertCard(const store::CardRecord& record);
    // Name, icon and (for a category) the protected mark from the record. An item whose new
    // name still fits its row stays there; otherwise it moves behind the siblings of equal name.
    // A card whose category changed moves under its new category. False when the item is not
    // there.
    bool updateCategory(const store::CategoryRecord& record);
    bool updateCard(const store::CardRecord& record);
    bool setItemText(std::uint32_t id, const QString& name);
    // The card that was cut and waits for its paste is shown greyed; 0 shows none so.
    void setCutCard(std::uint32_t id);
    // A category goes with its cards.
    bool removeItem(std::uint32_t id);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // Whether a category has rows not shown yet, and more of them shown. The view itself is
    // offered none (canFetchMore stays false): a tree view fetches on every layout.
    bool hasMoreRows(const QModelIndex& parent) const;
    void showMoreRows(const QModelIndex& parent);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        ItemRef ref;
        QString name;
        int icon = 0;
        Node* parent = nullptr;
        // The position among the parent's children when last numbered: a change shifts the
        // rows behind it without renumbering them, and rowOf() numbers them again on demand.
        mutable int row = 0;
        std::vector<std::unique_ptr<Node>> children;
        int shown = 0;  // the first children that the views are given as rows
    };
    using Children = std::vector<std::unique_ptr<Node>>;

    static std::unique_ptr<Node> makeNode(ItemRef ref, const std::u16string& name, std::uint32_t icon);
    static void renumber(const Children& children);
    static int rowOf(const Node& node);
    static bool isShown(const Node& node) { return node.parent == nullptr || rowOf(node) < node.parent->shown; }
    static int sortedRow(const Children& children, const QString& name);

    void placeFilledCards();
    void sortEverything();
    Node* nodeOf(const QModelIndex& index) const;
    Node* find(std::uint32_t id) const;
    QModelIndex indexOf(const Node* node) const;
    void insertSorted(Node& parent, std::unique_ptr<Node> node);
    // Gives the views the parent's first `count` children as rows.
    void showRows(Node& parent, int count);
    std::unique_ptr<Node> detach(Node& node);
    // Gives the item its new name and moves it where the name belongs; dataChanged is sent.
    void rename(Node& node, const QString& name);
    void moveInto(Node& node, Node& newParent);
    void forgetIds(const Node& node);
    bool isCut(ItemRef ref) const { return ref.isCard() && ref.id() == cutCard_; }
    void cutItemChanged();

    IconSource icons_;
    RenameHandler renameHandler_;
    bool coloured_ = true;
    std::uint32_t cutCard_ = 0;
    std::unique_ptr<Node> root_;
    std::unordered_map<std::uint32_t, Node*> byId_;
    // Between beginFill and endFill: the cards met so far, in file order, with their category.
    std::vector<std::pair<std::uint32_t, std::unique_ptr<Node>>> filledCards_;
};

}  // namespace stashfolio::views
