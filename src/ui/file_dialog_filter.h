#pragma once
// The name filter of a file dialog, made from two strings of the string table: the
// description of the files and their patterns.

#include <QString>

#include <cstdint>

namespace stashfolio::ui {

class ResourceLibrary;

// "Description (*.a *.b)": the patterns may be separated by ';' or blanks, as they are written
// in the table. A description that already ends with the patterns in parentheses is kept as it
// is; an empty pattern stands for every file.
QString fileDialogFilter(const QString& description, const QString& patterns);
QString fileDialogFilter(const ResourceLibrary& library, std::uint32_t descriptionId,
                         std::uint32_t patternsId);

}  // namespace stashfolio::ui
