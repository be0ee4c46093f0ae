#pragma once
// The item model behind the card pane's field list: the rows the pane builds for its card,
// two columns each, and the row's data word under kRowDataRole. The pane replaces the rows
// whole when it rebuilds them and changes single cells while the card is edited.

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "views/card_rows.h"

namespace stashfolio::views {

class CardRowsModel : public QAbstractTableModel {
public:
    static constexpr int kRowDataRole = Qt::UserRole + 1;

    // What a screen reader says for a cell, where that is not its text (a masked value); an
    // empty text leaves the cell's own.
    using AccessibleText = std::function<QString(int row, int column)>;

    using QAbstractTableModel::QAbstractTableModel;

    void setAccessibleText(AccessibleText text) { accessibleText_ = std::move(text); }

    void setRows(std::vector<CardRow> rows, int columns);
    const std::vector<CardRow>& rows() const { return rows_; }
    const CardRow* rowAt(int row) const;
    // Sets the text of one cell (column 0 or 1) of a row.
    void setCell(int row, int column, const std::string& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<CardRow> rows_;
    int columns_ = 1;
    AccessibleText accessibleText_;
};

}  // namespace stashfolio::views
