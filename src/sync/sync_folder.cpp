#include "sync/sync_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

#include "platform/posix_files.h"

namespace stashfolio::sync {
namespace {

namespace files = platform::files;

// "~" and "~/..." stand for the home folder; only an absolute path counts, so that nothing is
// looked up relative to wherever the program was started.
QString expandedPath(const QString& path, const QString& home) {
    QString expanded = path;
    if (!home.isEmpty() && (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))) {
        expanded = home + path.mid(1);
    }
    return QDir::isAbsolutePath(expanded) ? QDir::cleanPath(expanded) : QString();
}

// The path attributes of the folders the configuration shares, in the file's order. The
// folders of its defaults section are templates for new folders, not folders, and are left out.
std::optional<QStringList> sharedFolderPaths(const QByteArray& configText) {
    QXmlStreamReader reader(configText);
    QStringList paths;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("folder")) {
                paths << reader.attributes().value(QLatin1String("path")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError()) return std::nullopt;
    return paths;
}

}  // namespace

QString syncFolderSetting(const platform::Registry& registry) {
    const std::optional<platform::RegistryValue> value = registry.readValue(kSyncFolderKey, kSyncFolderValue);
    const std::string* text = value ? value->asText() : nullptr;
    return text ? QString::fromStdString(*text) : QString();
}

std::vector<std::string> syncthingConfigPaths(const platform::XdgEnvironment& environment) {
    constexpr std::string_view kConfigFile = "syncthing/config.xml";
    std::vector<std::string> paths;
    const auto add = [&paths](const std::string& folder) {
        const std::string path = files::joinPath(folder, kConfigFile);
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    };
    const bool hasHome = files::isAbsoluteFolder(environment.home);
    if (files::isAbsoluteFolder(environment.stateHome)) add(*environment.stateHome);
    if (hasHome) add(files::joinPath(*environment.home, ".local/state"));
    if (files::isAbsoluteFolder(environment.configHome)) add(*environment.configHome);
    if (hasHome) add(files::joinPath(*environment.home, ".config"));
    return paths;
}

QString firstSyncthingFolder(const QByteArray& configText, const QString& home) {
    const std::optional<QStringList> paths = sharedFolderPaths(configText);
    if (!paths) return {};
    for (const QString& path : *paths) {
        const QString folder = expandedPath(path, home);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return {};
}

QString syncthingFolder(const platform::XdgEnvironment& environment) {
    const QString home = files::isAbsoluteFolder(environment.home) ? QString::fromStdString(*environment.home) : QString();
    for (const std::string& path : syncthingConfigPaths(environment)) {
        // One byte over the limit tells a file that is too large from one that just fits.
        const files::SmallFile config = files::readSmallFile(path, kMaxSyncthingConfigBytes + 1);
        if (config.state != files::SmallFileState::Read) continue;
        if (config.text.size() > kMaxSyncthingConfigBytes) return {};
        return firstSyncthingFolder(QByteArray::fromStdString(config.text), home);
    }
    return {};
}

QString readSyncFolder(const platform::Registry& registry, const platform::XdgEnvironment& environment) {
    const QString setting = syncFolderSetting(registry);
    return setting.isEmpty() ? syncthingFolder(environment) : setting;
}

}  // namespace stashfolio::sync
