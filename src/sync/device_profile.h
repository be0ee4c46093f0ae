#pragma once
// One device the desktop knows of, as the wallet file dialogs offer it: its name, the kind of
// device, and the desktop folder that holds its files (for a mounted drive or phone, its root).

#include <QString>

#include <cstdint>

namespace stashfolio::sync {

enum class DeviceKind : std::uint32_t {
    PocketPc = 0,
    Smartphone = 1,
    PalmPc2 = 2,
    Other = 10,
};

struct DeviceProfile {
    QString displayName;   // empty when the device's name could not be read
    QString syncedFolder;  // empty when the device has no folder of synchronised files
    DeviceKind kind = DeviceKind::Other;

    bool hasSyncedFolder() const { return !syncedFolder.isEmpty(); }
};

}  // namespace stashfolio::sync
