#pragma once
// What the tool tells on standard error besides its failures: notes, and the causes of the
// file layer's failures in words.

#include <string>
#include <string_view>

#include "cli/context.h"
#include "store/file_system.h"

namespace stashfolio::cli {

// A line on standard error that is no failure.
void note(Context& context, std::string_view line);

// What the user reads for the cause of a failure of the file layer: "permission denied", ...
// A folder that could not be synced is named from path, the file that was changed in it.
std::string causeText(store::FileError error, const std::string& path = {});

}  // namespace stashfolio::cli
