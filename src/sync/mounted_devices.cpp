#include "sync/mounted_devices.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <dirent.h>

#include <array>
#include <memory>

namespace stashfolio::sync {
namespace {

// Where the desktop mounts the drives it is given.
constexpr std::array kDesktopMountFolders = {"/media/", "/run/media/"};
// The folders of the system itself: a removable drive mounted there is part of the system
// (a machine that runs from a stick), not a device to copy wallets to.
constexpr std::array kSystemFolders = {"/boot", "/dev", "/efi", "/etc", "/home", "/opt", "/proc", "/root",
                                       "/run",  "/snap", "/srv", "/sys", "/tmp", "/usr", "/var"};
// The kinds of virtual file system entries that are phones, cameras and tablets.
constexpr std::array kGvfsDeviceSchemes = {"mtp:", "gphoto2:", "afc:"};

bool startsWithAny(const QString& path, const auto& prefixes) {
    for (const char* prefix : prefixes) {
        if (path.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

bool isUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isSystemFolder(const QString& root) {
    if (root == QLatin1String("/")) return true;
    for (const char* folder : kSystemFolders) {
        if (isUnder(root, QLatin1String(folder))) return true;
    }
    return false;
}

bool isDeviceMount(const MountEntry& mount) {
    for (const char* folder : kDesktopMountFolders) {
        const QLatin1String prefix(folder);
        if (mount.root.startsWith(prefix) && mount.root.size() > prefix.size()) return true;
    }
    return mount.removable && !isSystemFolder(mount.root);
}

QString folderName(const QString& root) {
    const QString name = QFileInfo(root).fileName();
    return name.isEmpty() ? root : name;
}

// The kernel's flag for a block device; a partition carries its disk's.
bool isRemovableBlockDevice(const QByteArray& device) {
    if (!device.startsWith("/dev/")) return false;
    const QString name = QFileInfo(QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath()).fileName();
    if (name.isEmpty()) return false;
    const QString base = QLatin1String("/sys/class/block/") + name;
    for (const QString& flag : {base + QLatin1String("/removable"), base + QLatin1String("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly)) return file.read(1) == "1";
    }
    return false;
}

}  // namespace

QString readableGvfsName(const QString& entry) {
    QString name = entry.mid(entry.indexOf(QLatin1Char(':')) + 1);
    const qsizetype host = name.indexOf(QLatin1String("host="));
    if (host >= 0) name = name.mid(host + 5).section(QLatin1Char(','), 0, 0);
    name = QUrl::fromPercentEncoding(name.toUtf8()).replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    return name.isEmpty() ? entry : name;
}

std::vector<MountedDevice> mountedDevices(const std::vector<MountEntry>& mounts, const QString& gvfsFolder,
                                          const std::vector<QString>& gvfsEntries) {
    std::vector<MountedDevice> devices;
    for (const MountEntry& mount : mounts) {
        if (!isDeviceMount(mount)) continue;
        devices.push_back({mount.label.isEmpty() ? folderName(mount.root) : mount.label, mount.root});
    }
    for (const QString& entry : gvfsEntries) {
        if (!startsWithAny(entry, kGvfsDeviceSchemes)) continue;
        devices.push_back({readableGvfsName(entry), gvfsFolder + QLatin1Char('/') + entry});
    }
    return devices;
}

std::vector<MountEntry> systemMounts() {
    std::vector<MountEntry> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        mounts.push_back({volume.rootPath(), volume.name(), isRemovableBlockDevice(volume.device())});
    }
    return mounts;
}

std::vector<QString> folderEntryNames(const QString& folder) {
    std::vector<QString> names;
    if (folder.isEmpty()) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String("..")) names.push_back(name);
    }
    return names;
}

}  // namespace stashfolio::sync
