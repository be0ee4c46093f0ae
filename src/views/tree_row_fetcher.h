#pragma once
// Fetches more rows of a long category into the wallet tree as the user scrolls towards the
// last of them. The tree view would fetch by itself on every layout, one batch after another
// until all were there, laying out the whole tree each time; so the model offers no fetching
// to the view (canFetchMore is false) and this watcher asks for rows only while the last ones
// shown are within a page of the viewport.

#include <QObject>

class QTreeView;

namespace stashfolio::views {

class WalletTreeModel;

class TreeRowFetcher : public QObject {
public:
    TreeRowFetcher(QTreeView& view, WalletTreeModel& model);

private:
    // Coalesced: the scroll bar changes many times in one layout.
    void schedule();
    void fetchNearViewport();

    QTreeView& view_;
    WalletTreeModel& model_;
    bool scheduled_ = false;
};

}  // namespace stashfolio::views
