#pragma once
// What the wallet tree and the contents view hold of an item: its reference, its name as shown
// and its icon index. The contents view takes a category's items from the tree, in its order.

#include <QString>

#include "views/item_ref.h"

namespace stashfolio::views {

struct ListedItem {
    ItemRef ref;
    QString name;
    int icon = 0;
};

}  // namespace stashfolio::views
