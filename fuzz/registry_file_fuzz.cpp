// Reads arbitrary bytes as a registry file. Whatever the reader keeps must write back to text
// that reads again to the same hive with no line skipped, and every value it kept must be
// found again by its key and name in any letter case the fold treats alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry_store.h"

namespace {

using namespace stashfolio::platform;

void require(bool condition) {
    if (!condition) std::abort();
}

void checkLookups(const RegistryHive& hive) {
    hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
        const std::string folded = foldNameCase(path);
        require(hive.keyExists(folded));
        for (const auto& [foldedName, entry] : key.values) {
            require(hive.readValue(path, entry.name) == entry.value);
            require(hive.readValue(folded, foldedName) == entry.value);
        }
    });
}

// Copies the hive through the registry calls, then deletes every value again.
void checkCopyAndDelete(const RegistryHive& hive) {
    MemoryRegistry copy;
    hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
        require(copy.createKey(path));
        for (const auto& [folded, entry] : key.values) {
            require(copy.writeValue(path, entry.name, entry.value));
        }
    });
    require(copy.hive() == hive);
    hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
        for (const auto& [folded, entry] : key.values) {
            require(copy.deleteValue(path, entry.name));
            require(!copy.readValue(path, entry.name));
        }
    });
    require(copy.hive().valueCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedRegistry parsed = parseRegistryText(text);

    std::size_t previousLine = 0;
    for (const SkippedLine& skipped : parsed.skipped) {
        require(skipped.line > previousLine);
        previousLine = skipped.line;
    }

    const ParsedRegistry again = parseRegistryText(formatRegistryText(parsed.hive));
    require(again.skipped.empty());
    require(again.hive == parsed.hive);
    checkLookups(parsed.hive);
    checkCopyAndDelete(parsed.hive);
    return 0;
}
