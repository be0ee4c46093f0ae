#include "views/card_rows_model.h"

namespace stashfolio::views {

void CardRowsModel::setRows(std::vector<CardRow> rows, int columns) {
    beginResetModel();
    rows_ = std::move(rows);
    columns_ = columns;
    endResetModel();
}

// The pointer is good only until the next setRows, which replaces the vector.
const CardRow* CardRowsModel::rowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

void CardRowsModel::setCell(int row, int column, const std::string& text) {
    if (!rowAt(row) || column < 0 || column > 1) return;
    CardRow& target = rows_[static_cast<std::size_t>(row)];
    (column == 0 ? target.text : target.second) = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}

// A valid parent is a cell, and cells have no children in a table.
int CardRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CardRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant CardRowsModel::data(const QModelIndex& index, int role) const {
    const CardRow* row = rowAt(index.row());
    if (!row || index.column() >= columns_) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(index.column() == 0 ? row->text : row->second);
        case kRowDataRole: return QVariant::fromValue(row->data);
        case Qt::AccessibleTextRole: {
            const QString said = accessibleText_ ? accessibleText_(index.row(), index.column()) : QString();
            return said.isEmpty() ? QVariant() : QVariant(said);
        }
        default: return {};
    }
}

Qt::ItemFlags CardRowsModel::flags(const QModelIndex& index) const {
    // Cells are enabled but neither selectable nor editable through the model.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace stashfolio::views
