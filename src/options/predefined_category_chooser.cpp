#include "options/predefined_category_chooser.h"

#include <QCheckBox>
#include <QListWidget>

#include <utility>

#include "ui/resource_library.h"
#include "forms/predefined_categories.h"
#include "media/image_list.h"
#include "options/chooser_dialog.h"
#include "options/dialog_support.h"

namespace stashfolio::options {
namespace {

// A name cut to the category limit, never inside a surrogate pair.
QString categoryName(QString text) {
    constexpr int limit = PredefinedCategoryChooser::kMaxNameLength;
    if (text.size() <= limit) return text;
    // A plain cut keeps the units at 0 to 62. If the one at 62 is a high surrogate, its partner at
    // 63 would be cut off, so 62 units are kept instead of 63.
    const int kept = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    text.truncate(kept);
    return text;
}

}  // namespace

std::unique_ptr<PredefinedCategoryChooser> PredefinedCategoryChooser::create(
    const ui::ResourceLibrary& library, FontSet& fonts, const media::ImageList& smallIcons,
    QWidget* owner, bool newCategory) {
    auto chooser = ChooserDialog::load(library, kDialogId, owner,
                                       ChooserDialog::OkWithoutSelection::Cancel);
    if (!chooser) return nullptr;
    auto* useForm = ui::control<QCheckBox>(&chooser->dialog(), kUseFormCheckBox);
    if (!useForm) return nullptr;
    styleHeader(chooser->header(), fonts, true);
    for (std::size_t index = 0; index < forms::kPredefinedCategoryCount; ++index) {
        const forms::PredefinedCategory* entry = forms::predefinedCategoryAt(index);
        chooser->addEntry(library.windowText(entry->nameString),
                          smallIcons.image(int(entry->icon)), std::uint32_t(index));
    }
    chooser->chooseEntry(0);
    useForm->setChecked(newCategory);
    return std::unique_ptr<PredefinedCategoryChooser>(
        new PredefinedCategoryChooser(std::move(chooser), *useForm));
}

PredefinedCategoryChooser::PredefinedCategoryChooser(std::unique_ptr<ChooserDialog> chooser,
                                                     QCheckBox& useForm)
    : chooser_(std::move(chooser)), useForm_(useForm) {}

PredefinedCategoryChooser::~PredefinedCategoryChooser() = default;

QDialog& PredefinedCategoryChooser::dialog() const {
    return chooser_->dialog();
}

std::optional<PredefinedCategoryChoice> PredefinedCategoryChooser::exec(
    const ui::DialogOpenHook& onOpen) {
    const auto row = chooser_->exec(onOpen);
    return row ? choiceAt(*row) : std::nullopt;
}

// The entry's text as the list shows it, its icon and form from the table by its number.
std::optional<PredefinedCategoryChoice> PredefinedCategoryChooser::choiceAt(int row) const {
    const auto number = chooser_->numberAt(row);
    const forms::PredefinedCategory* entry =
        number ? forms::predefinedCategoryAt(*number) : nullptr;
    // A row without a number, or a number without a table entry, yields no choice; the lines below
    // rely on entry being set.
    if (!entry) return std::nullopt;
    return PredefinedCategoryChoice{categoryName(chooser_->list().item(row)->text()),
                                    entry->icon, entry->defaultForm, useForm_.isChecked()};
}

}  // namespace stashfolio::options
