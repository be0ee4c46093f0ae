#pragma once
// Where a new output file is made: the folder its target really lies in, found as the kernel
// would follow links but with the protected-links rule applied by the program itself, and the
// named temporaries that writers killed on the way leave in such a folder.

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix_files.h"
#include "store/file_system.h"

namespace stashfolio::platform {

// The folder, held open for reading, and the target's name in it.
struct OutputPlace {
    files::UniqueFd folder;
    std::string name;
};

// Follows links at the target's last part, when asked to, as the kernel does with protected
// links: in a world-writable sticky folder only a link made by the user or by the folder's
// owner. Finds the place when a regular file, nothing, or a link not to be followed is there;
// else none and the cause in error.
std::optional<OutputPlace> findOutputPlace(const std::string& target, bool followLinks, store::FileError& error);

// A fresh name beside name in the form writers use for their temporaries: "NAME.<8 hex>.new".
std::string temporaryName(const std::string& name);
bool isTemporaryName(std::string_view name);

// Removes the temporaries of that form in the folder that are the user's own, untouched for a
// while and held by no writer (each writer holds its temporary's lock while it lives).
void sweepStaleTemporaries(int folder);

}  // namespace stashfolio::platform
