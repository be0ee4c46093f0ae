#pragma once
// The predefined-category chooser (dialog 534): the ready-made categories with their icons.
// The category dialog opens it and takes the name, the icon and, when asked, the usual card
// form of the entry picked.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/modal_dialog.h"

class QCheckBox;

namespace stashfolio::ui {
class ResourceLibrary;
}
namespace stashfolio::media {
class ImageList;
}

namespace stashfolio::options {

class ChooserDialog;
class FontSet;

struct PredefinedCategoryChoice {
    QString name;  // at most 63 UTF-16 units, the limit of a category name
    std::uint32_t icon = 0;
    std::uint32_t defaultForm = 0;  // 0: the entry has none
    bool useDefaultForm = false;    // the state of check box 1048

    friend bool operator==(const PredefinedCategoryChoice&,
                           const PredefinedCategoryChoice&) = default;
};

class PredefinedCategoryChooser {
public:
    static constexpr int kDialogId = 534;
    static constexpr int kUseFormCheckBox = 1048;
    static constexpr int kMaxNameLength = 63;

    // The chooser with the 50 entries listed and the first one selected; check box 1048 is
    // checked exactly when newCategory is set. Null when the layout is missing. library, fonts
    // and smallIcons must outlive it.
    static std::unique_ptr<PredefinedCategoryChooser> create(const ui::ResourceLibrary& library,
                                                             FontSet& fonts,
                                                             const media::ImageList& smallIcons,
                                                             QWidget* owner, bool newCategory);
    ~PredefinedCategoryChooser();
    PredefinedCategoryChooser(const PredefinedCategoryChooser&) = delete;
    PredefinedCategoryChooser& operator=(const PredefinedCategoryChooser&) = delete;

    QDialog& dialog() const;
    // Runs the chooser: the entry picked, or none when it was cancelled or OK was pressed with
    // nothing selected.
    std::optional<PredefinedCategoryChoice> exec(const ui::DialogOpenHook& onOpen = {});

private:
    PredefinedCategoryChooser(std::unique_ptr<ChooserDialog> chooser, QCheckBox& useForm);
    std::optional<PredefinedCategoryChoice> choiceAt(int row) const;

    std::unique_ptr<ChooserDialog> chooser_;
    QCheckBox& useForm_;
};

}  // namespace stashfolio::options
