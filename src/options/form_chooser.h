#pragma once
// The card form chooser (dialog 522): every form a new card can be made from, the built-in
// forms in their table order and then the custom forms of the wallet in file order. The new
// card operation opens it with the category's default form.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class ResourceLibrary;
}
namespace stashfolio::forms {
class FormCatalog;
}
namespace stashfolio::media {
class ImageList;
}

namespace stashfolio::options {

class ChooserDialog;

class FormChooser {
public:
    static constexpr int kDialogId = 522;
    static constexpr std::uint32_t kFallbackForm = 512;  // the plain note
    static constexpr int kHeaderForCategory = 52201;     // names the category with %s
    static constexpr int kHeaderWithoutCategory = 52202;

    // The chooser with every form listed and the entry of formId selected (the first entry
    // when formId is 0 or no longer exists); the header names categoryName when it is not
    // empty. Null when the layout is missing. library, forms and smallIcons must outlive it.
    static std::unique_ptr<FormChooser> create(const ui::ResourceLibrary& library,
                                               const forms::FormCatalog& forms,
                                               const media::ImageList& smallIcons,
                                               QWidget* owner, std::uint32_t formId,
                                               const QString& categoryName = {});
    ~FormChooser();
    FormChooser(const FormChooser&) = delete;
    FormChooser& operator=(const FormChooser&) = delete;

    QDialog& dialog() const;
    // Runs the chooser: the id of the form chosen (OK with nothing selected takes the first
    // form), or none when it was cancelled.
    std::optional<std::uint32_t> exec(const ui::DialogOpenHook& onOpen = {});

private:
    explicit FormChooser(std::unique_ptr<ChooserDialog> chooser);

    std::unique_ptr<ChooserDialog> chooser_;
};

}  // namespace stashfolio::options
