#include "options/dialog_support.h"

#include <QLabel>
#include <QPalette>

#include "ui/resource_library.h"
#include "options/font_set.h"

namespace stashfolio::options {
namespace {

constexpr std::uint32_t kHeaderTextBgr = 0x990000;  // dark blue
constexpr int kHeaderPadding = 8;

}  // namespace

std::unique_ptr<QDialog> loadDialogWindow(const ui::ResourceLibrary& library, int id,
                                          QWidget* owner) {
    std::unique_ptr<QWidget> widget = library.loadDialog(id, owner);
    if (qobject_cast<QDialog*>(widget.get()) == nullptr) return nullptr;
    return std::unique_ptr<QDialog>(static_cast<QDialog*>(widget.release()));
}

void styleHeader(QLabel& header, FontSet& fonts, bool highlighted) {
    // Without a font from the set the header keeps its own.
    if (const QFont* font = fonts.font(kHeaderFontNumber)) header.setFont(*font);
    if (!highlighted) return;
    QPalette palette = header.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, colorFromBgr(kHeaderTextBgr));
    header.setPalette(palette);
    // A label does not paint its Window colour by itself; without this the white would not show.
    header.setAutoFillBackground(true);
    header.setMargin(kHeaderPadding);
}

}  // namespace stashfolio::options
