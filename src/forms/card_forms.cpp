#include "forms/card_forms.h"

#include <algorithm>

namespace stashfolio::forms {

const CardForm* FormCatalog::customFormAt(std::size_t index) const {
    return index < custom_.size() ? &custom_[index] : nullptr;
}

// A forms file may give an id twice; the first form with it is the one used.
const CardForm* FormCatalog::findCustomForm(std::uint32_t id) const {
    const auto it = std::find_if(custom_.begin(), custom_.end(),
                                 [id](const CardForm& form) { return form.id == id; });
    return it != custom_.end() ? &*it : nullptr;
}

// Built-in forms are looked up first, so a custom form can never stand in for one of them.
const CardForm* FormCatalog::findForm(std::uint32_t id) const {
    if (const CardForm* builtIn = findBuiltInForm(id)) return builtIn;
    return findCustomForm(id);
}

std::optional<std::uint32_t> FormCatalog::iconOf(std::uint32_t formId) const {
    const CardForm* form = findForm(formId);
    return form ? std::optional(form->icon) : std::nullopt;
}

std::vector<const CardForm*> FormCatalog::formsForChoice() const {
    std::vector<const CardForm*> forms;
    forms.reserve(builtInFormCount() + custom_.size());
    for (std::size_t i = 0; i < builtInFormCount(); ++i) forms.push_back(builtInFormAt(i));
    for (const CardForm& form : custom_) forms.push_back(&form);
    return forms;
}

}  // namespace stashfolio::forms
