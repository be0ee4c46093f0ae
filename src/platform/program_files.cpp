#include "platform/program_files.h"

namespace stashfolio::platform {

std::vector<HelpItem> keptFilesItems() {
    return {{"~/.local/share/stashfolio/backups/",
             "dated copies of each wallet, made before a change\n"
             "(stashfolio-cli backups and restore)"},
            {"~/.local/share/stashfolio/journal/",
             "the journal of each wallet's written records, from which\n"
             "stashfolio-cli recover takes back lost cards"},
            {"~/.local/share/stashfolio/forms/", "the custom forms files (*.ccd) that wallets use"}};
}

std::vector<HelpItem> desktopFilesItems() {
    return {{"~/.config/stashfolio/registry.reg",
             "the settings: window layout, options, recent wallets"},
            {"~/.local/share/stashfolio/seal.key",
             "the key of the remembered passwords, when no keyring runs"},
            {"/usr/share/stashfolio/guide/", "the user guide"},
            {"/usr/share/stashfolio/forms/template.ccd", "the template of a new forms file"}};
}

std::vector<HelpItem> dataFolderVariables() {
    return {{"XDG_DATA_HOME", "the folder instead of ~/.local/share"},
            {"XDG_CONFIG_HOME", "the folder instead of ~/.config"},
            {"HOME", "the home folder, ~ above"}};
}

}  // namespace stashfolio::platform
