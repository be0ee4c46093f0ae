#include "sync/sync_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/registry_store.h"
#include "support/temp_folder.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::sync {
namespace {

namespace fs = std::filesystem;

// A scratch home with two folders a file-sync program may share.
class SyncFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.path() / "Sync");
        fs::create_directories(home.path() / "Phone wallets");
        environment.home = home.path().string();
    }

    QString homePath() const { return QString::fromStdString(home.path().string()); }
    QString inHome(const std::string& name) const { return QString::fromStdString((home.path() / name).string()); }

    // Writes text at the path below the home folder, its folders made.
    void writeAt(const std::string& relative, const std::string& text) const {
        const fs::path path = home.path() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string configOf(const std::string& folders) {
        return "<?xml version=\"1.0\"?>\n<configuration version=\"37\">\n" + folders + "</configuration>\n";
    }

    testing::TempFolder home;
    platform::XdgEnvironment environment;
};

TEST_F(SyncFolderTest, TheFirstSharedFolderThatExistsIsOffered) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> folder;  // below the home; none: no folder
    } cases[] = {
        {"one folder by its full path", configOf("<folder id=\"a\" path=\"" + home.path().string() + "/Sync\"/>\n"),
         "Sync"},
        {"the first one missing",
         configOf("<folder id=\"a\" path=\"/nowhere/at/all\"></folder>\n<folder id=\"b\" path=\"~/Phone wallets\"/>\n"),
         "Phone wallets"},
        {"the home folder's sign", configOf("<folder id=\"a\" label=\"Sync\" path=\"~/Sync/\" type=\"sendreceive\"/>"),
         "Sync"},
        {"the defaults are templates, not folders",
         configOf("<defaults><folder id=\"\" path=\"~\"/></defaults>\n<device id=\"x\"/>"), std::nullopt},
        {"a relative path", configOf("<folder id=\"a\" path=\"Sync\"/>"), std::nullopt},
        {"no folders", configOf(""), std::nullopt},
        {"malformed", configOf("<folder id=\"a\" path=\"~/Sync\">"), std::nullopt},
        {"not XML", "path=\"~/Sync\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = c.folder ? inHome(*c.folder) : QString();
        EXPECT_EQ(firstSyncthingFolder(QByteArray::fromStdString(c.text), homePath()), expected);
        writeAt(".config/syncthing/config.xml", c.text);
        EXPECT_EQ(syncthingFolder(environment), expected);
    }
}

TEST_F(SyncFolderTest, TheConfigurationIsLookedForWhereSyncthingKeepsIt) {
    const std::string stateFolder = home.file("state");
    const std::string configFolder = home.file("config");
    environment.stateHome = stateFolder;
    environment.configHome = configFolder;
    EXPECT_EQ(syncthingConfigPaths(environment),
              (std::vector<std::string>{stateFolder + "/syncthing/config.xml",
                                        home.file(".local/state/syncthing/config.xml"),
                                        configFolder + "/syncthing/config.xml",
                                        home.file(".config/syncthing/config.xml")}));
    environment.stateHome = "relative/state";
    environment.configHome.reset();
    EXPECT_EQ(syncthingConfigPaths(environment),
              (std::vector<std::string>{home.file(".local/state/syncthing/config.xml"),
                                        home.file(".config/syncthing/config.xml")}));

    // The first file that is there wins, even when a later one names another folder.
    writeAt(".config/syncthing/config.xml", configOf("<folder id=\"a\" path=\"~/Phone wallets\"/>"));
    EXPECT_EQ(syncthingFolder(environment), inHome("Phone wallets"));
    writeAt(".local/state/syncthing/config.xml", configOf("<folder id=\"a\" path=\"~/Sync\"/>"));
    EXPECT_EQ(syncthingFolder(environment), inHome("Sync"));
}

TEST_F(SyncFolderTest, AFifoOrAHugeFileInTheConfigurationsPlaceIsPassedOverAtOnce) {
    writeAt(".config/syncthing/config.xml", configOf("<folder id=\"a\" path=\"~/Sync\"/>"));
    fs::create_directories(home.path() / ".local/state/syncthing");
    const std::string fifo = home.file(".local/state/syncthing/config.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(syncthingFolder(environment), inHome("Sync"));  // no writer ever comes

    fs::remove(fifo);
    const std::string padding(kMaxSyncthingConfigBytes, ' ');
    writeAt(".local/state/syncthing/config.xml", configOf("<folder id=\"a\" path=\"~/Sync\"/>" + padding));
    EXPECT_EQ(syncthingFolder(environment), QString());
}

TEST_F(SyncFolderTest, TheSettingComesFirstAndReadingItWritesNothing) {
    writeAt(".config/syncthing/config.xml", configOf("<folder id=\"a\" path=\"~/Sync\"/>"));
    environment.configHome = home.file("settings");
    const std::string registryFile = *platform::userRegistryPath(environment);
    platform::FileRegistry registry(registryFile, platform::FileRegistry::Access::ReadWrite);

    // No key: the file-sync program's folder, and no settings file made.
    EXPECT_EQ(syncFolderSetting(registry), QString());
    EXPECT_EQ(readSyncFolder(registry, environment), inHome("Sync"));
    EXPECT_FALSE(fs::exists(registryFile));

    ASSERT_TRUE(registry.createKey(kSyncFolderKey));
    const auto setTo = [&](const platform::RegistryValue& value) {
        ASSERT_TRUE(registry.writeValue(kSyncFolderKey, kSyncFolderValue, value));
    };
    setTo(platform::RegistryValue::ofText(""));
    EXPECT_EQ(readSyncFolder(registry, environment), inHome("Sync"));
    setTo(platform::RegistryValue::ofDword(1));
    EXPECT_EQ(readSyncFolder(registry, environment), inHome("Sync"));
    setTo(platform::RegistryValue::ofText("/media/phone/Wallets"));
    EXPECT_EQ(syncFolderSetting(registry), "/media/phone/Wallets");
    EXPECT_EQ(readSyncFolder(registry, environment), "/media/phone/Wallets");
}

}  // namespace
}  // namespace stashfolio::sync
