#include "ui/path_names.h"

#include <QDir>
#include <QFileInfo>

namespace stashfolio::ui {

QString comparablePath(const QString& path) {
    if (path.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool samePath(const QString& a, const QString& b) { return comparablePath(a) == comparablePath(b); }

bool liesInFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString inner = comparablePath(path);
    QString outer = comparablePath(folder);
    if (inner == outer) return true;
    if (!outer.endsWith(u'/')) outer += u'/';
    return inner.startsWith(outer);
}

}  // namespace stashfolio::ui
