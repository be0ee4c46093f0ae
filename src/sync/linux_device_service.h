#pragma once
// The device service on Linux: the devices the desktop mounts. Each removable drive and each
// phone or camera of the desktop's virtual file system is one profile, named by its label (or
// its folder), its root the folder of its files. The desktop's file manager stands for the
// device manager. No service has to be installed for this, so it is always available.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "sync/device_list_reading.h"
#include "sync/device_service.h"
#include "sync/file_manager_lookup.h"
#include "sync/mounted_devices.h"

namespace stashfolio::sync {

// Starts a program with its arguments, each passed as it stands; false when it did not start.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

// What the service takes from the machine; tests give their own.
struct LinuxDeviceSources {
    // The mounted file systems, read on the reading thread; by default the machine's.
    std::function<std::vector<MountEntry>()> mounts = systemMounts;
    // The folder of the virtual file system's mounts; by default $XDG_RUNTIME_DIR/gvfs.
    QString gvfsFolder = defaultGvfsFolder();
    // How long a reading of the devices may take before it is given up.
    std::chrono::milliseconds timeLimit{1500};
    // Where the file manager is looked for; by default the process's desktop folders.
    DesktopFolders desktop = DesktopFolders::ofProcess();
    // By default a detached process in the program's current folder.
    ProgramStarter startProgram = startDetached;

    static QString defaultGvfsFolder();
    static bool startDetached(const QString& program, const QStringList& arguments);
};

class LinuxDeviceService : public DeviceService {
public:
    explicit LinuxDeviceService(LinuxDeviceSources sources = {});

    bool available() const override { return true; }
    bool setConversion(const QString& extension, const QString& importMethod,
                       const QString& exportMethod) override;
    std::optional<QString> profileId(int index) override;
    std::optional<ProfileValues> openProfile(const QString& id) override;
    std::optional<QString> findDeviceManager() override;
    bool startDeviceManager(const QString& folder) override;

private:
    LinuxDeviceSources sources_;
    DeviceListReading reading_;
    // The devices of the enumeration under way.
    std::vector<MountedDevice> devices_;
};

}  // namespace stashfolio::sync
