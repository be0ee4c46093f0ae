#pragma once
// A device service held in memory: the profiles a test sets up, and a record of what the
// program set and started.

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "sync/device_service.h"

namespace stashfolio::testing {

class MemoryDeviceService : public sync::DeviceService {
public:
    struct Profile {
        QString id;
        std::optional<sync::ProfileValues> values;  // none: the profile's settings do not open
    };
    struct Conversion {
        QString importMethod;
        QString exportMethod;
        bool operator==(const Conversion&) const = default;
    };

    bool isAvailable = true;
    std::vector<Profile> profiles;
    std::optional<QString> deviceManager;
    bool managerStarts = true;

    // What the program did.
    std::map<QString, Conversion> conversions;
    std::vector<QString> profilesOpened;
    std::vector<QString> managerFolders;
    int enumerationCalls = 0;

    // A profile with a name and a folder of synchronised files.
    void addDevice(const QString& name, const QString& folder, std::optional<QString> type = std::nullopt) {
        profiles.push_back({QStringLiteral("id-%1").arg(profiles.size()), sync::ProfileValues{name, std::move(type), true, folder}});
    }

    bool available() const override { return isAvailable; }
    bool setConversion(const QString& extension, const QString& importMethod, const QString& exportMethod) override {
        conversions[extension] = {importMethod, exportMethod};
        return true;
    }
    std::optional<QString> profileId(int index) override {
        ++enumerationCalls;
        if (index < 0 || static_cast<std::size_t>(index) >= profiles.size()) return std::nullopt;
        return profiles[static_cast<std::size_t>(index)].id;
    }
    std::optional<sync::ProfileValues> openProfile(const QString& id) override {
        profilesOpened.push_back(id);
        for (const Profile& profile : profiles) {
            if (profile.id == id) return profile.values;
        }
        return std::nullopt;
    }
    std::optional<QString> findDeviceManager() override { return deviceManager; }
    bool startDeviceManager(const QString& folder) override {
        if (!deviceManager) return false;
        managerFolders.push_back(folder);
        return managerStarts;
    }
};

}  // namespace stashfolio::testing
