#pragma once
// The calls the program makes to the desktop's device service: the service that knows the
// devices a user copies wallets and forms files to, keeps a profile for each, and has a
// program of its own to manage them. The program only asks; it never depends on the answers,
// and every call may fail without harm.

#include <QString>

#include <optional>

namespace stashfolio::sync {

// What one device profile holds. A value is none when it could not be read.
struct ProfileValues {
    std::optional<QString> displayName;   // "DisplayName"
    std::optional<QString> deviceType;    // "DeviceType"
    bool hasSyncSettings = false;         // the subkey "Services\Synchronization" exists ...
    std::optional<QString> briefcasePath; // ... and its "Briefcase Path"
};

class DeviceService {
public:
    virtual ~DeviceService() = default;

    // Whether the service is there to be asked at all.
    virtual bool available() const = 0;
    // Asks that files of the extension (".stw") travel converted by these two methods; false
    // when the service did not take them.
    virtual bool setConversion(const QString& extension, const QString& importMethod,
                               const QString& exportMethod) = 0;
    // The id of the profile at index 0, 1, 2, ...; none ends the enumeration. Index 0 starts
    // a fresh one.
    virtual std::optional<QString> profileId(int index) = 0;
    // The values of the profile with that id; none when its settings cannot be opened.
    virtual std::optional<ProfileValues> openProfile(const QString& id) = 0;
    // The path of the service's device manager program; none when it is not installed.
    virtual std::optional<QString> findDeviceManager() = 0;
    // Starts the device manager showing the folder; false when it did not start.
    virtual bool startDeviceManager(const QString& folder) = 0;
};

}  // namespace stashfolio::sync
