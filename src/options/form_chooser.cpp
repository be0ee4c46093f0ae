#include "options/form_chooser.h"

#include <QLabel>

#include <string>
#include <utility>
#include <vector>

#include "ui/resource_library.h"
#include "forms/card_forms.h"
#include "media/image_list.h"
#include "options/chooser_dialog.h"
#include "store/wallet_host.h"

namespace stashfolio::options {
namespace {

// Built-in forms are named by the string table, custom forms by their file.
QString formName(const ui::ResourceLibrary& library, const forms::CardForm& form) {
    return form.nameString != 0 ? library.windowText(form.nameString)
                                : QString::fromStdString(form.name);
}

// The category's name is an argument of the text, never its format.
QString headerText(const ui::ResourceLibrary& library, const QString& categoryName) {
    if (categoryName.isEmpty()) return library.windowText(FormChooser::kHeaderWithoutCategory);
    const std::string format = library.windowText(FormChooser::kHeaderForCategory).toStdString();
    const std::vector<store::MessageArg> args{categoryName.toStdString()};
    return QString::fromStdString(store::fillFormat(format, args));
}

}  // namespace

std::unique_ptr<FormChooser> FormChooser::create(const ui::ResourceLibrary& library,
                                                 const forms::FormCatalog& forms,
                                                 const media::ImageList& smallIcons,
                                                 QWidget* owner, std::uint32_t formId,
                                                 const QString& categoryName) {
    auto chooser = ChooserDialog::load(library, kDialogId, owner,
                                       ChooserDialog::OkWithoutSelection::TakeFirst);
    if (!chooser) return nullptr;
    chooser->header().setText(headerText(library, categoryName));
    std::optional<int> preselected;
    for (const forms::CardForm* form : forms.formsForChoice()) {
        if (!preselected && formId != 0 && form->id == formId) {
            preselected = chooser->entryCount();
        }
        chooser->addEntry(formName(library, *form), smallIcons.image(int(form->icon)), form->id);
    }
    chooser->chooseEntry(preselected.value_or(0));
    return std::unique_ptr<FormChooser>(new FormChooser(std::move(chooser)));
}

FormChooser::FormChooser(std::unique_ptr<ChooserDialog> chooser) : chooser_(std::move(chooser)) {}

FormChooser::~FormChooser() = default;

QDialog& FormChooser::dialog() const {
    return chooser_->dialog();
}

std::optional<std::uint32_t> FormChooser::exec(const ui::DialogOpenHook& onOpen) {
    const auto row = chooser_->exec(onOpen);
    if (!row) return std::nullopt;
    return chooser_->numberAt(*row).value_or(kFallbackForm);
}

}  // namespace stashfolio::options
