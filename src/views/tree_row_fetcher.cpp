#include "views/tree_row_fetcher.h"

#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <set>

#include "views/wallet_tree_model.h"

namespace stashfolio::views {

TreeRowFetcher::TreeRowFetcher(QTreeView& view, WalletTreeModel& model) : QObject(&view), view_(view), model_(model) {
    QScrollBar* bar = view.verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { schedule(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this] { schedule(); });
    QObject::connect(&view, &QTreeView::expanded, this, [this] { schedule(); });
}

void TreeRowFetcher::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        fetchNearViewport();
    });
}

// A category whose last row shown is within a page below a row in sight gets more rows.
void TreeRowFetcher::fetchNearViewport() {
    const int height = view_.viewport()->height();
    QModelIndex row = view_.indexAt(QPoint(0, 0));
    if (!row.isValid()) return;
    const int rowHeight = std::max(1, view_.visualRect(row).height());
    const int page = height / rowHeight + 1;
    std::set<std::uint32_t> fetched;
    for (; row.isValid() && view_.visualRect(row).top() < height; row = view_.indexBelow(row)) {
        const QModelIndex parent = row.parent();
        const std::uint32_t id = WalletTreeModel::refOf(parent).id();
        if (fetched.contains(id) || !model_.hasMoreRows(parent)) continue;
        if (row.row() + page < model_.rowCount(parent)) continue;
        fetched.insert(id);
        model_.showMoreRows(parent);
    }
}

}  // namespace stashfolio::views
