#pragma once
// Where the user guide is. The Guide setting names it when the installation (or the user) set
// it; otherwise it is the guide that comes with the program: installed, in the share folder
// beside the program's bin folder, "<prefix>/share/stashfolio/guide/index.html"; in a build
// tree, in the "guide" folder beside the program.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace stashfolio::app {

// The places of the guide that comes with a program in programFolder, in the order tried.
QStringList bundledGuideCandidates(const QString& programFolder);

// The path to open for the guide: a non-empty Guide setting as it stands, whether or not the
// file is there (the document opener reports a missing one); else the first bundled guide that
// exists; else the installed place, so that the report names where the guide was looked for.
QString guideDocumentPath(const std::optional<std::string>& guideSetting, const QString& programFolder);

}  // namespace stashfolio::app
