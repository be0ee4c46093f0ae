#include "views/colour_chooser.h"

#include <QColorDialog>

#include "options/font_set.h"

namespace stashfolio::views {

const CustomColours::Table CustomColours::kManyColours{
    0xE9FEEF, 0xDEDFDE, 0xFFCCCC, 0x66FFCC, 0xCCCC33, 0x66CCFF, 0x33FF66, 0xFFFF66,
    0x5050FF, 0x996600, 0xCC0066, 0x990000, 0x006600, 0xCC33FF, 0x003300, 0x0033FF,
};
const CustomColours::Table CustomColours::kFewColours{
    0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,
};

QColor CustomColours::choose(QWidget* owner, QColor current, const ui::DialogOpenHook& onOpen) {
    // Qt keeps one set of custom colours for every colour dialog; ours is put in before each
    // run and taken back after it.
    for (int i = 0; i < static_cast<int>(table_.size()); ++i) {
        QColorDialog::setCustomColor(i, options::colorFromBgr(table_[static_cast<std::size_t>(i)]));
    }
    QColorDialog dialog(current, owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const int result = ui::execModal(dialog, onOpen);
    for (int i = 0; i < static_cast<int>(table_.size()); ++i) {
        table_[static_cast<std::size_t>(i)] = bgrFromColor(QColorDialog::customColor(i));
    }
    return result == QDialog::Accepted ? dialog.selectedColor() : current;
}

}  // namespace stashfolio::views
