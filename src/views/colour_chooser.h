#pragma once
// The colour chooser of the card properties sheet: Qt's colour dialog with the colour given
// preselected and its sixteen custom colours from the program's table for the display. The
// user's changes to the custom colours stay in the table for the rest of the run.

#include <QColor>

#include <array>
#include <cstdint>

#include "options/font_set.h"
#include "ui/modal_dialog.h"

class QWidget;

namespace stashfolio::views {

using options::bgrFromColor;

class CustomColours {
public:
    using Table = std::array<std::uint32_t, 16>;  // 0x00BBGGRR
    static const Table kManyColours;               // 8 bits per pixel or more
    static const Table kFewColours;                // fewer

    explicit CustomColours(int displayDepth) : table_(displayDepth >= 8 ? kManyColours : kFewColours) {}
    const Table& table() const { return table_; }

    // The colour chosen, or the given one when the dialog was cancelled or closed by the lock.
    QColor choose(QWidget* owner, QColor current, const ui::DialogOpenHook& onOpen);

private:
    Table table_;
};

}  // namespace stashfolio::views
