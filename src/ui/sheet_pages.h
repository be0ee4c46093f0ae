#pragma once
// The pages of a property sheet. Ctrl+Tab and Ctrl+Shift+Tab (and Ctrl+Page Down and Up) step to
// the next and the previous page from whatever control of the sheet has the focus: Qt's tab
// widget reads those keys only when no control takes them first, and a list box does.

#include <QTabWidget>

namespace stashfolio::ui {

// A tab widget made in sheet, which owns it, with the page keys set on the whole sheet.
QTabWidget* makeSheetPages(QWidget& sheet);

}  // namespace stashfolio::ui
