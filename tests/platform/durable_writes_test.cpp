// The files the program writes beside the wallet take their names by a rename, and the folder
// is synced after it before the write reports success, so a crash cannot bring the old file back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "durability_watch.h"
#include "platform/key_file_store.h"
#include "platform/registry_store.h"
#include "support/temp_folder.h"

namespace stashfolio::platform {
namespace {

TEST(DurableWritesTest, EachFileIsInItsFolderForGoodBeforeItsWriteSucceeds) {
    testing::TempFolder folder;
    const std::string registry = folder.file("config/registry.reg");
    const std::string key = folder.file("data/seal.key");
    std::filesystem::create_directories(folder.file("config"));
    FileRegistry settings(registry, FileRegistry::Access::ReadWrite);
    ASSERT_TRUE(settings.createKey("SOFTWARE\\Test"));
    const struct {
        const char* name;
        std::string path;
        std::function<bool()> write;
    } writes[] = {
        {"the registry", registry,
         [&] { return settings.writeValue("SOFTWARE\\Test", "Value", RegistryValue::ofText("text")); }},
        {"the seal key", key, [&] { return KeyFileStore(key).save(SealKey::random()); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        testing::DurabilityWatch watch;
        ASSERT_TRUE(w.write());
        const auto& events = watch.events();
        const auto renamed = std::find(events.begin(), events.end(), "name " + w.path);
        ASSERT_NE(renamed, events.end());
        const std::string folderSync = "sync " + std::filesystem::path(w.path).parent_path().string() + "/";
        EXPECT_NE(std::find(renamed, events.end(), folderSync), events.end());
    }
}

}  // namespace
}  // namespace stashfolio::platform
