#include "app/guide_location.h"

#include "ui/program_data.h"

namespace stashfolio::app {

QString guideDocumentPath(const std::optional<std::string>& guideSetting, const QString& programFolder) {
    if (guideSetting && !guideSetting->empty()) return QString::fromStdString(*guideSetting);
    return ui::programDataFile(programFolder, QStringLiteral("guide/index.html"));
}

}  // namespace stashfolio::app
