/*
 * Chooses the guide's path from the setting or, without one, from the bundled places that exist on
 * disk.
 */
#include "app/guide_location.h"

#include <QDir>
#include <QFileInfo>

namespace stashfolio::app {

QStringList bundledGuideCandidates(const QString& programFolder) {
    // The installed place must stay first, as guideDocumentPath falls back on front(). For
    // "/usr/bin" it is "/usr/share/stashfolio/guide/index.html".
    return {
        QDir::cleanPath(programFolder + QStringLiteral("/../share/stashfolio/guide/index.html")),
        QDir::cleanPath(programFolder + QStringLiteral("/guide/index.html")),
    };
}

QString guideDocumentPath(const std::optional<std::string>& guideSetting, const QString& programFolder) {
    if (guideSetting && !guideSetting->empty()) return QString::fromStdString(*guideSetting);
    const QStringList candidates = bundledGuideCandidates(programFolder);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return candidates.front();
}

}  // namespace stashfolio::app
