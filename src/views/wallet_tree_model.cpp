#include "views/wallet_tree_model.h"

#include <QColor>

#include <algorithm>
#include <utility>

#include "views/name_order.h"
#include "views/readable_colour.h"

namespace stashfolio::views {
namespace {

QString toQString(const std::u16string& name) { return name_order::shownName(name); }

// The name of a tree node, for the shared name-order helpers.
constexpr auto nodeName = [](const auto& node) -> const QString& { return node->name; };

template <typename Children>
void sortByName(Children& children) {
    name_order::sortByName(children, nodeName);
}

}  // namespace

WalletTreeModel::WalletTreeModel(IconSource icons, QObject* parent)
    : QAbstractItemModel(parent), icons_(std::move(icons)) {}

WalletTreeModel::~WalletTreeModel() = default;

// Filling.

std::unique_ptr<WalletTreeModel::Node> WalletTreeModel::makeNode(ItemRef ref, const std::u16string& name,
                                                                 std::uint32_t icon) {
    auto node = std::make_unique<Node>();
    node->ref = ref;
    node->name = toQString(name);
    node->icon = static_cast<int>(icon);
    return node;
}

void WalletTreeModel::renumber(const Children& children) {
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->row = static_cast<int>(i);
}

// A row noted before a change behind it still holds; any other is found by numbering the
// siblings once, which serves every lookup until the next change.
int WalletTreeModel::rowOf(const Node& node) {
    if (node.parent == nullptr) return 0;
    const Children& siblings = node.parent->children;
    const auto noted = static_cast<std::size_t>(node.row);
    if (noted < siblings.size() && siblings[noted].get() == &node) return node.row;
    renumber(siblings);
    return node.row;
}

void WalletTreeModel::fill(const QString& walletName, const store::WalletListing& listing) {
    beginFill(walletName);
    filledCards_.reserve(listing.cards.size());
    for (const store::CategoryRecord& record : listing.categories) addFilledCategory(record);
    for (const store::CardRecord& record : listing.cards) addFilledCard(record);
    endFill();
}

void WalletTreeModel::beginFill(const QString& walletName) {
    beginResetModel();
    byId_.clear();
    filledCards_.clear();
    root_ = std::make_unique<Node>();
    root_->name = walletName;
    root_->icon = kRootIcon;
}

void WalletTreeModel::addFilledCategory(const store::CategoryRecord& record) {
    if (record.id() == 0 || byId_.contains(record.id())) return;  // a repeated id shows once
    auto node = makeNode(ItemRef::category(record.id(), record.isProtected()), record.name(), record.icon());
    node->parent = root_.get();
    byId_.emplace(record.id(), node.get());
    root_->children.push_back(std::move(node));
}

void WalletTreeModel::addFilledCard(const store::CardRecord& record) {
    if (record.id() == 0) return;
    filledCards_.emplace_back(record.category(), makeNode(ItemRef::card(record.id()), record.name(), record.icon()));
}

void WalletTreeModel::endFill() {
    placeFilledCards();
    sortEverything();
    endResetModel();
}

// Each card is appended to its category in file order once every category is known; a card
// without its category is left out, and of a repeated id the first card shows.
void WalletTreeModel::placeFilledCards() {
    byId_.reserve(byId_.size() + filledCards_.size());
    for (auto& [categoryId, node] : filledCards_) {
        Node* category = find(categoryId);
        if (category == nullptr || !category->ref.isCategory() || byId_.contains(node->ref.id())) continue;
        node->parent = category;
        byId_.emplace(node->ref.id(), node.get());
        category->children.push_back(std::move(node));
    }
    filledCards_.clear();
    filledCards_.shrink_to_fit();
}

void WalletTreeModel::sortEverything() {
    sortByName(root_->children);
    renumber(root_->children);
    root_->shown = static_cast<int>(root_->children.size());
    for (auto& category : root_->children) {
        sortByName(category->children);
        renumber(category->children);
        category->shown = std::min(static_cast<int>(category->children.size()), kFirstRows);
    }
}

void WalletTreeModel::clear() {
    beginResetModel();
    byId_.clear();
    root_.reset();
    endResetModel();
}

// Finding.

WalletTreeModel::Node* WalletTreeModel::nodeOf(const QModelIndex& index) const {
    // The pointer inside an index is a Node only if this model made the index; one from a proxy
    // model must not be cast.
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<Node*>(index.internalPointer());
}

WalletTreeModel::Node* WalletTreeModel::find(std::uint32_t id) const {
    // Gives null when there is no wallet. Callers that rename or remove by id turn 0 away first,
    // as the root has no parent to work on.
    if (id == 0) return root_.get();
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

QModelIndex WalletTreeModel::indexOf(const Node* node) const {
    if (node == nullptr || !isShown(*node)) return {};
    return createIndex(rowOf(*node), 0, const_cast<Node*>(node));
}

QModelIndex WalletTreeModel::rootIndex() const { return indexOf(root_.get()); }

QModelIndex WalletTreeModel::indexOfId(std::uint32_t id) const { return indexOf(find(id)); }

QModelIndex WalletTreeModel::revealId(std::uint32_t id) {
    Node* node = find(id);
    if (node == nullptr) return {};
    if (node->parent != nullptr) showRows(*node->parent, rowOf(*node) + 1);
    return indexOf(node);
}

std::vector<ListedItem> WalletTreeModel::childrenOf(std::uint32_t id) const {
    std::vector<ListedItem> items;
    const Node* node = find(id);
    if (node == nullptr) return items;
    items.reserve(node->children.size());
    for (const auto& child : node->children) items.push_back({child->ref, child->name, child->icon});
    return items;
}

std::optional<ListedItem> WalletTreeModel::itemOfId(std::uint32_t id) const {
    const Node* node = id == 0 ? nullptr : find(id);
    if (node == nullptr) return std::nullopt;
    return ListedItem{node->ref, node->name, node->icon};
}

std::optional<std::uint32_t> WalletTreeModel::parentOfId(std::uint32_t id) const {
    const Node* node = id == 0 ? nullptr : find(id);
    if (node == nullptr) return std::nullopt;
    return node->parent->ref.id();
}

void WalletTreeModel::showRows(Node& parent, int count) {
    count = std::min(count, static_cast<int>(parent.children.size()));
    if (count <= parent.shown) return;
    beginInsertRows(indexOf(&parent), parent.shown, count - 1);
    parent.shown = count;
    endInsertRows();
}

ItemRef WalletTreeModel::refOf(const QModelIndex& index) {
    // Reads the value through data instead of the node pointer, so an index of a proxy that passes
    // Qt::UserRole on works too. An invalid index yields the value 0.
    return ItemRef::fromValue(index.data(Qt::UserRole).value<quint32>());
}

// Changing.

// The row among the children where an item of this name goes: after every equal name, as a
// record added to the wallet is the last of the file.
int WalletTreeModel::sortedRow(const Children& children, const QString& name) {
    return name_order::sortedRow(children, name, nodeName);
}

// A new item behind the rows shown waits unshown with the others there; the rows of a parent
// that shows all its children grow by it.
void WalletTreeModel::insertSorted(Node& parent, std::unique_ptr<Node> node) {
    const int row = sortedRow(parent.children, node->name);
    node->parent = &parent;
    node->row = row;
    byId_.emplace(node->ref.id(), node.get());
    const bool shown = row < parent.shown || parent.shown == static_cast<int>(parent.children.size());
    if (shown) beginInsertRows(indexOf(&parent), row, row);
    parent.children.insert(parent.children.begin() + row, std::move(node));
    if (shown) {
        ++parent.shown;
        endInsertRows();
    }
}

// Takes the item out of its parent, telling the views when it was shown.
std::unique_ptr<WalletTreeModel::Node> WalletTreeModel::detach(Node& node) {
    Node& parent = *node.parent;
    const int row = rowOf(node);
    const bool shown = row < parent.shown;
    if (shown) beginRemoveRows(indexOf(&parent), row, row);
    auto owned = std::move(parent.children[static_cast<std::size_t>(row)]);
    parent.children.erase(parent.children.begin() + row);
    if (shown) {
        --parent.shown;
        endRemoveRows();
    }
    return owned;
}

bool WalletTreeModel::insertCategory(const store::CategoryRecord& record) {
    if (!root_ || record.id() == 0 || byId_.contains(record.id())) return false;
    const ItemRef ref = ItemRef::category(record.id(), record.isProtected());
    insertSorted(*root_, makeNode(ref, record.name(), record.icon()));
    return true;
}

bool WalletTreeModel::insertCard(const store::CardRecord& record) {
    if (!root_ || record.id() == 0 || byId_.contains(record.id())) return false;
    Node* category = find(record.category());
    if (category == nullptr || !category->ref.isCategory()) return false;
    insertSorted(*category, makeNode(ItemRef::card(record.id()), record.name(), record.icon()));
    return true;
}

// A shown item stays shown where its new name puts it, the rows up to there fetched first; an
// unshown one becomes shown only when its name puts it among the rows shown.
void WalletTreeModel::rename(Node& node, const QString& name) {
    Node& parent = *node.parent;
    Children& siblings = parent.children;
    const int from = rowOf(node);
    const int to = name_order::rowForName(siblings, from, name, nodeName);
    node.name = name;
    const bool wasShown = from < parent.shown;
    if (wasShown) showRows(parent, to + 1);
    if (to != from) {
        const QModelIndex parentIndex = indexOf(&parent);
        const bool entersShown = !wasShown && to < parent.shown;
        // The destination counts rows before the move, so a move down names the row after.
        if (wasShown) beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
        if (entersShown) beginInsertRows(parentIndex, to, to);
        if (to > from) {
            std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
        } else {
            std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
        }
        node.row = to;
        if (wasShown) endMoveRows();
        if (entersShown) {
            ++parent.shown;
            endInsertRows();
        }
    }
    const QModelIndex moved = indexOf(&node);
    if (moved.isValid()) emit dataChanged(moved, moved);
}

// A move between two shown places keeps the views' hold on the item (its selection, for one).
void WalletTreeModel::moveInto(Node& node, Node& newParent) {
    Node& oldParent = *node.parent;
    const int from = rowOf(node);
    const int to = sortedRow(newParent.children, node.name);
    const bool shownAfter = to < newParent.shown || newParent.shown == static_cast<int>(newParent.children.size());
    if (from >= oldParent.shown || !shownAfter) {
        insertSorted(newParent, detach(node));
        return;
    }
    beginMoveRows(indexOf(&oldParent), from, from, indexOf(&newParent), to);
    auto owned = std::move(oldParent.children[static_cast<std::size_t>(from)]);
    oldParent.children.erase(oldParent.children.begin() + from);
    --oldParent.shown;
    owned->parent = &newParent;
    owned->row = to;
    newParent.children.insert(newParent.children.begin() + to, std::move(owned));
    ++newParent.shown;
    endMoveRows();
}

bool WalletTreeModel::updateCategory(const store::CategoryRecord& record) {
    Node* node = find(record.id());
    if (node == nullptr || !node->ref.isCategory()) return false;
    // The mark and icon are set first, so the dataChanged sent by rename covers them as well.
    node->ref = ItemRef::category(record.id(), record.isProtected());
    node->icon = static_cast<int>(record.icon());
    rename(*node, toQString(record.name()));
    return true;
}

bool WalletTreeModel::updateCard(const store::CardRecord& record) {
    Node* node = find(record.id());
    if (node == nullptr || !node->ref.isCard()) return false;
    if (record.category() != node->parent->ref.id()) {
        Node* category = find(record.category());
        // Refused before anything is changed, so the card keeps its old name, icon and place.
        if (category == nullptr || !category->ref.isCategory()) return false;
        // moveInto sorts by the node's own name, so the new one must be in place first. The rename
        // below then announces the name and icon, which moveInto does not.
        node->name = toQString(record.name());
        moveInto(*node, *category);
    }
    node->icon = static_cast<int>(record.icon());
    rename(*node, toQString(record.name()));
    return true;
}

bool WalletTreeModel::setItemText(std::uint32_t id, const QString& name) {
    Node* node = id == 0 ? nullptr : find(id);
    if (node == nullptr) return false;
    // Changes only the shown name; the rename handler is not asked.
    rename(*node, name);
    return true;
}

void WalletTreeModel::forgetIds(const Node& node) {
    // Runs while the node still exists, and takes a category's cards along so that no id is left
    // pointing at a destroyed node.
    byId_.erase(node.ref.id());
    for (const auto& child : node.children) forgetIds(*child);
}

bool WalletTreeModel::removeItem(std::uint32_t id) {
    Node* node = id == 0 ? nullptr : find(id);
    if (node == nullptr) return false;
    forgetIds(*node);
    detach(*node);
    return true;
}

// The model interface.

QModelIndex WalletTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row == 0 ? rootIndex() : QModelIndex();
    const Node* node = nodeOf(parent);
    if (node == nullptr || row >= node->shown) return {};
    const Node* child = node->children[static_cast<std::size_t>(row)].get();
    child->row = row;
    return createIndex(row, 0, const_cast<Node*>(child));
}

QModelIndex WalletTreeModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    // The root's null parent becomes an invalid index, which tells Qt that it is a top-level item.
    return node == nullptr ? QModelIndex() : indexOf(node->parent);
}

int WalletTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return root_ ? 1 : 0;
    if (parent.column() != 0) return 0;
    const Node* node = nodeOf(parent);
    return node == nullptr ? 0 : node->shown;
}

int WalletTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool WalletTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return root_ != nullptr;
    const Node* node = parent.column() == 0 ? nodeOf(parent) : nullptr;
    return node != nullptr && !node->children.empty();
}

bool WalletTreeModel::hasMoreRows(const QModelIndex& parent) const {
    const Node* node = parent.column() == 0 ? nodeOf(parent) : nullptr;
    return node != nullptr && node->shown < static_cast<int>(node->children.size());
}

void WalletTreeModel::showMoreRows(const QModelIndex& parent) {
    Node* node = parent.column() == 0 ? nodeOf(parent) : nullptr;
    if (node != nullptr) showRows(*node, node->shown + std::max(kFirstRows, node->shown / 2));
}

QVariant WalletTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case Qt::DecorationRole: {
        if (!icons_) return {};
        const QIcon icon = icons_(node->icon);
        if (icon.isNull()) return {};
        return isCut(node->ref) ? QVariant(cutItemIcon(icon)) : QVariant(icon);
    }
    case Qt::ForegroundRole:
        if (isCut(node->ref)) return cutItemColour();
        if (!coloured_) return {};
        if (node->ref.isCard()) return readableItemColour(QColor(0, 0, 0xFF));
        if (node->ref.isProtected()) return readableItemColour(QColor(0xFF, 0, 0));
        return {};
    case Qt::UserRole:
        return QVariant::fromValue<quint32>(node->ref.value());
    default:
        return {};
    }
}

void WalletTreeModel::setCutCard(std::uint32_t id) {
    if (id == cutCard_) return;
    cutItemChanged();
    cutCard_ = id;
    cutItemChanged();
}

void WalletTreeModel::cutItemChanged() {
    const QModelIndex index = cutCard_ == 0 ? QModelIndex() : indexOfId(cutCard_);
    if (index.isValid()) emit dataChanged(index, index, {Qt::ForegroundRole, Qt::DecorationRole});
}

// A new name goes to the wallet through the handler; the item takes the name as stored. The
// root's name and an empty name are refused.
bool WalletTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Node* node = nodeOf(index);
    if (role != Qt::EditRole || node == nullptr || node->ref.isRoot() || !renameHandler_) return false;
    const QString requested = value.toString();
    if (requested.isEmpty()) return false;
    // The wallet is asked before the tree changes, so a refusal leaves the item as it was. The
    // node pointer is used again afterwards, so the handler must not remove this item or refill
    // the model.
    const std::optional<QString> stored = renameHandler_(node->ref.id(), requested);
    if (!stored) return false;
    rename(*node, *stored);
    return true;
}

Qt::ItemFlags WalletTreeModel::flags(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    if (node == nullptr) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Matches setData, which refuses the root.
    if (!node->ref.isRoot()) flags |= Qt::ItemIsEditable;
    // Lets views skip asking a card for children; a category stays without this flag even when
    // empty, since cards may be added to it.
    if (node->ref.isCard()) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

}  // namespace stashfolio::views
