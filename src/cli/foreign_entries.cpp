#include "cli/foreign_entries.h"

#include "store/wipe.h"

namespace stashfolio::cli {

ForeignEntry::~ForeignEntry() {
    store::wipeString(password);
    store::wipeString(notes);
    for (auto& [key, value] : others) store::wipeString(value);
}

}  // namespace stashfolio::cli
