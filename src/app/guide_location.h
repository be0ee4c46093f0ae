#pragma once
// Where the user guide is. The Guide setting names it when the installation (or the user) set
// it; otherwise it is the guide that comes with the program, "guide/index.html" of the
// program's data (installed, or in a build tree).

#include <QString>

#include <optional>
#include <string>

namespace stashfolio::app {

// The path to open for the guide: a non-empty Guide setting as it stands, whether or not the
// file is there (the document opener reports a missing one); else the guide of the program's
// data, or the installed place when there is none, so that the report names where the guide
// was looked for.
QString guideDocumentPath(const std::optional<std::string>& guideSetting, const QString& programFolder);

}  // namespace stashfolio::app
