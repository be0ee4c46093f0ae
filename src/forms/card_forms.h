#pragma once
// Card forms: the ordered, labelled fields a card is made from. Forty-three forms are built
// into the program; further forms come from a custom forms file that a wallet names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/form_icons.h"

namespace stashfolio::forms {

enum class FieldKind : std::uint32_t {
    Text = 0,  // a secret text (PIN, password) is Text with hidden set
    UpperAll = 1,
    UpperFirst = 2,
    WebAddress = 3,
    Date = 8,
    YesNo = 9,
    Telephone = 11,
    Email = 15,
    FileLink = 16,
    Time = 17,
};

inline constexpr std::size_t kMaxFields = 50;
inline constexpr std::uint32_t kFirstCustomFormId = 1000;
inline constexpr std::uint32_t kCustomFormIcon = 118;

struct FormField {
    std::uint32_t id = 0;          // payload item id of the field's value
    std::uint32_t labelString = 0; // built-in forms: string id of the label; 0 for custom forms
    std::string label;             // custom forms: the label text (UTF-8, at most 63 UTF-16 units)
    FieldKind kind = FieldKind::Text;
    bool hidden = false;
};

struct CardForm {
    std::uint32_t id = 0;
    std::uint32_t nameString = 0;  // built-in forms: string id of the name; 0 for custom forms
    std::string name;              // custom forms: the name text
    std::uint32_t icon = 0;
    std::uint16_t headerFieldCount = 0;
    std::vector<FormField> fields;  // 1 to 50, in display order
};

// The text a user reads for a form's name and a field's label: a built-in form's from the
// string table through strings(id), a custom form's as the forms file gave it.
template <typename Lookup>
std::string shownName(const CardForm& form, const Lookup& strings) {
    return form.nameString != 0 ? strings(form.nameString) : form.name;
}
template <typename Lookup>
std::string shownLabel(const FormField& field, const Lookup& strings) {
    return field.labelString != 0 ? strings(field.labelString) : field.label;
}

// The built-in forms, in the order they are offered to the user.
std::size_t builtInFormCount();
const CardForm* builtInFormAt(std::size_t index);
const CardForm* findBuiltInForm(std::uint32_t id);

// The forms known while a wallet is open: the built-in ones and the custom forms read for it.
class FormCatalog : public store::FormIcons {
public:
    std::size_t customFormCount() const { return custom_.size(); }
    const CardForm* customFormAt(std::size_t index) const;
    const CardForm* findCustomForm(std::uint32_t id) const;

    // Replaces the held custom forms as a whole.
    void setCustomForms(std::vector<CardForm> forms) { custom_ = std::move(forms); }
    void releaseCustomForms() { custom_.clear(); }

    // The form of a card: built-in first, then custom; none when neither knows the id.
    const CardForm* findForm(std::uint32_t id) const;
    // Every form for a choice: built-in forms in table order, then custom forms in file order.
    std::vector<const CardForm*> formsForChoice() const;
    // The icon a new card of the form starts with.
    std::optional<std::uint32_t> iconOf(std::uint32_t formId) const override;

private:
    std::vector<CardForm> custom_;
};

}  // namespace stashfolio::forms
