#pragma once
// The note that a sync tool left conflict copies beside a wallet: said on standard error by
// the commands that look at a wallet, so their output and exit code stay as they are.

#include <string>

#include "cli/context.h"

namespace stashfolio::cli {

void noteConflictCopies(Context& context, const std::string& walletPath);

}  // namespace stashfolio::cli
