#include "sync/device_sync.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "support/memory_device_service.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace stashfolio::sync {
namespace {

using testing::MemoryDeviceService;

class DeviceSyncTest : public ::testing::Test {
protected:
    MemoryDeviceService service;
    DeviceSync devices{service, QStringLiteral("/home/ann")};
};

TEST_F(DeviceSyncTest, BothFileTypesAreRegisteredForCopyingAsTheyAre) {
    devices.registerWithService();
    const MemoryDeviceService::Conversion binary{QStringLiteral("Binary Copy"), QStringLiteral("Binary Copy")};
    const std::map<QString, MemoryDeviceService::Conversion> expected{{".stw", binary}, {".ccd", binary}};
    EXPECT_EQ(service.conversions, expected);
}

TEST_F(DeviceSyncTest, WithoutTheServiceNothingIsAskedAndTheTableStays) {
    service.addDevice("Pocket", "/media/ann/POCKET");
    ASSERT_TRUE(devices.readProfiles());
    service.isAvailable = false;
    service.enumerationCalls = 0;
    EXPECT_FALSE(devices.readProfiles());
    EXPECT_EQ(devices.profileCount(), 1);  // the last reading stands
    EXPECT_EQ(service.enumerationCalls, 0);

    // Starting again without the service: nothing registered, an empty table.
    devices.registerWithService();
    EXPECT_TRUE(service.conversions.empty());
    EXPECT_EQ(devices.profileCount(), 0);
    EXPECT_FALSE(devices.profile(0));
    EXPECT_FALSE(devices.serviceAvailable());
}

TEST_F(DeviceSyncTest, TheKindComesFromTheDeviceTypeIgnoringCase) {
    const std::vector<std::pair<std::optional<QString>, DeviceKind>> cases = {
        {"PocketPC", DeviceKind::PocketPc},   {"pocketpc", DeviceKind::PocketPc},
        {"POCKETPC", DeviceKind::PocketPc},   {"Smartphone", DeviceKind::Smartphone},
        {"sMARTPHONE", DeviceKind::Smartphone}, {"Palm PC2", DeviceKind::PalmPc2},
        {"palm pc2", DeviceKind::PalmPc2},    {"Palm PC", DeviceKind::Other},
        {"PocketPC ", DeviceKind::Other},     {"", DeviceKind::Other},
        {std::nullopt, DeviceKind::Other},
    };
    for (const auto& [type, kind] : cases) service.addDevice("Device", "/media/device", type);
    ASSERT_TRUE(devices.readProfiles());
    ASSERT_EQ(devices.profileCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(devices.profile(static_cast<int>(i))->kind, cases[i].second) << cases[i].first.value_or("(none)").toStdString();
    }
}

TEST_F(DeviceSyncTest, TheTableHoldsAtMostItsSizeAndSkipsProfilesThatDoNotOpen) {
    service.profiles.push_back({"locked", std::nullopt});
    for (int i = 0; i <= DeviceSync::kMaxProfiles; ++i) service.addDevice(QString("Device %1").arg(i), QString("/media/d%1").arg(i));
    ASSERT_TRUE(devices.readProfiles());
    EXPECT_EQ(devices.profileCount(), DeviceSync::kMaxProfiles);
    EXPECT_EQ(devices.profile(0)->displayName, "Device 0");
    EXPECT_EQ(devices.profile(DeviceSync::kMaxProfiles - 1)->displayName, "Device 127");
    EXPECT_FALSE(devices.profile(DeviceSync::kMaxProfiles));
    EXPECT_FALSE(devices.profile(-1));
    // The enumeration stops once the table is full: the 129th device is never opened.
    EXPECT_EQ(service.profilesOpened.back(), service.profiles[DeviceSync::kMaxProfiles].id);
}

TEST_F(DeviceSyncTest, AProfileWithMissingValuesIsStillAnEntry) {
    service.profiles = {
        {"no-name", ProfileValues{std::nullopt, "PocketPC", true, "/media/x"}},
        {"no-sync", ProfileValues{"Phone", "Smartphone", false, std::nullopt}},
        {"no-path", ProfileValues{"Stick", std::nullopt, true, std::nullopt}},
        {"whole", ProfileValues{QString(300, QChar(u'n')), "Palm PC2", true, "/media/ann/MY STICK"}},
    };
    ASSERT_TRUE(devices.readProfiles());
    const std::vector<DeviceProfile> table = devices.profiles();
    ASSERT_EQ(table.size(), 4u);
    // Without its name nothing more of a profile is read.
    EXPECT_EQ(table[0].displayName, "");
    EXPECT_EQ(table[0].kind, DeviceKind::Other);
    EXPECT_FALSE(table[0].hasSyncedFolder());
    EXPECT_EQ(table[1].displayName, "Phone");
    EXPECT_EQ(table[1].kind, DeviceKind::Smartphone);
    EXPECT_FALSE(table[1].hasSyncedFolder());
    EXPECT_EQ(table[2].displayName, "Stick");
    EXPECT_FALSE(table[2].hasSyncedFolder());
    EXPECT_EQ(table[3].displayName, QString(DeviceSync::kMaxNameLength, QChar(u'n')));
    EXPECT_EQ(table[3].syncedFolder, "/media/ann/MY STICK");
}

TEST_F(DeviceSyncTest, EachReadingReplacesTheTable) {
    service.addDevice("Phone", "/media/phone");
    service.addDevice("Stick", "/media/stick");
    ASSERT_TRUE(devices.readProfiles());
    service.profiles.erase(service.profiles.begin());
    ASSERT_TRUE(devices.readProfiles());
    ASSERT_EQ(devices.profileCount(), 1);
    EXPECT_EQ(devices.profile(0)->displayName, "Stick");
    service.profiles.clear();
    EXPECT_FALSE(devices.readProfiles());
    EXPECT_EQ(devices.profileCount(), 0);
}

TEST_F(DeviceSyncTest, TheDeviceManagerOpensOnTheFirstDeviceWithAFolder) {
    struct Case {
        const char* name;
        std::vector<MemoryDeviceService::Profile> profiles;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"devices", {{"a", ProfileValues{"No folder", std::nullopt, false, std::nullopt}},
                     {"b", ProfileValues{"Stick", std::nullopt, true, "/media/ann/MY STICK"}},
                     {"c", ProfileValues{"Phone", std::nullopt, true, "/media/phone"}}},
         "/media/ann/MY STICK"},
        {"no device", {}, "/home/ann"},
        {"no folder", {{"a", ProfileValues{"Card", std::nullopt, false, std::nullopt}}}, "/home/ann"},
    };
    service.deviceManager = "/opt/Device Tools/manager";
    for (const Case& c : cases) {
        service.profiles = c.profiles;
        service.managerFolders.clear();
        devices.startDeviceManager();
        EXPECT_EQ(service.managerFolders, std::vector<QString>{c.expected}) << c.name;
    }
    // Not installed: nothing is started, nothing read, nothing said.
    service.deviceManager.reset();
    service.managerFolders.clear();
    service.enumerationCalls = 0;
    devices.startDeviceManager();
    EXPECT_TRUE(service.managerFolders.empty());
    EXPECT_EQ(service.enumerationCalls, 0);
    EXPECT_FALSE(devices.findDeviceManager());
}

}  // namespace
}  // namespace stashfolio::sync
