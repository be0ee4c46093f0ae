#pragma once
// Where the program and the tool keep their files, for their help and manual pages.

#include <vector>

#include "platform/help_page.h"

namespace stashfolio::platform {

// The folders of earlier versions, the journal and the custom forms, which both use.
std::vector<HelpItem> keptFilesItems();
// The settings and the key of the remembered passwords, which only the desktop program has.
std::vector<HelpItem> desktopFilesItems();
// The variables that move those folders.
std::vector<HelpItem> dataFolderVariables();

}  // namespace stashfolio::platform
