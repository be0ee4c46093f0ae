#include "interchange/card_text.h"

#include "store/text.h"

namespace stashfolio::interchange {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendLine(std::string& text, std::string_view heading, std::string_view rest) {
    text.append(heading).append(": ").append(rest).append(kLineEnd);
}

}  // namespace

std::string cardText(const store::CardRecord& record, const forms::CardForm& form,
                     const store::PayloadBuffer& payload, const ui::StringLookup& strings) {
    std::string text;
    const std::string name = store::utf16ToUtf8(record.name());
    appendLine(text, strings(clipboard_text::kCardHeading), name + " (" + forms::shownName(form, strings) + ")");
    for (const forms::FormField& field : form.fields) {
        const std::string value = payload.getText(field.id);
        if (!value.empty()) appendLine(text, forms::shownLabel(field, strings), value);
    }
    if (const auto notes = payload.getTextCopy(store::item_id::kNotes)) {
        text.append(strings(clipboard_text::kNotesHeading)).append(":").append(kLineEnd).append(*notes);
    }
    return text;
}

}  // namespace stashfolio::interchange
