#pragma once
// Records and a consistency-checked model for the tests of the views' item models.

#include <QAbstractItemModelTester>
#include <string_view>
#include <utility>

#include "store/records.h"

namespace stashfolio::views {

inline store::CategoryRecord categoryRecord(std::uint32_t id, std::u16string_view name,
                                            bool isProtected = false, std::uint32_t icon = 3) {
    store::CategoryRecord record;
    record.setId(id);
    record.setName(name);
    record.setProtected(isProtected ? 1 : 0);
    record.setIcon(icon);
    return record;
}

inline store::CardRecord cardRecord(std::uint32_t id, std::uint32_t category, std::u16string_view name,
                                    std::uint32_t icon = 7) {
    store::CardRecord record;
    record.setId(id);
    record.setCategory(category);
    record.setName(name);
    record.setIcon(icon);
    return record;
}

// A model checked for consistency after every change it reports, aborting the test on a fault.
template <typename Model>
struct CheckedItemModel {
    explicit CheckedItemModel(typename Model::IconSource icons = {}) : model(std::move(icons)) {}

    Model model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace stashfolio::views
