#include "options/icon_chooser.h"

#include <utility>

#include "ui/resource_library.h"
#include "media/image_list.h"
#include "options/chooser_dialog.h"
#include "options/dialog_support.h"

namespace stashfolio::options {
namespace {

// Entry i shows icon i + 1.
constexpr std::uint32_t iconOfEntry(int entry) { return std::uint32_t(entry) + 1; }

int entryOfIcon(std::uint32_t iconIndex) {
    // The range is tested while the value is still unsigned, so 0 cannot become row -1. Index 1
    // gives row 0 and 117 gives row 116, while 0 and 118 both give row 0.
    const bool listed = iconIndex >= 1 && iconIndex <= std::uint32_t(IconChooser::kIconCount);
    return listed ? int(iconIndex) - 1 : 0;
}

}  // namespace

std::unique_ptr<IconChooser> IconChooser::create(const ui::ResourceLibrary& library,
                                                 FontSet& fonts,
                                                 const media::ImageList& smallIcons,
                                                 QWidget* owner, std::uint32_t iconIndex) {
    auto chooser = ChooserDialog::load(library, kDialogId, owner,
                                       ChooserDialog::OkWithoutSelection::Cancel);
    if (!chooser) return nullptr;
    styleHeader(chooser->header(), fonts, true);
    for (int entry = 0; entry < kIconCount; ++entry) {
        chooser->addEntry(library.windowText(kFirstIconName + entry),
                          smallIcons.image(int(iconOfEntry(entry))), std::uint32_t(entry));
    }
    chooser->chooseEntry(entryOfIcon(iconIndex));
    return std::unique_ptr<IconChooser>(new IconChooser(std::move(chooser), iconIndex));
}

IconChooser::IconChooser(std::unique_ptr<ChooserDialog> chooser, std::uint32_t iconIndex)
    : chooser_(std::move(chooser)), iconIndex_(iconIndex) {}

IconChooser::~IconChooser() = default;

QDialog& IconChooser::dialog() const {
    return chooser_->dialog();
}

std::optional<std::uint32_t> IconChooser::exec(const ui::DialogOpenHook& onOpen) {
    const auto row = chooser_->exec(onOpen);
    if (!row) return std::nullopt;
    // An entry whose number cannot be read back keeps the icon the chooser was opened with.
    const auto number = chooser_->numberAt(*row);
    return number ? iconOfEntry(int(*number)) : iconIndex_;
}

}  // namespace stashfolio::options
