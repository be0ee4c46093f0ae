#include "platform/keeper_folders.h"

#include <cstdlib>
#include <span>

#include "platform/posix_files.h"
#include "store/md5.h"

namespace stashfolio::platform {

std::string programDataFolder(const std::optional<std::string>& dataHome, const std::optional<std::string>& home) {
    if (files::isAbsoluteFolder(dataHome)) return files::joinPath(*dataHome, "stashfolio");
    if (files::isAbsoluteFolder(home)) return files::joinPath(files::joinPath(*home, ".local/share"), "stashfolio");
    return {};
}

std::string programDataFolder() {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    return programDataFolder(variable("XDG_DATA_HOME"), variable("HOME"));
}

std::string keptNameOf(const std::string& resolvedWalletPath) {
    std::string name = resolvedWalletPath.substr(resolvedWalletPath.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".stw") == 0) name.resize(name.size() - 4);
    const auto digest = store::md5(std::span(reinterpret_cast<const std::uint8_t*>(resolvedWalletPath.data()),
                                             resolvedWalletPath.size()));
    static constexpr char kHex[] = "0123456789abcdef";
    name += '-';
    for (int i = 0; i < 6; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 0xF];
    }
    return name;
}

}  // namespace stashfolio::platform
