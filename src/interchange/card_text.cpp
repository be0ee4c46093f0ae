#include "interchange/card_text.h"

#include "store/text.h"

namespace stashfolio::interchange {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string formName(const forms::CardForm& form, const app::StringLookup& strings) {
    return form.nameString != 0 ? strings(form.nameString) : form.name;
}

std::string labelOf(const forms::FormField& field, const app::StringLookup& strings) {
    return field.labelString != 0 ? strings(field.labelString) : field.label;
}

void appendLine(std::string& text, std::string_view heading, std::string_view rest) {
    text.append(heading).append(": ").append(rest).append(kLineEnd);
}

}  // namespace

std::string cardText(const store::CardRecord& record, const forms::CardForm& form,
                     const store::PayloadBuffer& payload, const app::StringLookup& strings) {
    std::string text;
    const std::string name = store::utf16ToUtf8(record.name());
    appendLine(text, strings(clipboard_text::kCardHeading), name + " (" + formName(form, strings) + ")");
    for (const forms::FormField& field : form.fields) {
        const std::string value = payload.getText(field.id);
        if (!value.empty()) appendLine(text, labelOf(field, strings), value);
    }
    if (const auto notes = payload.getTextCopy(store::item_id::kNotes)) {
        text.append(strings(clipboard_text::kNotesHeading)).append(":").append(kLineEnd).append(*notes);
    }
    return text;
}

}  // namespace stashfolio::interchange
