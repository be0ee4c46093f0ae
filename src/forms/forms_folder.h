#pragma once
// Where custom forms files live: the user's forms folder of the program's data,
// $XDG_DATA_HOME/stashfolio/forms (or ~/.local/share/stashfolio/forms), and the file a
// wallet names in its custom-forms setting.

#include <optional>
#include <string>
#include <string_view>

#include "store/settings_blocks.h"

namespace stashfolio::forms {

// The folder's path under an absolute data home, else under an absolute home; empty when
// neither gives a place. Without arguments, from XDG_DATA_HOME and HOME of the process.
std::string customFormsFolder(const std::optional<std::string>& dataHome, const std::optional<std::string>& home);
std::string customFormsFolder();
// Makes the folder (and its parents) when missing, the forms folder itself readable by the
// user alone; false when it cannot be made.
bool makeCustomFormsFolder(const std::string& folder);

// The file name the setting holds (UTF-8), whether or not its use flag is on.
std::string customFormsFileName(const store::CustomFormsSetting& setting);
// Puts a file name (UTF-8) into the setting, cut to the 260 UTF-16 units it holds without
// splitting a character; the use flag stays as it is.
void setCustomFormsFileName(store::CustomFormsSetting& setting, std::string_view name);
// The forms file the wallet uses: none when its use flag is off, the name is empty or there is
// no forms folder. Only the last part of the stored name counts, so a wallet cannot point the
// reader outside the forms folder.
std::optional<std::string> customFormsPath(const store::CustomFormsSetting& setting, const std::string& folder);

}  // namespace stashfolio::forms
