#pragma once
// The desktop's file manager: the program the desktop opens folders with, as its lists of
// default applications name it for the type "inode/directory", and as its desktop entry starts
// it. Only small local files are read, so finding it never waits on anything.

#include <QString>
#include <QStringList>

#include <optional>

namespace stashfolio::sync {

// Where the desktop keeps its lists and entries, each list most important first.
struct DesktopFolders {
    QStringList configDirs;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    QStringList dataDirs;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    QStringList desktops;    // the names in $XDG_CURRENT_DESKTOP, in lower case
    QStringList path;        // $PATH

    // From the process's variables, with the defaults the XDG rules give for those unset.
    static DesktopFolders ofProcess();
};

struct FileManager {
    QString program;        // the absolute path of the program
    QStringList arguments;  // the arguments of its desktop entry, field codes included

    // The arguments that open it on the folder: the folder replaces the entry's file or address
    // code, or comes last when the entry has none. The folder is always one argument of its own.
    QStringList argumentsFor(const QString& folder) const;
};

// The desktop's file manager; none when no installed program is set or known for folders.
std::optional<FileManager> findFileManager(const DesktopFolders& folders);

// The words of a desktop entry's "Exec" value, its quoting and escapes undone; none when the
// quoting is broken.
std::optional<QStringList> splitExecLine(const QString& exec);

}  // namespace stashfolio::sync
