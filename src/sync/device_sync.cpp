#include "sync/device_sync.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace stashfolio::sync {
namespace {

// Files of these types are copied byte for byte: the devices read them as the desktop does.
constexpr std::array kExtensions = {".stw", ".ccd"};
const QLatin1String kBinaryCopy("Binary Copy");

struct KindName {
    const char* text;
    DeviceKind kind;
};
constexpr std::array kKindNames = {
    KindName{"PocketPC", DeviceKind::PocketPc},
    KindName{"Smartphone", DeviceKind::Smartphone},
    KindName{"Palm PC2", DeviceKind::PalmPc2},
};

// At most `length` characters, never half of a surrogate pair.
QString cutName(const QString& name, int length) {
    if (name.size() <= length) return name;
    QString cut = name.left(length);
    if (cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

}  // namespace

DeviceKind deviceKindOf(const std::optional<QString>& deviceType) {
    if (!deviceType) return DeviceKind::Other;
    for (const KindName& known : kKindNames) {
        if (deviceType->compare(QLatin1String(known.text), Qt::CaseInsensitive) == 0) return known.kind;
    }
    return DeviceKind::Other;
}

DeviceSync::DeviceSync(DeviceService& service, QString homeFolder)
    : service_(service), homeFolder_(std::move(homeFolder)) {}

void DeviceSync::registerWithService() {
    profiles_.clear();
    if (!service_.available()) return;
    for (const char* extension : kExtensions) {
        service_.setConversion(QLatin1String(extension), kBinaryCopy, kBinaryCopy);
    }
}

bool DeviceSync::readProfiles() {
    if (!service_.available()) return false;
    std::vector<DeviceProfile> read;
    for (int index = 0; static_cast<int>(read.size()) < kMaxProfiles; ++index) {
        const std::optional<QString> id = service_.profileId(index);
        if (!id) break;
        if (std::optional<DeviceProfile> entry = readProfile(*id)) read.push_back(std::move(*entry));
    }
    profiles_ = std::move(read);
    return !profiles_.empty();
}

// A profile whose settings open is an entry even when its values are missing: the device is
// there, and the dialogs show what could be read of it.
std::optional<DeviceProfile> DeviceSync::readProfile(const QString& id) {
    const std::optional<ProfileValues> values = service_.openProfile(id);
    if (!values) return std::nullopt;
    DeviceProfile entry;
    if (!values->displayName) return entry;
    entry.displayName = cutName(*values->displayName, kMaxNameLength);
    entry.kind = deviceKindOf(values->deviceType);
    if (values->hasSyncSettings && values->briefcasePath) entry.syncedFolder = *values->briefcasePath;
    return entry;
}

std::optional<DeviceProfile> DeviceSync::profile(int index) const {
    if (index < 0 || index >= profileCount()) return std::nullopt;
    return profiles_[static_cast<std::size_t>(index)];
}

void DeviceSync::startDeviceManager() {
    if (!service_.findDeviceManager()) return;
    readProfiles();
    QString folder = homeFolder_;
    for (const DeviceProfile& device : profiles_) {
        if (device.hasSyncedFolder()) {
            folder = device.syncedFolder;
            break;
        }
    }
    service_.startDeviceManager(folder);
}

}  // namespace stashfolio::sync
