#pragma once
// Paths compared as the system compares them: letter for letter, case included, once made
// absolute and clean ("." and ".." and doubled slashes taken out). Links are not followed: two
// names for one file are two paths, as they are to every other program here.

#include <QString>

namespace stashfolio::ui {

// The absolute, clean form of path; empty for an empty path.
QString comparablePath(const QString& path);

bool samePath(const QString& a, const QString& b);

// Whether path is folder or lies within it: "/media/stick" does not take in "/media/sticker".
bool liesInFolder(const QString& path, const QString& folder);

}  // namespace stashfolio::ui
