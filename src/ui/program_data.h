#pragma once
// The data that comes with the program: the user guide, the custom forms template. Installed,
// it lies in the share folder beside the program's bin folder, "<prefix>/share/stashfolio/<part>";
// in a build tree, at "<part>" beside the program. Either way it is found from the program's
// own folder, so an installation works under any prefix.

#include <QString>
#include <QStringList>

namespace stashfolio::ui {

// The places of one part of the data (a path relative to the data's root, such as
// "guide/index.html") for a program in programFolder, in the order they are tried.
QStringList programDataCandidates(const QString& programFolder, const QString& part);

// The first of those places that holds a regular file; else the installed place, so that a
// report can name where the file was looked for.
QString programDataFile(const QString& programFolder, const QString& part);

}  // namespace stashfolio::ui
