#include "ui/program_data.h"

#include <QDir>
#include <QFileInfo>

namespace stashfolio::ui {

QStringList programDataCandidates(const QString& programFolder, const QString& part) {
    return {
        QDir::cleanPath(programFolder + QStringLiteral("/../share/stashfolio/") + part),
        QDir::cleanPath(programFolder + u'/' + part),
    };
}

QString programDataFile(const QString& programFolder, const QString& part) {
    const QStringList candidates = programDataCandidates(programFolder, part);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return candidates.front();
}

}  // namespace stashfolio::ui
