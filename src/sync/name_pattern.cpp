#include "sync/name_pattern.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "sync/file_dialog_parts.h"

namespace stashfolio::sync {

bool isNamePattern(const QString& text) {
    return text.contains(u'*') || text.contains(u'?');
}

void showMatchingFiles(QFileDialog& dialog, const QString& pattern) {
    const qsizetype slash = pattern.lastIndexOf(u'/');
    const QString names = pattern.mid(slash + 1);
    if (slash >= 0) {
        const QString folder = QDir(dialog.directory()).absoluteFilePath(pattern.left(slash + 1));
        if (QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    }
    if (auto* model = folderModel(dialog)) {
        model->setNameFilters(names.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts));
    }
    if (auto* box = fileNameBox(dialog)) box->setText(names);
}

}  // namespace stashfolio::sync
