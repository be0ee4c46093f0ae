#include "strings/strings.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

struct Entry {
    unsigned int id;
    const char* text;
};

#define STR(id, text) Entry{id, text},
constexpr Entry kUnsorted[] = {
#include "strings/core.inc"
#include "strings/forms.inc"
#include "strings/shell.inc"
#include "strings/dialogs.inc"
#include "strings/views.inc"
#include "strings/access.inc"
#include "strings/small_dialogs.inc"
#include "strings/commands.inc"
#include "strings/category.inc"
#include "strings/clipboard.inc"
#include "strings/card_properties.inc"
#include "strings/media.inc"
#include "strings/find_export.inc"
#include "strings/options.inc"
#include "strings/device_panel.inc"
#include "strings/forms_file.inc"
#include "strings/merge.inc"
#include "strings/write_failures.inc"
#include "strings/keeper.inc"
#include "strings/file_watch.inc"
#include "strings/health.inc"
#include "strings/accessibility.inc"
};
#undef STR

constexpr std::size_t kCount = sizeof(kUnsorted) / sizeof(kUnsorted[0]);

constexpr std::array<Entry, kCount> sortedTable() {
    std::array<Entry, kCount> table{};
    std::copy(std::begin(kUnsorted), std::end(kUnsorted), table.begin());
    std::sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return table;
}

constexpr auto kTable = sortedTable();

// Comparing neighbours is enough because kTable is sorted: equal ids end up side by side.
constexpr bool idsUnique() {
    for (std::size_t i = 1; i < kCount; ++i) {
        if (kTable[i - 1].id == kTable[i].id) return false;
    }
    return true;
}
static_assert(idsUnique(), "a string id is given twice");

}  // namespace

extern "C" const char* stashfolio_res_string(unsigned int id) {
    // Finds the first id not below the one asked for. With ids 10 and 12, asking for 11 lands on
    // 12, so the equality test gives null.
    const auto* it = std::lower_bound(kTable.begin(), kTable.end(), id,
                                      [](const Entry& e, unsigned int key) { return e.id < key; });
    return it != kTable.end() && it->id == id ? it->text : nullptr;
}

extern "C" unsigned int stashfolio_res_string_count(void) {
    return static_cast<unsigned int>(kCount);
}

extern "C" unsigned int stashfolio_res_string_id_at(unsigned int index) {
    return index < kCount ? kTable[index].id : 0;
}
