#pragma once
// The program's side of the desktop's device service: at start-up it asks that wallets and
// forms files travel to the devices unconverted, and it keeps the table of the devices the
// service knows, read afresh whenever a wallet file dialog offers them. It also starts the
// service's device manager. Without the service nothing happens and the table stays empty.

#include <QString>

#include <optional>
#include <vector>

#include "sync/device_profile.h"
#include "sync/device_service.h"

namespace stashfolio::sync {

// The device kind that a profile's "DeviceType" text names, compared ignoring case; none or
// any other text is Other.
DeviceKind deviceKindOf(const std::optional<QString>& deviceType);

class DeviceSync {
public:
    static constexpr int kMaxProfiles = 128;
    static constexpr int kMaxNameLength = 255;

    // service must outlive this. homeFolder is where the device manager opens when the
    // service knows no device with a folder.
    DeviceSync(DeviceService& service, QString homeFolder);

    // Both of the program's file types are copied to and from the devices as they are.
    void registerWithService();
    // Rebuilds the table from the service; true when it holds at least one device. Without
    // the service the table keeps what it had.
    bool readProfiles();
    int profileCount() const { return static_cast<int>(profiles_.size()); }
    // The entry at index, or none outside the table.
    std::optional<DeviceProfile> profile(int index) const;
    // The table of the last reading.
    std::vector<DeviceProfile> profiles() const { return profiles_; }
    bool serviceAvailable() const { return service_.available(); }
    // The device manager's path; none when it is not installed.
    std::optional<QString> findDeviceManager() { return service_.findDeviceManager(); }
    // Starts the device manager on the first device that has a folder, else on the home folder.
    // Nothing is said when it is not installed or does not start.
    void startDeviceManager();

private:
    std::optional<DeviceProfile> readProfile(const QString& id);

    DeviceService& service_;
    QString homeFolder_;
    std::vector<DeviceProfile> profiles_;
};

}  // namespace stashfolio::sync
