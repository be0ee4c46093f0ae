#include "ui/file_dialog_filter.h"

#include <QRegularExpression>
#include <QStringList>

#include "ui/resource_library.h"

namespace stashfolio::ui {

QString fileDialogFilter(const QString& description, const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    // "*.a; *.b;" splits into two patterns; skipping empty parts keeps the trailing separator from
    // adding an empty third.
    QStringList list = patterns.split(separators, Qt::SkipEmptyParts);
    if (list.isEmpty()) list << QStringLiteral("*");
    const QString joined = list.join(' ');
    const QString suffix = QStringLiteral("(%1)").arg(joined);
    const QString text = description.trimmed();
    if (text.endsWith(suffix)) return text;
    return text.isEmpty() ? suffix : QStringLiteral("%1 %2").arg(text, suffix);
}

QString fileDialogFilter(const ResourceLibrary& library, std::uint32_t descriptionId,
                         std::uint32_t patternsId) {
    return fileDialogFilter(library.windowText(descriptionId), library.windowText(patternsId));
}

}  // namespace stashfolio::ui
