#pragma once
// Which of the mounted file systems are devices the user carries: drives the desktop mounted
// under /media or /run/media, other removable drives, and the phones and cameras that the
// desktop's virtual file system shows as folders of its own mount. Nothing here looks inside
// a device: the only folder listed is the virtual file system's root.

#include <QString>

#include <vector>

namespace stashfolio::sync {

// One mounted file system.
struct MountEntry {
    QString root;            // where it is mounted
    QString label;           // the volume's label; empty when it has none
    bool removable = false;  // its block device is a removable one
};

// A device found mounted: the name to show and the folder that holds its files.
struct MountedDevice {
    QString name;
    QString root;

    bool operator==(const MountedDevice&) const = default;
};

// The devices among the mounts and the root entries of the virtual file system's folder, in
// that order.
std::vector<MountedDevice> mountedDevices(const std::vector<MountEntry>& mounts, const QString& gvfsFolder,
                                          const std::vector<QString>& gvfsEntries);

// The name a user knows a phone's folder of the virtual file system by: "mtp:host=Acme_Phone_X"
// reads "Acme Phone X".
QString readableGvfsName(const QString& entry);

// The mounts of the machine with their labels and removable flags. It asks every mounted file
// system for its size, so it can block as long as the slowest of them.
std::vector<MountEntry> systemMounts();
// The names in a folder, without looking at what they are; none when it cannot be listed.
std::vector<QString> folderEntryNames(const QString& folder);

}  // namespace stashfolio::sync
