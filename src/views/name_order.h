#pragma once
// The order in which the wallet tree and the contents view show names: UTF-16 code units with
// only the ASCII letters A-Z folded to lower case, a shorter prefix first, and items of equal
// name in the order of the wallet file. It is the order of WalletRecords::compareCategoryNames
// and compareCardNames, applied to the shown text.
//
// The helpers work on any random-access sequence of items; `nameOf` gives an item's name.

#include <QString>
#include <algorithm>
#include <compare>
#include <iterator>
#include <string>

namespace stashfolio::views::name_order {

constexpr char16_t foldAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

inline std::strong_ordering compareNames(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* left = a.constData();
    const QChar* right = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        const auto order = foldAscii(left[i].unicode()) <=> foldAscii(right[i].unicode());
        if (order != 0) return order;
    }
    return a.size() <=> b.size();
}

// A record's UTF-16 name as shown text, unit for unit.
inline QString shownName(const std::u16string& name) {
    return QString(reinterpret_cast<const QChar*>(name.data()), static_cast<qsizetype>(name.size()));
}

// Stable, so that equal names keep the order in which they were appended (file order).
template <typename Items, typename NameOf>
void sortByName(Items& items, NameOf nameOf) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return compareNames(nameOf(a), nameOf(b)) < 0; });
}

// The row where a new item of this name goes: after every equal name, as a record added to
// the wallet is the last of the file.
template <typename Items, typename NameOf>
int sortedRow(const Items& items, const QString& name, NameOf nameOf) {
    const auto byName = [&](const QString& n, const auto& item) { return compareNames(n, nameOf(item)) < 0; };
    return static_cast<int>(std::upper_bound(items.begin(), items.end(), name, byName) - items.begin());
}

// The row the item at `row` belongs at under `name`, counted among the items without it: its
// own row while it is still in order there, so that equal names keep their order.
template <typename Items, typename NameOf>
int rowForName(const Items& items, int row, const QString& name, NameOf nameOf) {
    const auto self = items.begin() + row;
    const auto byName = [&](const QString& n, const auto& item) { return compareNames(n, nameOf(item)) < 0; };
    const auto rowOf = [&](auto place) { return static_cast<int>(place - items.begin()); };
    const bool afterPrevious = self == items.begin() || compareNames(nameOf(*std::prev(self)), name) <= 0;
    const bool beforeNext = std::next(self) == items.end() || compareNames(name, nameOf(*std::next(self))) <= 0;
    if (afterPrevious && beforeNext) return row;
    if (!afterPrevious) return rowOf(std::upper_bound(items.begin(), self, name, byName));
    // Above, the rows count the item itself, which leaves its place.
    return rowOf(std::upper_bound(std::next(self), items.end(), name, byName)) - 1;
}

}  // namespace stashfolio::views::name_order
