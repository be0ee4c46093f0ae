#include "sync/file_manager_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <array>
#include <map>

namespace stashfolio::sync {
namespace {

const QLatin1String kFolderType("inode/directory");

// One group of a desktop entry or a list file: its keys and their raw values.
using Group = std::map<QString, QString>;

Group readGroup(const QString& path, const QString& wanted) {
    Group group;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return group;
    QTextStream in(&file);
    bool inside = false;
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inside = line == QLatin1Char('[') + wanted + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inside || line.startsWith(QLatin1Char('#')) || equals <= 0) continue;
        group.try_emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return group;
}

QStringList listValue(const Group& group, const QString& key) {
    const auto found = group.find(key);
    if (found == group.end()) return {};
    return found->second.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The escapes of a desktop entry's string values.
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s')) out += QLatin1Char(' ');
        else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (next == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
        else out += next;
    }
    return out;
}

QString executableOnPath(const QString& program, const QStringList& path) {
    const auto runnable = [](const QString& file) {
        const QFileInfo info(file);
        return info.isFile() && info.isExecutable();
    };
    if (program.contains(QLatin1Char('/'))) return QFileInfo(program).isAbsolute() && runnable(program) ? program : QString();
    for (const QString& folder : path) {
        const QString candidate = QDir(folder).filePath(program);
        if (!folder.isEmpty() && runnable(candidate)) return candidate;
    }
    return {};
}

// The file manager a desktop entry starts, when the entry is there and its program installed.
std::optional<FileManager> fromDesktopEntry(const QString& id, const DesktopFolders& folders) {
    if (id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop"))) return std::nullopt;
    for (const QString& data : folders.dataDirs) {
        const QString file = data + QLatin1String("/applications/") + id;
        if (!QFileInfo::exists(file)) continue;
        const Group entry = readGroup(file, QStringLiteral("Desktop Entry"));
        const auto value = [&entry](const char* key) {
            const auto found = entry.find(QLatin1String(key));
            return found == entry.end() ? QString() : found->second;
        };
        if (value("Hidden") == QLatin1String("true") || value("Type") != QLatin1String("Application")) return std::nullopt;
        if (!value("TryExec").isEmpty() && executableOnPath(unescapeValue(value("TryExec")), folders.path).isEmpty()) {
            return std::nullopt;
        }
        std::optional<QStringList> words = splitExecLine(unescapeValue(value("Exec")));
        if (!words || words->isEmpty()) return std::nullopt;
        const QString program = executableOnPath(words->takeFirst(), folders.path);
        if (program.isEmpty()) return std::nullopt;
        return FileManager{program, *words};
    }
    return std::nullopt;
}

// The lists of default applications, most important first.
QStringList listFiles(const DesktopFolders& folders) {
    QStringList files;
    const auto addFrom = [&](const QString& folder) {
        for (const QString& desktop : folders.desktops) files += folder + QLatin1Char('/') + desktop + QLatin1String("-mimeapps.list");
        files += folder + QLatin1String("/mimeapps.list");
    };
    for (const QString& config : folders.configDirs) addFrom(config);
    for (const QString& data : folders.dataDirs) addFrom(data + QLatin1String("/applications"));
    return files;
}

std::optional<FileManager> firstInstalled(const QStringList& ids, const DesktopFolders& folders) {
    for (const QString& id : ids) {
        if (auto manager = fromDesktopEntry(id.trimmed(), folders)) return manager;
    }
    return std::nullopt;
}

QStringList folderList(const QString& variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable.toLatin1().constData());
    QStringList folders;
    for (const QString& folder : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QFileInfo(folder).isAbsolute()) folders += folder;
    }
    return folders;
}

bool isFileCode(const QString& word) {
    static const std::array codes = {"%f", "%F", "%u", "%U"};
    for (const char* code : codes) {
        if (word == QLatin1String(code)) return true;
    }
    return false;
}

}  // namespace

DesktopFolders DesktopFolders::ofProcess() {
    const QString home = QDir::homePath();
    DesktopFolders folders;
    folders.configDirs = folderList(QStringLiteral("XDG_CONFIG_HOME"), home + QLatin1String("/.config")) +
                         folderList(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
    folders.dataDirs = folderList(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/.local/share")) +
                       folderList(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    folders.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// The desktop's choice first; where no list chooses, the programs that said they open folders.
std::optional<FileManager> findFileManager(const DesktopFolders& folders) {
    const QStringList files = listFiles(folders);
    for (const QString& file : files) {
        const QStringList ids = listValue(readGroup(file, QStringLiteral("Default Applications")), kFolderType);
        if (auto manager = firstInstalled(ids, folders)) return manager;
    }
    for (const QString& file : files) {
        const QStringList ids = listValue(readGroup(file, QStringLiteral("Added Associations")), kFolderType);
        if (auto manager = firstInstalled(ids, folders)) return manager;
    }
    for (const QString& data : folders.dataDirs) {
        const Group cache = readGroup(data + QLatin1String("/applications/mimeinfo.cache"), QStringLiteral("MIME Cache"));
        if (auto manager = firstInstalled(listValue(cache, kFolderType), folders)) return manager;
    }
    return std::nullopt;
}

std::optional<QStringList> splitExecLine(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord) words += word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words += word;
    return words;
}

// Field codes other than the file and address ones stand for nothing the program needs here.
QStringList FileManager::argumentsFor(const QString& folder) const {
    QStringList out;
    bool placed = false;
    for (const QString& word : arguments) {
        if (isFileCode(word)) {
            if (!placed) out += folder;
            placed = true;
        } else if (word.size() == 2 && word.startsWith(QLatin1Char('%')) && word != QLatin1String("%%")) {
            continue;
        } else {
            out += QString(word).replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    if (!placed) out += folder;
    return out;
}

}  // namespace stashfolio::sync
