#include "cli/reports.h"

#include <filesystem>

#include "cli/texts.h"

namespace stashfolio::cli {

namespace fs = std::filesystem;

void note(Context& context, std::string_view line) {
    context.err << kProgramName << ": note: " << printable(line) << '\n';
}

std::string causeText(store::FileError error, const std::string& path) {
    using store::FileError;
    switch (error) {
        case FileError::UntrustedLink:
            return "it is a link in a shared folder that another user made, so it was not followed";
        case FileError::FolderNotSynced: {
            const std::string folder = fs::path(path).parent_path().string();
            return "the folder " + (folder.empty() ? std::string(".") : folder) +
                   " could not be synced, so the change may not survive a crash";
        }
        case FileError::None: break;
        case FileError::NotFound: return "no such file";
        case FileError::AlreadyExists: return "a file of that name is in the way";
        case FileError::InUse:
            return "it is in use by another program; close it in the desktop program or the other command";
        case FileError::NotAFile: return "it is not a regular file";
        case FileError::AccessDenied: return "permission denied";
        case FileError::NoSpace: return "the disk is full";
        case FileError::Io: return "input/output error";
        case FileError::Replaced: return "another program replaced or changed it";
        case FileError::Other: break;
    }
    return "the system refused it";
}

}  // namespace stashfolio::cli
