#pragma once
// The item model of the contents view: the children of the node selected in the wallet tree,
// shown as large icons. For the wallet root it lists every category, for a category its
// cards, in the tree's name order (see name_order.h). Each item holds only what is shown: its
// ItemRef, name and icon index. The model is filled anew on every selection and otherwise
// follows single changes item by item. Like the tree, it gives the view the first items only
// and more as the view scrolls to its end (canFetchMore, fetchMore), since the view lays out
// every item it is given.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "media/artwork.h"
#include "store/records.h"
#include "store/wallet_host.h"
#include "views/item_ref.h"
#include "views/listed_item.h"

namespace stashfolio::views {

// What the contents view lists.
enum class ContentsKind { Nothing, Categories, Cards };

// The status bar's second section for a listing: a string-table id with its arguments, for
// store::fillFormat, and the status icon shown beside it.
struct ContentsStatus {
    std::uint32_t stringId = 0;
    std::vector<store::MessageArg> args;
    media::StatusIcon icon = media::StatusIcon::WalletCategories;
};

inline constexpr std::uint32_t kCardCountString = 23007;      // formats the cards of a category
inline constexpr std::uint32_t kCategoryCountString = 23008;  // formats the categories of the wallet

// The status for `count` categories of the wallet or cards of a category; none for Nothing,
// where the status bar keeps its text.
std::optional<ContentsStatus> statusText(ContentsKind kind, std::uint32_t count);

class ContentsModel : public QAbstractListModel {
public:
    // The large icon of an icon index; a null icon is shown as none.
    using IconSource = std::function<QIcon(int iconIndex)>;
    // Asked when the user gives an item a new name: stores it and answers the name as stored
    // (cut as the wallet cuts it), or none when the rename is refused.
    using RenameHandler = std::function<std::optional<QString>(std::uint32_t id, const QString& name)>;

    explicit ContentsModel(IconSource icons, QObject* parent = nullptr);

    void setRenameHandler(RenameHandler handler) { renameHandler_ = std::move(handler); }

    // Fills from one listing of the wallet's categories (the root is selected).
    void fillCategories(const std::vector<store::CategoryRecord>& records);
    // Fills from the card records of one category, in file order (the category is selected).
    void fillCards(std::uint32_t categoryId, const std::vector<store::CardRecord>& records);
    // Fills from items already in name order: the tree's children of the selected item.
    void fillSorted(ContentsKind kind, std::uint32_t categoryId, std::vector<ListedItem> items);
    void clear();

    ContentsKind kind() const { return kind_; }
    // The category whose cards are listed; 0 unless kind() is Cards.
    std::uint32_t listedCategory() const { return listedCategory_; }

    // Every item listed, the unfetched ones too (what the status bar counts).
    int itemCount() const { return static_cast<int>(items_.size()); }
    // The first row whose item has this id, or -1; the row may not be fetched yet.
    int rowOfId(std::uint32_t id) const;
    // Invalid for an item not yet fetched; revealId fetches the rows up to it first.
    QModelIndex indexOfId(std::uint32_t id) const;
    QModelIndex revealId(std::uint32_t id);
    static ItemRef refOf(const QModelIndex& index);

    // The new item goes to its sorted place, after the items of equal name. Whatever is
    // listed, a category or a card is taken (a card pasted onto a category icon while the
    // categories are listed shows among them). False for id 0 or an id already listed.
    bool insertCategory(const store::CategoryRecord& record);
    bool insertCard(const store::CardRecord& record);
    // Name, icon and item data from the record. An item whose new name still fits its row
    // stays there; otherwise it moves behind the items of equal name. False when not listed.
    bool updateCategory(const store::CategoryRecord& record);
    bool updateCard(const store::CardRecord& record);
    // A new name alone, moved as an update moves it; false when not listed.
    bool setItemText(std::uint32_t id, const QString& name);
    bool removeItem(std::uint32_t id);
    // The card that was cut and waits for its paste is shown greyed; 0 shows none so.
    void setCutCard(std::uint32_t id);

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The items the view is given at first, and the least a fetch adds.
    static constexpr int kFirstRows = 256;

private:
    using Item = ListedItem;

    static Item categoryItem(const store::CategoryRecord& record);
    static Item cardItem(const store::CardRecord& record);

    void reset(ContentsKind kind, std::uint32_t categoryId, std::vector<Item> items);
    void showRows(int count);
    bool insertSorted(Item item);
    bool update(const Item& item);
    // Gives the item at `row` its new name and moves it where the name belongs; dataChanged
    // is sent for it.
    void rename(int row, const QString& name);
    const Item* itemAt(const QModelIndex& index) const;
    bool isCut(ItemRef ref) const { return ref.isCard() && ref.id() == cutCard_; }
    void cutItemChanged();

    IconSource icons_;
    RenameHandler renameHandler_;
    ContentsKind kind_ = ContentsKind::Nothing;
    std::uint32_t listedCategory_ = 0;
    std::vector<Item> items_;
    int shown_ = 0;  // the first items that the view is given as rows
    std::uint32_t cutCard_ = 0;
};

// What the owner of a view decides and learns about its rename box.
struct LabelEditHooks {
    // Asked whenever a rename box is about to open, however it was asked for (a key, a menu,
    // a slow second click); false refuses it.
    std::function<bool(const QModelIndex& index)> mayBegin;
    // The box's selected text changed.
    std::function<void()> selectionChanged;
};

// The rename box of the tree and the contents view: at most 64 characters, Tab does not move
// on to another item, and the Enter that ends the rename goes no further than the box.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    static constexpr int kMaxLength = 64;

    explicit LabelEditDelegate(LabelEditHooks hooks, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The next box opens with this text in place of the item's name (a rename the wallet
    // refused is offered again as it was typed).
    void startNextWith(const QString& text) { nextText_ = text; }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    LabelEditHooks hooks_;
    mutable QString nextText_;
};

// The icons of the contents view. An item's own text colour is drawn also while it is selected
// (a protected category stays red). Every item claims the same room, whatever its name: the
// view takes all items to be as large as the one it measures, so a short first name must not
// cut the longer ones short.
class ItemColourDelegate : public LabelEditDelegate {
public:
    ItemColourDelegate(LabelEditHooks hooks, QSize itemSize, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QSize itemSize_;
};

}  // namespace stashfolio::views
