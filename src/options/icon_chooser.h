#pragma once
// The icon chooser (dialog 536): the 117 icons a category or card can have, by name, with
// their small images. The category dialog and the card properties open it with the icon in
// use and take the one chosen.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class ResourceLibrary;
}
namespace stashfolio::media {
class ImageList;
}

namespace stashfolio::options {

class ChooserDialog;
class FontSet;

class IconChooser {
public:
    static constexpr int kDialogId = 536;
    static constexpr int kIconCount = 117;      // icon indexes 1 to 117
    static constexpr int kFirstIconName = 12001;  // icon i is named by string 12000 + i

    // The chooser with every icon listed and the entry of iconIndex selected (the first entry
    // when no entry has that icon); not yet shown. Null when the layout is missing. The icons,
    // fonts and library must outlive it.
    static std::unique_ptr<IconChooser> create(const ui::ResourceLibrary& library,
                                               FontSet& fonts,
                                               const media::ImageList& smallIcons,
                                               QWidget* owner, std::uint32_t iconIndex);
    ~IconChooser();
    IconChooser(const IconChooser&) = delete;
    IconChooser& operator=(const IconChooser&) = delete;

    QDialog& dialog() const;
    // Runs the chooser: the icon index chosen, or none when it was cancelled.
    std::optional<std::uint32_t> exec(const ui::DialogOpenHook& onOpen = {});

private:
    IconChooser(std::unique_ptr<ChooserDialog> chooser, std::uint32_t iconIndex);

    std::unique_ptr<ChooserDialog> chooser_;
    std::uint32_t iconIndex_;
};

}  // namespace stashfolio::options
