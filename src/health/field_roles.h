#pragma once
// What a field of a card holds, for the health report: an expiry or renewal date, a password,
// a PIN, or something the report does not look at. Built-in forms are known field by field;
// the fields of custom forms are judged by the words of their labels.

#include <cstdint>
#include <string_view>

#include "forms/card_forms.h"

namespace stashfolio::health {

enum class FieldRole {
    Other,
    Expiry,    // the day something runs out or is due again
    Password,  // a hidden secret rated for strength
    Pin,       // a hidden short number: 0000, 1234, a year...
};

// The role of one field of the form with the given id. Built-in forms use their own table;
// custom forms (and fields a built-in table does not list) go by label and kind.
FieldRole fieldRole(std::uint32_t formId, const forms::FormField& field);

// The role a custom form's field has by its label, its kind and whether it is hidden.
FieldRole roleByLabel(std::string_view label, forms::FieldKind kind, bool hidden);

}  // namespace stashfolio::health
