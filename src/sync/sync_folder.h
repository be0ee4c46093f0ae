#pragma once
// The sync folder the wallet file dialogs offer: the folder the smartphone sync program keeps in
// the user's registry, else a folder a file-sync program already keeps for the user. Both are
// only read here; the registry's file and the file-sync program's settings are never written.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace stashfolio::sync {

inline constexpr std::string_view kSyncFolderKey = "Software\\Quoll Systems, Inc.\\Stashfolio Pro Smartphone Sync";
inline constexpr std::string_view kSyncFolderValue = "SyncFolder";

// The smartphone sync program's folder: the text of the value; empty when the key or the value
// is missing, is not text or is empty. A missing key is not created.
QString syncFolderSetting(const platform::Registry& registry);

// Where Syncthing keeps its configuration, in the order they are tried: the XDG state folder,
// ~/.local/state, the XDG config folder, ~/.config (an XDG variable only when it is absolute).
std::vector<std::string> syncthingConfigPaths(const platform::XdgEnvironment& environment);

// A configuration larger than this is taken as malformed.
inline constexpr std::size_t kMaxSyncthingConfigBytes = 4 * 1024 * 1024;

// The first folder of a Syncthing configuration whose path ("~" being the home folder) is an
// existing folder; empty when there is none or the text is not well-formed XML.
QString firstSyncthingFolder(const QByteArray& configText, const QString& home);

// The folder of the first of those files that is a readable regular file (anything else, a FIFO
// among them, is passed over at once); empty when there is none, or it is too large or malformed.
QString syncthingFolder(const platform::XdgEnvironment& environment);

// The setting when there is one, else the Syncthing folder; empty when neither.
QString readSyncFolder(const platform::Registry& registry, const platform::XdgEnvironment& environment);

}  // namespace stashfolio::sync
