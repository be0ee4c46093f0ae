#pragma once
// The recent wallets in the File menu: the entries between the menu's last two separators are
// the commands 40700 to 40703, one for each recent wallet, most recent first, reading
// "&1 <shortened path>" and so on. Their actions are the command actions of those ids, so they
// reach the command router like every other entry.

#include <cstddef>
#include <string>
#include <vector>

class QMenu;

namespace stashfolio::app {

class CommandActions;

inline constexpr std::size_t kRecentMenuPathLimit = 50;

// Rewrites the entries between the last separator of fileMenu and the separator before it
// with the entries of paths (at most four are shown). A menu without two separators is left
// as it is.
void buildRecentMenu(QMenu& fileMenu, const std::vector<std::string>& paths,
                     CommandActions& actions);

}  // namespace stashfolio::app
