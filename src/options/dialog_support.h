#pragma once
// What the small dialogs share: their layouts loaded as dialogs, and the header text that
// the choosers and the new-password dialog set in the small dialogs' bold header font.

#include <QDialog>
#include <QWidget>

#include <memory>

class QLabel;

namespace stashfolio::ui {
class ResourceLibrary;
}

namespace stashfolio::options {

class FontSet;

inline constexpr int kHeaderControl = 1106;
inline constexpr int kHeaderFontNumber = 7;
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;

// Layout id built as a dialog over owner; null when the library has none or the layout is
// not a dialog.
std::unique_ptr<QDialog> loadDialogWindow(const ui::ResourceLibrary& library, int id,
                                          QWidget* owner);

// Gives the header font 7 of the set; a highlighted header is also dark blue on white.
void styleHeader(QLabel& header, FontSet& fonts, bool highlighted);

}  // namespace stashfolio::options
