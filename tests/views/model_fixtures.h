#pragma once
// Records and a consistency-checked model for the tests of the views' item models.

#include <QAbstractItemModelTester>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The name order both item models keep, on the cards of category 10 in file order: Mail (11),
// bank (12), Alarm (13), shown as Alarm, bank, Mail.
inline std::vector<store::CardRecord> workCards() {
    return {cardRecord(11, 10, u"Mail"), cardRecord(12, 10, u"bank"), cardRecord(13, 10, u"Alarm")};
}

// New cards inserted one after another, and the order of category 10 afterwards: each goes
// after the cards of equal name, as it is the last in the file.
inline std::vector<store::CardRecord> insertedWorkCards() {
    return {cardRecord(60, 10, u"BANK"), cardRecord(61, 10, u"zoo"), cardRecord(62, 10, u"0 first")};
}
inline std::vector<std::uint32_t> orderAfterInserts() { return {62, 13, 12, 60, 11, 61}; }

// One of the work cards renamed, and the order of category 10 afterwards.
struct RenameCase {
    const char* what;
    std::uint32_t id;
    std::u16string newName;
    std::vector<std::uint32_t> order;
};

inline std::vector<RenameCase> renameCases() {
    return {
        {"first to last", 13, u"zebra", {12, 11, 13}},
        {"last to first", 11, u"aaa", {11, 13, 12}},
        {"first to middle", 13, u"Card", {12, 13, 11}},
        {"middle to first", 12, u"A", {12, 13, 11}},
        {"middle to last", 12, u"Zed", {13, 11, 12}},
        {"same place", 12, u"Bank account", {13, 12, 11}},
        {"equal to a neighbour stays", 12, u"ALARM", {13, 12, 11}},
    };
}

// A model checked for consistency after every change it reports, aborting the test on a fault.
template <typename Model>
struct CheckedItemModel {
    explicit CheckedItemModel(typename Model::IconSource icons = {}) : model(std::move(icons)) {}

    Model model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

}  // namespace stashfolio::views
