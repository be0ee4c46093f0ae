#include "views/contents_model.h"

#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <utility>

#include "views/name_order.h"
#include "views/readable_colour.h"

namespace stashfolio::views {
namespace {

// The one sort key for filling, inserting and renaming, so that all three agree on the order. It
// is generic because the model's Item type is private and cannot be named here.
constexpr auto itemName = [](const auto& item) -> const QString& { return item.name; };

}  // namespace

// The count comes from the caller, not from a model. Cards with a count of 3, for instance, give
// string 23007 with the argument 3.
std::optional<ContentsStatus> statusText(ContentsKind kind, std::uint32_t count) {
    switch (kind) {
    case ContentsKind::Categories:
        return ContentsStatus{kCategoryCountString, {count}, media::StatusIcon::WalletCategories};
    case ContentsKind::Cards:
        return ContentsStatus{kCardCountString, {count}, media::StatusIcon::CategoryCards};
    case ContentsKind::Nothing:
        break;
    }
    return std::nullopt;
}

ContentsModel::ContentsModel(IconSource icons, QObject* parent)
    : QAbstractListModel(parent), icons_(std::move(icons)) {}

// Filling.

ContentsModel::Item ContentsModel::categoryItem(const store::CategoryRecord& record) {
    // The protected mark travels inside the ItemRef, so replacing the ref is enough to change the
    // item's colour later.
    return Item{ItemRef::category(record.id(), record.isProtected()), name_order::shownName(record.name()),
                static_cast<int>(record.icon())};
}

ContentsModel::Item ContentsModel::cardItem(const store::CardRecord& record) {
    return Item{ItemRef::card(record.id()), name_order::shownName(record.name()), static_cast<int>(record.icon())};
}

void ContentsModel::reset(ContentsKind kind, std::uint32_t categoryId, std::vector<Item> items) {
    name_order::sortByName(items, itemName);
    fillSorted(kind, categoryId, std::move(items));
}

void ContentsModel::fillSorted(ContentsKind kind, std::uint32_t categoryId, std::vector<Item> items) {
    beginResetModel();
    kind_ = kind;
    listedCategory_ = categoryId;
    items_ = std::move(items);
    shown_ = std::min(static_cast<int>(items_.size()), kFirstRows);
    endResetModel();
}

void ContentsModel::showRows(int count) {
    count = std::min(count, itemCount());
    if (count <= shown_) return;
    beginInsertRows({}, shown_, count - 1);
    shown_ = count;
    endInsertRows();
}

// A record without an id is never listed: item data 0 would stand for the wallet root.
void ContentsModel::fillCategories(const std::vector<store::CategoryRecord>& records) {
    std::vector<Item> items;
    items.reserve(records.size());
    for (const store::CategoryRecord& record : records) {
        if (record.id() != 0) items.push_back(categoryItem(record));
    }
    reset(ContentsKind::Categories, 0, std::move(items));
}

void ContentsModel::fillCards(std::uint32_t categoryId, const std::vector<store::CardRecord>& records) {
    std::vector<Item> items;
    items.reserve(records.size());
    for (const store::CardRecord& record : records) {
        // Records of other categories are skipped, so a mixed list does no harm.
        if (record.id() != 0 && record.category() == categoryId) items.push_back(cardItem(record));
    }
    reset(ContentsKind::Cards, categoryId, std::move(items));
}

void ContentsModel::clear() { reset(ContentsKind::Nothing, 0, {}); }

// Finding. Category and card ids come from one counter, so the id alone names an item.

int ContentsModel::rowOfId(std::uint32_t id) const {
    if (id == 0) return -1;
    // Rows are in name order, not id order, so the search has to be linear.
    const auto found = std::find_if(items_.begin(), items_.end(), [id](const Item& item) { return item.ref.id() == id; });
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

QModelIndex ContentsModel::indexOfId(std::uint32_t id) const {
    const int row = rowOfId(id);
    return row < 0 ? QModelIndex() : index(row);
}

QModelIndex ContentsModel::revealId(std::uint32_t id) {
    showRows(rowOfId(id) + 1);
    return indexOfId(id);
}

ItemRef ContentsModel::refOf(const QModelIndex& index) {
    // Reads through the index's own data(), so any model that answers UserRole with the item value
    // will do. An invalid index has no data and reads as 0.
    return ItemRef::fromValue(index.data(Qt::UserRole).value<quint32>());
}

const ContentsModel::Item* ContentsModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.column() != 0) return nullptr;
    if (index.row() < 0 || index.row() >= shown_) return nullptr;
    return &items_[static_cast<std::size_t>(index.row())];
}

// Changing.

bool ContentsModel::insertSorted(Item item) {
    if (item.ref.id() == 0 || rowOfId(item.ref.id()) >= 0) return false;
    const int row = name_order::sortedRow(items_, item.name, itemName);
    // Behind the rows shown it waits unshown with the others there.
    const bool shown = row < shown_ || shown_ == itemCount();
    if (shown) beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, std::move(item));
    if (shown) {
        ++shown_;
        endInsertRows();
    }
    return true;
}

bool ContentsModel::insertCategory(const store::CategoryRecord& record) { return insertSorted(categoryItem(record)); }

bool ContentsModel::insertCard(const store::CardRecord& record) { return insertSorted(cardItem(record)); }

// A shown item stays shown where its new name puts it, the rows up to there fetched first; an
// unshown one becomes shown only when its name puts it among the rows shown.
void ContentsModel::rename(int from, const QString& name) {
    const int to = name_order::rowForName(items_, from, name, itemName);
    items_[static_cast<std::size_t>(from)].name = name;
    const bool wasShown = from < shown_;
    if (wasShown) showRows(to + 1);
    if (to != from) {
        const bool entersShown = !wasShown && to < shown_;
        // The destination counts rows before the move, so a move down names the row after.
        if (wasShown) beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        if (entersShown) beginInsertRows({}, to, to);
        if (to > from) {
            std::rotate(items_.begin() + from, items_.begin() + from + 1, items_.begin() + to + 1);
        } else {
            std::rotate(items_.begin() + to, items_.begin() + from, items_.begin() + from + 1);
        }
        if (wasShown) endMoveRows();
        if (entersShown) {
            ++shown_;
            endInsertRows();
        }
    }
    const QModelIndex moved = index(to);
    if (moved.isValid()) emit dataChanged(moved, moved);
}

// The item keeps its kind: a card's id never names a category item, nor the other way round.
bool ContentsModel::update(const Item& item) {
    const int row = rowOfId(item.ref.id());
    if (row < 0) return false;
    Item& shown = items_[static_cast<std::size_t>(row)];
    if (shown.ref.isCategory() != item.ref.isCategory()) return false;
    // The id is unchanged, but the new ref may carry a different protected mark. Ref and icon are
    // set before rename(), whose dataChanged announces all of it.
    shown.ref = item.ref;
    shown.icon = item.icon;
    rename(row, item.name);
    return true;
}

bool ContentsModel::updateCategory(const store::CategoryRecord& record) { return update(categoryItem(record)); }

bool ContentsModel::updateCard(const store::CardRecord& record) { return update(cardItem(record)); }

bool ContentsModel::setItemText(std::uint32_t id, const QString& name) {
    const int row = rowOfId(id);
    if (row < 0) return false;
    rename(row, name);
    return true;
}

bool ContentsModel::removeItem(std::uint32_t id) {
    const int row = rowOfId(id);
    if (row < 0) return false;
    const bool shown = row < shown_;
    if (shown) beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    if (shown) {
        --shown_;
        endRemoveRows();
    }
    return true;
}

// The model interface.

int ContentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

bool ContentsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && shown_ < itemCount(); }

void ContentsModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) showRows(shown_ + std::max(kFirstRows, shown_ / 2));
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const {
    const Item* item = itemAt(index);
    if (item == nullptr) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->name;
    case Qt::DecorationRole: {
        if (!icons_) return {};
        const QIcon icon = icons_(item->icon);
        if (icon.isNull()) return {};
        return isCut(item->ref) ? QVariant(cutItemIcon(icon)) : QVariant(icon);
    }
    case Qt::ForegroundRole:
        if (isCut(item->ref)) return cutItemColour();
        return item->ref.isProtected() ? QVariant(readableItemColour(QColor(0xFF, 0, 0))) : QVariant();
    case Qt::UserRole:
        return QVariant::fromValue<quint32>(item->ref.value());
    default:
        return {};
    }
}

void ContentsModel::setCutCard(std::uint32_t id) {
    if (id == cutCard_) return;
    cutItemChanged();
    cutCard_ = id;
    cutItemChanged();
}

void ContentsModel::cutItemChanged() {
    const QModelIndex index = cutCard_ == 0 ? QModelIndex() : indexOfId(cutCard_);
    if (index.isValid()) emit dataChanged(index, index, {Qt::ForegroundRole, Qt::DecorationRole});
}

// A new name goes to the wallet through the handler; the item takes the name as stored. An
// empty name is refused.
bool ContentsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Item* item = itemAt(index);
    if (role != Qt::EditRole || item == nullptr || !renameHandler_) return false;
    const QString requested = value.toString();
    if (requested.isEmpty()) return false;
    // Copied before the handler runs: `item` points into items_, and a change to the listing would
    // leave it dangling.
    const std::uint32_t id = item->ref.id();
    const std::optional<QString> stored = renameHandler_(id, requested);
    if (!stored) return false;
    // The handler may have changed the listing meanwhile, so the row is looked up again.
    const int row = rowOfId(id);
    // The item may have left the listing while the handler ran; there is then no row to rename.
    if (row < 0) return false;
    rename(row, *stored);
    return true;
}

Qt::ItemFlags ContentsModel::flags(const QModelIndex& index) const {
    const Item* item = itemAt(index);
    if (item == nullptr) return Qt::NoItemFlags;
    // Every item is editable here; a rename is refused by the delegate's mayBegin hook or by the
    // rename handler.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsEditable;
}

LabelEditDelegate::LabelEditDelegate(LabelEditHooks hooks, QObject* parent)
    : QStyledItemDelegate(parent), hooks_(std::move(hooks)) {}

QWidget* LabelEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // Returning null makes the view open no editor at all.
    if (hooks_.mayBegin && !hooks_.mayBegin(index)) return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setMaxLength(kMaxLength);
        // The delegate is the context object, so the connection ends with the editor or the
        // delegate, whichever goes first.
        if (hooks_.selectionChanged) QObject::connect(line, &QLineEdit::selectionChanged, this, hooks_.selectionChanged);
    }
    return editor;
}

void LabelEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || nextText_.isEmpty()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(nextText_);
    line->selectAll();
    nextText_.clear();
}

bool LabelEditDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Swallowed, because the base class would commit the name and open the editor of the next
        // or previous item.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The base commits the name and closes the box; the box would pass the key on to
            // the view, where it would mean something else.
            QStyledItemDelegate::eventFilter(editor, event);
            return true;
        }
    }
    // Other keys, Escape among them, and focus changes keep the base class's handling.
    return QStyledItemDelegate::eventFilter(editor, event);
}

ItemColourDelegate::ItemColourDelegate(LabelEditHooks hooks, QSize itemSize, QObject* parent)
    : LabelEditDelegate(std::move(hooks), parent), itemSize_(itemSize) {}

QSize ItemColourDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return itemSize_; }

void ItemColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Selected text is painted with HighlightedText, which would hide the item's own colour, so
    // that colour is copied into the role. The change affects this item's style option only.
    const QVariant colour = index.data(Qt::ForegroundRole);
    if (colour.isValid()) option->palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
}

}  // namespace stashfolio::views
