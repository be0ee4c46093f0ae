#include "interchange/document_viewer.h"

#include <QFileInfo>
#include <QUrl>

namespace stashfolio::interchange {

QString unquotedPath(const QString& path) {
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) return path.mid(1, path.size() - 2);
    return path;
}

DocumentResult openDocument(const UrlOpener& opener, const QString& path) {
    const QFileInfo file(unquotedPath(path));
    if (path.isEmpty() || !file.isFile()) return DocumentResult::Missing;
    return opener(QUrl::fromLocalFile(file.absoluteFilePath())) ? DocumentResult::Opened : DocumentResult::NotOpened;
}

// The text editor is the program the desktop gives plain text files to.
DocumentResult openTextFile(const UrlOpener& opener, const QString& path) { return openDocument(opener, path); }

}  // namespace stashfolio::interchange
