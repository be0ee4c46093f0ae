#include "forms/forms_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "store/text.h"

namespace stashfolio::forms {

std::string customFormsFolder(const std::optional<std::string>& dataHome, const std::optional<std::string>& home) {
    std::filesystem::path base;
    // A relative or empty value is passed over as if unset: "data" with home "/home/u" gives
    // "/home/u/.local/share/stashfolio/forms".
    if (dataHome && std::filesystem::path(*dataHome).is_absolute()) {
        base = *dataHome;
    } else if (home && std::filesystem::path(*home).is_absolute()) {
        base = std::filesystem::path(*home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / "stashfolio" / "forms").string();
}

std::string customFormsFolder() {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    return customFormsFolder(variable("XDG_DATA_HOME"), variable("HOME"));
}

bool makeCustomFormsFolder(const std::string& folder) {
    std::error_code error;
    // A folder that already exists keeps its permissions.
    if (std::filesystem::is_directory(folder, error)) return true;
    if (!std::filesystem::create_directories(folder, error)) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    return !error;
}

// Words 1-130 hold the name as UTF-16, two units a word, 0-terminated.
std::string customFormsFileName(const store::CustomFormsSetting& setting) {
    std::u16string name;
    for (std::size_t word = 1; word < setting.size(); ++word) {
        // The low half comes first: 0x00620061 gives "ab". Without a zero unit the name runs to
        // the end of the setting.
        for (const unsigned shift : {0u, 16u}) {
            const auto unit = static_cast<char16_t>((setting[word] >> shift) & 0xFFFF);
            if (unit == 0) return store::utf16ToUtf8(name);
            name += unit;
        }
    }
    return store::utf16ToUtf8(name);
}

void setCustomFormsFileName(store::CustomFormsSetting& setting, std::string_view name) {
    const std::u16string units = store::utf8ToUtf16(name);
    const std::u16string_view kept = store::cutUtf16(units, store::customforms::kNameUnits);
    for (std::size_t word = 1; word < setting.size(); ++word) setting[word] = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        setting[1 + i / 2] |= static_cast<std::uint32_t>(kept[i]) << (16 * (i % 2));
    }
}

std::optional<std::string> customFormsPath(const store::CustomFormsSetting& setting, const std::string& folder) {
    if (setting[store::customforms::kUse] == 0 || folder.empty()) return std::nullopt;
    // "../../x/a.ccd" is reduced to "a.ccd", and "x/" to an empty name. A bare ".." survives this
    // step, so it is refused below.
    const std::filesystem::path name = std::filesystem::path(customFormsFileName(setting)).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace stashfolio::forms
