#pragma once
// Hands local files to the programs the desktop chose for them: the export to the text
// editor, the user guide to the document viewer. The file goes as a file: URL straight to
// the desktop's opener; nothing is copied or written on the way.

#include <QString>

#include "interchange/external_viewers.h"

namespace stashfolio::interchange {

enum class DocumentResult {
    Opened,
    Missing,    // no such file (or no path at all)
    NotOpened,  // the desktop has no program that takes it
};

// A path may come in double quotes, as a stored setting can hold it; the quotes are not part
// of the file's name.
QString unquotedPath(const QString& path);

DocumentResult openTextFile(const UrlOpener& opener, const QString& path);
DocumentResult openDocument(const UrlOpener& opener, const QString& path);

}  // namespace stashfolio::interchange
