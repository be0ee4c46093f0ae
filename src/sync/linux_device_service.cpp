#include "sync/linux_device_service.h"

#include <QMimeDatabase>
#include <QProcess>

#include <array>
#include <utility>

namespace stashfolio::sync {
namespace {

struct FileType {
    const char* extension;
    const char* mimeType;
};
// The program's two file types as its desktop integration installs them.
constexpr std::array kFileTypes = {
    FileType{".stw", "application/x-stashfolio-wallet"},
    FileType{".ccd", "application/x-stashfolio-forms"},
};

}  // namespace

QString LinuxDeviceSources::defaultGvfsFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QLatin1String("/gvfs");
}

bool LinuxDeviceSources::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

LinuxDeviceService::LinuxDeviceService(LinuxDeviceSources sources)
    : sources_(std::move(sources)),
      reading_(
          [mounts = sources_.mounts, gvfs = sources_.gvfsFolder] {
              return mountedDevices(mounts(), gvfs, folderEntryNames(gvfs));
          },
          sources_.timeLimit) {}

// Drives, phones and file managers copy every file as it is, which is what "Binary Copy" asks
// for; there is no conversion to set. What the desktop needs is to know the two file types,
// which the program's installation gives it. So this writes nothing, and never touches the
// user's own file type settings: it only tells whether the desktop knows the type.
bool LinuxDeviceService::setConversion(const QString& extension, const QString& importMethod,
                                       const QString& exportMethod) {
    Q_UNUSED(importMethod);
    Q_UNUSED(exportMethod);
    for (const FileType& type : kFileTypes) {
        if (extension == QLatin1String(type.extension)) {
            return QMimeDatabase().mimeTypeForName(QLatin1String(type.mimeType)).isValid();
        }
    }
    return false;
}

// The first index reads the devices afresh; the others go through that reading.
std::optional<QString> LinuxDeviceService::profileId(int index) {
    if (index == 0) devices_ = reading_.read().value_or(std::vector<MountedDevice>{});
    if (index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return std::nullopt;
    return devices_[static_cast<std::size_t>(index)].root;
}

// A mounted device has no kind of its own; its root holds its files.
std::optional<ProfileValues> LinuxDeviceService::openProfile(const QString& id) {
    for (const MountedDevice& device : devices_) {
        if (device.root == id) return ProfileValues{device.name, std::nullopt, true, device.root};
    }
    return std::nullopt;
}

// Looked up afresh each time: a few small local files, and the user may install or change the
// file manager while the program runs.
std::optional<QString> LinuxDeviceService::findDeviceManager() {
    const std::optional<FileManager> manager = findFileManager(sources_.desktop);
    if (!manager) return std::nullopt;
    return manager->program;
}

bool LinuxDeviceService::startDeviceManager(const QString& folder) {
    const std::optional<FileManager> manager = findFileManager(sources_.desktop);
    return manager && sources_.startProgram(manager->program, manager->argumentsFor(folder));
}

}  // namespace stashfolio::sync
