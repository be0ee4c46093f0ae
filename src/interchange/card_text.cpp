#include "interchange/card_text.h"

#include "store/text.h"

namespace stashfolio::interchange {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendLine(std::string& text, std::string_view heading, std::string_view rest) {
    text.append(heading).append(": ").append(rest).append(kLineEnd);
}

}  // namespace

std::string cardText(const store::CardRecord& record, const forms::DecodedCard& card, const ui::StringLookup& strings) {
    std::string text;
    const std::string name = store::utf16ToUtf8(record.name());
    appendLine(text, strings(clipboard_text::kCardHeading), name + " (" + forms::shownName(*card.form, strings) + ")");
    for (const forms::DecodedField& field : card.fields) {
        if (!field.value.empty()) appendLine(text, forms::shownLabel(*field.field, strings), field.value);
    }
    if (!card.notes.empty()) {
        text.append(strings(clipboard_text::kNotesHeading)).append(":").append(kLineEnd).append(card.notes);
    }
    return text;
}

}  // namespace stashfolio::interchange
