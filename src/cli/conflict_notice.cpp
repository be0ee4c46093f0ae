#include "cli/conflict_notice.h"

#include "cli/command_support.h"
#include "store/conflict_copies.h"

namespace stashfolio::cli {

void noteConflictCopies(Context& context, const std::string& walletPath) {
    const std::vector<std::string> copies = store::findConflictCopies(walletPath);
    if (copies.empty()) return;
    note(context, "a sync tool left " + std::to_string(copies.size()) + " conflict cop" +
                      (copies.size() == 1 ? "y" : "ies") + " of " + walletPath +
                      " beside it; 'stashfolio-cli merge " + walletPath + " COPY' brings in what a copy holds:");
    for (const auto& copy : copies) note(context, "  " + copy);
}

}  // namespace stashfolio::cli
